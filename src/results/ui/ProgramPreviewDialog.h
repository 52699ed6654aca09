#pragma once
// The program's own print preview: the page drawn once into a picture of the
// whole paper and shown at a zoom, with Print, Zoom In, Zoom Out and Close.
//
// Qt's print preview is not used: it draws on a QPrinter, and making a
// QPrinter asks the print service for its default printer on the window's
// thread, with no bound. Here the page is measured on a QPdfWriter, which
// lays out a page and asks no print service, and drawn into a QImage.
#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <functional>

class QLabel;
class QPainter;
class QPagedPaintDevice;
class QPushButton;
class QScrollArea;

namespace pv {

class ProgramPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    // Draws the page with a painter, measured on the paged device (of the
    // page's layout) it is given; the painter's origin is the printable
    // area's top-left corner in the device's pixels.
    using Draw = std::function<void(QPainter&, QPagedPaintDevice&)>;
    ProgramPreviewDialog(const QPageLayout& layout, const Draw& draw, QWidget* parent);

    // The page drawn again on another paper (the one its printer names, once
    // the print service has answered), at the same zoom.
    void setPageLayout(const QPageLayout& layout);
    const QPageLayout& pageLayout() const { return layout_; }

    // Print was pressed (the dialog closed then).
    bool printAsked() const { return printAsked_; }
    QPushButton* printButton() const { return print_; }
    // The whole paper as drawn, at `PreviewDpi`.
    const QImage& page() const { return page_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    static constexpr int PreviewDpi = 150;

private:
    QPageLayout layout_;
    Draw draw_;
    QImage page_;
    double zoom_ = 1.0;
    bool printAsked_ = false;
    QScrollArea* area_ = nullptr;
    QLabel* shown_ = nullptr;
    QPushButton* print_ = nullptr;
};

}  // namespace pv
