#pragma once
// A small pop-up that slides up from the bottom of the screen with a skin
// picture and a text, stays a while and slides away again.
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;

class CTaskbarNotifier : public QWidget {
    Q_OBJECT
public:
    enum State { Hidden, Appearing, Showing, Disappearing };

    explicit CTaskbarNotifier(QWidget* parent = nullptr);

    // The skin (its size is the window's) with the colour that stays see-through.
    void SetSkin(const QImage& skin, QColor transparent);
    void SetTextFont(const QFont& normal, const QFont& highlighted);
    void SetTextColor(QColor normal, QColor highlighted);
    void SetTextRect(const QRect& rect);
    // Slides in over `appearMs`, stays `stayMs`, slides out over `disappearMs`.
    void Show(const QString& text, int appearMs, int stayMs, int disappearMs);

    State state() const { return state_; }
    QString text() const { return text_; }
    QRect textRect() const { return textRect_; }
    const QImage& skin() const { return skin_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void step();
    void place(double shown);  // 0: below the screen edge, 1: fully up

    QImage skin_;
    QFont normalFont_, highlightFont_;
    QColor normalColor_ = Qt::black, highlightColor_ = QColor(255, 0, 0);
    QRect textRect_;
    QString text_;
    State state_ = Hidden;
    int appearMs_ = 0, stayMs_ = 0, disappearMs_ = 0;
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
};
