/*
 * Builds a tabbed dialog with OK and Cancel and draws a line of embossed text on the dialog's own
 * surface, in the free space left of OK. Pages are added after construction, so the wanted first
 * page is kept as a number and applied when the dialog is shown. Changing the text or its font
 * schedules a repaint, which works out the text's place afresh from the current layout.
 */
#include "frame/ui/NewPropertySheet.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "document/SystemColors.h"
#include "platform/LogFont.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"

CNewPropertySheet::CNewPropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), tabs_(new QTabWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)), firstPage_(firstPage) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CNewPropertySheet::AddPage(QWidget* page, const QString& title) { tabs_->addTab(page, title); }

void CNewPropertySheet::SetLogoText(const QString& text) {
    logoText_ = text;
    update();
}

void CNewPropertySheet::SetLogoFont(const QString& face, int height, int weight, bool italic, bool underline) {
    pv::LogFont lf = pv::makeFont(pv::toLatin(face), height, weight);
    lf.italic = italic ? 1 : 0;
    lf.underline = underline ? 1 : 0;
    lf.charSet = 0;
    lf.pitchAndFamily = 0;
    logoFont_ = pv::FontMap::toQFont(lf);
    update();
}

QPushButton* CNewPropertySheet::okButton() const { return buttons_->button(QDialogButtonBox::Ok); }

// Both corners given to QRect are inside it, hence the - 1 terms. With the tabs at x = 9 and a 24
// pixel high OK button at (300, 260), the corners are (9, 260) and (299, 283).
QRect CNewPropertySheet::logoRect() const {
    const QPushButton* ok = okButton();
    const QPoint okTopLeft = ok->mapTo(this, QPoint(0, 0));
    const int left = tabs_->mapTo(this, QPoint(0, 0)).x();
    return QRect(QPoint(left, okTopLeft.y()), QPoint(okTopLeft.x() - 1, okTopLeft.y() + ok->height() - 1));
}

void CNewPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A number outside the pages leaves the current tab alone. Showing a hidden sheet again
    // returns it to this page.
    if (firstPage_ >= 0 && firstPage_ < tabs_->count()) tabs_->setCurrentIndex(firstPage_);
}

void CNewPropertySheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (logoText_.isEmpty()) return;
    QPainter p(this);
    p.setFont(logoFont_);
    const QRect r = logoRect();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The light copy goes first, one pixel right and down, so that the dark copy covers it except
    // along the edges.
    p.setPen(pv::colorFromRef(pv::ButtonHighlightColor));
    p.drawText(r.translated(1, 1), flags, logoText_);
    p.setPen(pv::colorFromRef(pv::ButtonShadowColor));
    p.drawText(r, flags, logoText_);
}
