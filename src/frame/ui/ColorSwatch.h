#pragma once
// A colour sample of the option pages and layout dialogs: its client
// rectangle, shrunk by one pixel, filled and outlined in the colour.
#include <QWidget>

#include <cstdint>

class CColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* parent = nullptr);
    // A Windows colour value (0x00BBGGRR).
    void PaintSwatch(std::uint32_t colour);
    std::uint32_t colour() const { return colour_; }
    QSize sizeHint() const override { return {24, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t colour_ = 0;
};

// The Qt colour of a Windows colour value.
QColor qColorOfRef(std::uint32_t colour);
