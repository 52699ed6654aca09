/*
 * Runs the pop-up's slide as a small state machine driven by one timer and one clock. Show stores
 * the text and the three durations and starts both; each tick then runs step, which derives the
 * phase from the elapsed time and lets place turn it into a window position. The last phase stops
 * the timer and hides the window, as a click does earlier.
 */
#include "frame/ui/TaskbarNotifier.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

CTaskbarNotifier::CTaskbarNotifier(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("TaskbarNotifier");
    setAccessibleName("Notifier");
    // Showing the pop-up must not take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    timer_ = new QTimer(this);
    timer_->setInterval(15);
    connect(timer_, &QTimer::timeout, this, &CTaskbarNotifier::step);
}

void CTaskbarNotifier::SetSkin(const QImage& skin, QColor transparent)
{
    skin_ = skin;
    resize(skin.size());
    if (skin.isNull())
        clearMask();
    else
        setMask(QBitmap::fromImage(skin.createMaskFromColor(transparent.rgb(), Qt::MaskInColor)));
    // The corners are inset by 30 and 20 pixels: a 200 by 100 skin gives (30, 20) to (170, 80).
    // This replaces an earlier rectangle, so SetTextRect belongs after SetSkin.
    textRect_ = QRect(QPoint(30, 20), QPoint(skin.width() - 30, skin.height() - 20));
}

void CTaskbarNotifier::SetTextFont(const QFont& normal, const QFont& highlighted)
{
    normalFont_ = normal;
    highlightFont_ = highlighted;
}

void CTaskbarNotifier::SetTextColor(QColor normal, QColor highlighted)
{
    normalColor_ = normal;
    highlightColor_ = highlighted;
}

void CTaskbarNotifier::SetTextRect(const QRect& rect) { textRect_ = rect; }

void CTaskbarNotifier::Show(const QString& text, int appearMs, int stayMs, int disappearMs)
{
    text_ = text;
    appearMs_ = std::max(0, appearMs);
    stayMs_ = std::max(0, stayMs);
    disappearMs_ = std::max(0, disappearMs);
    state_ = Appearing;
    clock_.start();
    // Placed below the edge before show, so that it does not flash at its last position.
    place(0);
    show();
    timer_->start();
    update();
}

void CTaskbarNotifier::place(double shown)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Half shown at height 100 gives 50 visible rows, so the top lies 50 rows above the area's
    // lower edge.
    const int visible = int(height() * std::clamp(shown, 0.0, 1.0) + 0.5);
    move(area.right() - width() - 4, area.bottom() + 1 - visible);
}

// With times 500, 3000 and 500, 250 ms gives half up, and 3750 ms gives 1 - 250/500, half down
// again.
void CTaskbarNotifier::step()
{
    const qint64 t = clock_.elapsed();
    if (t < appearMs_) {
        state_ = Appearing;
        place(appearMs_ ? double(t) / appearMs_ : 1.0);
    } else if (t < appearMs_ + stayMs_) {
        state_ = Showing;
        place(1.0);
    } else if (t < appearMs_ + stayMs_ + disappearMs_) {
        state_ = Disappearing;
        place(1.0 - double(t - appearMs_ - stayMs_) / disappearMs_);
    } else {
        state_ = Hidden;
        timer_->stop();
        hide();
    }
}

void CTaskbarNotifier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, skin_);
    p.setFont(normalFont_);
    p.setPen(normalColor_);
    p.drawText(textRect_, Qt::AlignCenter | Qt::TextWordWrap, text_);
}

void CTaskbarNotifier::mousePressEvent(QMouseEvent*)
{
    // A click sends it away at once.
    timer_->stop();
    state_ = Hidden;
    hide();
}
