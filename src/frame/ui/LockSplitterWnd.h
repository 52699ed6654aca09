#pragma once
// A splitter whose bars can be locked: while locked, the bars take no mouse
// presses or moves and show no sizing cursor, so the panes cannot be resized
// by hand (the program still sets the sizes).
#include <QSplitter>

class CLockSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    explicit CLockSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    void SetLock(bool locked);
    bool isLocked() const { return Locked != 0; }

protected:
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLock(QSplitterHandle* handle);

    int Locked = 0;
};
