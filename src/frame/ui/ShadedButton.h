#pragma once
// A skinned button whose face is a generated, finely grained 3-D cushion in
// the desktop's button colours, with a lighter variant toward the highlight
// colour for the hover look. The faces are made for the button's size by
// MakeShading, after the window exists and again after a resize.
#include <cstdint>

#include "frame/ui/Dib.h"
#include "frame/ui/SkinButton.h"

class CShadedButton : public CSkinButton {
    Q_OBJECT
public:
    // The raised cushion texture, the one every caller asks for.
    static constexpr int ShadeCushion = 6;

    explicit CShadedButton(QWidget* parent = nullptr);
    CShadedButton(const QString& text, QWidget* parent = nullptr);
    ~CShadedButton() override;

    // Builds both faces for the current size. granularity 0..255 is the
    // noise amplitude, highlight the percent the hover face moves toward the
    // highlight colour, colouring the percent the palette moves toward
    // `colour` (0x00BBGGRR). The grain comes from the program's random
    // generator, one draw per pixel. There is one texture: the cushion.
    void MakeShading(int kind = ShadeCushion, int granularity = 8, int highlight = 10, int colouring = 0,
                     std::uint32_t colour = 0);

    const CDib& NormalFace() const { return normal_; }
    const CDib& HoverFace() const { return hover_; }

protected:
    int OnDrawBackground(QPainter& p, const QRect& rect) override;
    int OnDrawBorder(QPainter& p, const QRect& rect) override;

private:
    CDib normal_;
    CDib hover_;
};
