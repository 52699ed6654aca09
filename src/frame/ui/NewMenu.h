#pragma once
// A pop-up menu with a title band along its left side: the title written
// from bottom to top over a gradient from the highlight colour to a
// lighter shade of it, in a sunken frame (style 6: gradient and sunken). The
// items keep their own pictures and states.
#include <QMenu>
#include <QString>

class CNewMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int TitleGradient = 0x2;
    static constexpr int TitleSunken = 0x4;

    explicit CNewMenu(QWidget* parent = nullptr);

    // The side title and its style flags; an empty title leaves no band.
    void SetMenuTitle(const QString& title, int flags);
    QString MenuTitle() const { return title_; }
    int MenuTitleFlags() const { return flags_; }
    // The band's width in pixels (0 without a title).
    int SideBandWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    int flags_ = 0;
};
