/*
 * Shows a page on screen before it is printed. The caller's Draw function paints the page once
 * into an image, measuring its text against a PDF writer at print resolution, and zooming only
 * rescales that image. The function is kept, so that a changed page layout can be drawn again.
 * Pressing Print sets a flag and accepts the dialog; the printing itself is not done here.
 */
#include "results/ui/ProgramPreviewDialog.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pv {

namespace {

// The page drawn at the writer's resolution, shown at PreviewDpi.
QImage drawnPage(const QPageLayout& layout, const ProgramPreviewDialog::Draw& draw)
{
    constexpr int measuredDpi = 1200;  // the resolution of the printed page's PDF
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter measure(&nowhere);  // never begun: nothing is written
    measure.setResolution(measuredDpi);
    measure.setPageLayout(layout);
    const QRectF paper = layout.fullRectPoints();
    const QRectF printable = layout.paintRectPoints();
    const double scale = ProgramPreviewDialog::PreviewDpi / 72.0;
    // Page sizes come in points, 72 to the inch: paper 612 points wide is 8.5 inches, so 8.5 times
    // PreviewDpi pixels.
    QImage image(qMax(1, qRound(paper.width() * scale)), qMax(1, qRound(paper.height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The shift must come before the scaling, as it is in image pixels. Afterwards the origin is
    // the printable area's corner and 1200 units make an inch, as on the writer.
    painter.translate(printable.left() * scale, printable.top() * scale);
    painter.scale(double(ProgramPreviewDialog::PreviewDpi) / measuredDpi,
                  double(ProgramPreviewDialog::PreviewDpi) / measuredDpi);
    if (draw) draw(painter, measure);
    painter.end();
    return image;
}

}  // namespace

ProgramPreviewDialog::ProgramPreviewDialog(const QPageLayout& layout, const Draw& draw, QWidget* parent)
    : QDialog(parent), layout_(layout), draw_(draw), page_(drawnPage(layout, draw))
{
    setWindowTitle("Print Preview");
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    print_ = new QPushButton("&Print", this);
    print_->setObjectName("print");
    auto* zoomIn = new QPushButton("Zoom &In", this);
    auto* zoomOut = new QPushButton("Zoom &Out", this);
    auto* close = new QPushButton("&Close", this);
    for (QPushButton* b : {print_, zoomIn, zoomOut}) bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(close);
    top->addLayout(bar);
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    shown_ = new QLabel;
    shown_->setObjectName("page");
    area_->setWidget(shown_);
    top->addWidget(area_, 1);
    connect(print_, &QPushButton::clicked, this, [this] {
        printAsked_ = true;
        accept();
    });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(zoom_ * 1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(zoom_ / 1.25); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 900);
    // The whole width of the page in view at first.
    setZoom(double(700) / qMax(1, page_.width()));
}

void ProgramPreviewDialog::setPageLayout(const QPageLayout& layout)
{
    // An equivalent layout would give the same page, so the costly redraw is skipped.
    if (layout.isEquivalentTo(layout_)) return;
    layout_ = layout;
    page_ = drawnPage(layout_, draw_);
    setZoom(zoom_);
}

void ProgramPreviewDialog::setZoom(double zoom)
{
    // The bounds also limit the buttons: at 4.0 Zoom In changes nothing, and Zoom Out then gives
    // 3.2.
    zoom_ = qBound(0.1, zoom, 4.0);
    const QSize size = (QSizeF(page_.size()) * zoom_).toSize().expandedTo(QSize(1, 1));
    // Scaled from the full page each time, so repeated zooming does not add up blur.
    shown_->setPixmap(QPixmap::fromImage(page_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The scroll area does not size its widget unless told to, so the label is resized by hand.
    shown_->resize(size);
}

}  // namespace pv
