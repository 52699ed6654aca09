#pragma once
// The about box's credits roll: lines of text scrolling slowly upward over a
// background picture, one pixel every 40 ms.
//
// Line kinds, by the first character (every leading copy of it is removed):
//   tab              title, red, bold
//   carriage return  heading, black, bold
//   anything else    plain, black, regular
// The text is rendered once, when the control is first shown, so it must be
// set before that.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class CCreditsStatic : public QWidget {
    Q_OBJECT
public:
    enum LineKind { TitleLine, HeadingLine, PlainLine };
    static constexpr int BlockWidth = 400;
    static constexpr int BlockHeight = 500;
    static constexpr int BlockX = 100;       // left edge of the text in the control
    static constexpr int VisibleEnd = 400;   // the block is cut off below this row
    static constexpr int TimerMs = 40;

    explicit CCreditsStatic(QWidget* parent = nullptr);
    ~CCreditsStatic() override;

    void SetCredits(const std::string& text);  // 8-bit text, lines split at "\n"
    const std::string& credits() const { return text_; }

    static LineKind kindOf(const std::string& line);
    // The line without its leading markers (titles and headings).
    static std::string stripMarkers(const std::string& line);

    bool attached() const { return attached_; }
    int scrollPosition() const { return scroll_; }
    // The top of each rendered line in the credit block, in text order.
    const std::vector<int>& lineTops() const { return lineTops_; }
    const QImage& creditBlock() const { return block_; }
    const QImage& workImage() const { return work_; }
    bool isRolling() const { return timer_.isActive(); }

    // One animation step: background, the visible part of the block over it,
    // then the position moves up one pixel (back to the bottom past -500).
    void step();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attach();
    void renderBlock();
    void compose();  // the work image at the current position

    std::string text_;
    bool attached_ = false;
    int scroll_ = 0;
    QImage background_;
    QImage work_;
    QImage block_;
    std::vector<int> lineTops_;
    QTimer timer_;
};
