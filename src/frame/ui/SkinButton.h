#pragma once
// The program's own push button. It paints itself completely: a face in the
// colour of its state (or tiled with a pattern picture, or left to show the
// parent through), an icon or a picture placed by one of five arrangements
// around the caption, the caption and a border. Flat buttons show a hover
// look and may play a sound when the pointer arrives; any button may carry a
// tooltip, a hover cursor and a drop-down menu.
//
// Colours are Windows colour values 0x00BBGGRR, as the settings store them.
// Setters return 0 on success and the codes documented at each one.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QMenu;

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    // Arrangements of the picture relative to the caption.
    enum Align : int { AlignLeft = 0, AlignTop = 1, AlignRight = 2, AlignOverlap = 3, AlignTextBelow = 4 };
    // Colour slots: hover/pressed background and text, normal background and
    // text, focused background and text.
    enum Slot : int { HotBack = 0, HotText = 1, NormalBack = 2, NormalText = 3, FocusBack = 4, FocusText = 5 };

    explicit CSkinButton(QWidget* parent = nullptr);
    CSkinButton(const QString& text, QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Every setting and state back to its start value, images, cursor and menu
    // freed, without repainting; the tooltip stays.
    void ResetToDefaults();

    // --- images ---
    // Icons of the program's resources (normalId 0: none).
    int SetIconsById(int hotId, int normalId);
    // 1 when the hot icon is empty (everything freed again); else 0.
    int SetIcons(const QPixmap& hotIcon, const QPixmap& normalIcon);
    // Bitmap resources (normalId 0: none).
    int SetBitmapsById(int hotId, std::uint32_t hotTransparent, int normalId, std::uint32_t normalTransparent);
    // The hot picture (shown while hovered or pressed, and always when there
    // is no normal one) and the normal picture, each with the colour that
    // shows through (0: the picture is opaque). 1 when the hot picture is
    // empty; 2 when a mask cannot be made; both free everything again.
    int SetBitmaps(const QImage& hotBitmap, std::uint32_t hotTransparent, const QImage& normalBitmap,
                   std::uint32_t normalTransparent);
    void FreeImages(bool destroy = true);
    // A mask whose set pixels mark where `bitmap` equals the key colour; those
    // pixels of `bitmap` are blackened. Null when the bitmap is null.
    static QImage CreateBitmapMask(QImage& bitmap, std::uint32_t transparentColour);

    // --- look ---
    int SetFlat(bool on, bool repaint = true);
    // 4 when the arrangement is above 4 (nothing changes).
    int SetAlign(int arrangement, bool repaint = true);
    // 3 when the slot is above 5 (nothing changes).
    int SetColor(int slot, std::uint32_t colour, bool repaint = true);
    int SetDefaultColors(bool repaint = true);
    void SetTransparent(bool on);
    void SetTransparentFlag(bool on);
    void SetPatternBackground(bool on);
    // Pattern pictures by bitmap resource id; -1 paints nothing.
    void SetPatternBitmap(int normalId);
    void SetPatternBitmaps(int normalId, int hotId);
    void SetStretchImage(bool on);
    void SetBitmapComposeMode(bool on);
    void Redraw();

    // --- behaviour ---
    // Cursor resource shown over the button; 0 removes it; 1 when it cannot be loaded.
    int SetHoverCursor(int cursorId, bool repaint = true);
    void SetTooltipText(const QString& text, bool activate = true);
    // The sound is on only while the file exists.
    void SetHoverSound(const std::string& path);
    void EnableHoverSound(bool on);
    // The drop-down menu shown on a click (the button owns it); nullptr removes it.
    int SetMenu(QMenu* menu, bool repaint = true);
    // The pressed state as computed at the last paint.
    bool IsPressed() const { return pressed_; }
    void CancelHover();

    // --- state, for the windows that use the button ---
    bool isHovered() const { return hover_; }
    bool isFlatLook() const { return flat_; }
    bool isTransparentLook() const { return transparent_; }
    bool isMenuShown() const { return menuShown_; }
    int alignment() const { return align_; }
    QColor color(int slot) const;
    bool hasBitmaps() const { return !bitmaps_[0].image.isNull(); }
    bool hoverSoundOn() const { return hoverSoundOn_; }
    const std::string& hoverSoundPath() const { return hoverSoundPath_; }
    QString tooltipText() const { return tipText_; }
    bool tooltipActive() const { return tipActive_; }

    // Where the hover sound goes; the default plays the file through the
    // program's wave output. Tests install a recorder.
    using SoundPlayer = std::function<void(const std::string& path)>;
    static void setHoverSoundPlayer(SoundPlayer player);
    // Plays a file once, asynchronously, through the same player.
    static void PlayButtonSound(const std::string& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // The face and the sunken border of a pressed flat button; variants of
    // the button replace them. Both return 0.
    virtual int OnDrawBackground(QPainter& p, const QRect& rect);
    virtual int OnDrawBorder(QPainter& p, const QRect& rect);

private:
    struct BitmapRecord {
        QImage image;        // as given (key pixels blackened when masked)
        QImage keyed;        // key pixels fully transparent; null when opaque
        std::uint32_t transparent = 0;
        bool exists() const { return !image.isNull(); }
    };
    struct ImageBox {  // left, top, right, bottom, right and bottom exclusive
        int l = 0, t = 0, r = 0, b = 0;
    };

    void init();
    void trackHover(const QPointF& pos, bool leftHeld);
    void onClicked();
    void drawFace(QPainter& p, const QRect& f);
    void draw3dEdges(QPainter& p, const QRect& f);
    ImageBox prepareImageRect(bool hasText, const QRect& r, ImageBox& c, int w, int h, bool bitmap) const;
    void drawIconImage(QPainter& p, ImageBox& c);
    void drawBitmapImage(QPainter& p, ImageBox& c);
    void drawCaption(QPainter& p, ImageBox c);
    int stateIndex() const { return (pressed_ || hover_) ? 0 : 1; }

    // state
    bool hover_ = false;
    bool pressed_ = false;
    bool disabled_ = false;
    bool menuShown_ = false;
    bool parentSnapshot_ = false;  // the transparent look has painted once
    // settings
    bool flat_ = true;
    bool transparent_ = false;
    int align_ = 0;
    std::array<QColor, 6> colors_;
    bool pattern_ = false;
    int normalPattern_ = -1;
    int hotPattern_ = -1;
    bool stretch_ = false;
    bool composeEveryPaint_ = false;
    // images
    std::array<QPixmap, 2> icons_;
    std::array<BitmapRecord, 2> bitmaps_;
    // behaviour
    int cursorId_ = 0;
    std::string hoverSoundPath_;
    bool hoverSoundOn_ = false;
    QPointer<QMenu> menu_;
    QString tipText_;
    bool tipActive_ = false;
};
