// The bare Qt window the program's start-up is measured against: a main
// window with a menu bar, a toolbar, a status bar and a central widget,
// shown maximised and closed once it is on the screen and the event loop is
// idle, the way `pravolin --quit-after-start` ends.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&File")->addAction("E&xit", &window, &QWidget::close);
    window.addToolBar("Toolbar")->addAction("Begin Test");
    window.statusBar()->showMessage("Ready");
    window.setCentralWidget(new QLabel("Bare window"));
    window.setWindowTitle("Bare window");
    window.showMaximized();
    auto ready = std::make_shared<QMetaObject::Connection>();
    *ready = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window,
                              [&window, ready] {
                                  const QWindow* handle = window.windowHandle();
                                  if (!handle || !handle->isExposed()) return;
                                  QObject::disconnect(*ready);
                                  QTimer::singleShot(0, &window, &QWidget::close);
                              });
    return app.exec();
}
