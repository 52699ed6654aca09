// The program's message boxes on screen: buttons, answers and 8-bit text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>

#include "platform/ui/GuiMessageSink.h"

namespace {

// Drives real message boxes through showAndPress, which both tests call. It starts a timer and
// then calls the sink's show, which blocks until the box is answered. The timer callback runs
// inside the box's own event loop, copies what the box displays into a Seen, and queues the press
// that ends it. The result is then whatever show answers, so the timer has to be started first.
struct Seen {
    QString text;
    QString caption;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows a box and presses the button with `press` text (or Esc when empty).
int showAndPress(const std::string& text, unsigned flags, const QString& press, Seen& seen)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The timer repeats because the box may not be up at the first tick; it is stopped once a box
    // is found, so one press is sent.
    QObject::connect(timer, &QTimer::timeout, [timer, press, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove('&');
        if (press.isEmpty()) {
            // Queued, so this callback has returned before the box begins to close.
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == press)
                QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    });
    timer->start();
    pv::GuiMessageSink sink;
    return sink.show(text, "Pravolin", flags);
}

}  // namespace

TEST(GuiMessageSink, AnswersWithTheClassicValueOfThePressedButton) {
    struct Case {
        unsigned flags;
        QString press;
        int answer;
    };
    const Case cases[] = {
        {pv::MbOk, "OK", pv::IdOk},
        {pv::MbOkCancel, "Cancel", pv::IdCancel},
        {pv::MbYesNo, "No", pv::IdNo},
        {pv::MbYesNo, "Yes", pv::IdYes},
        {pv::MbYesNoCancel, "No", pv::IdNo},
        {pv::MbYesNoCancel, "", pv::IdCancel},  // Esc
        {pv::MbOk, "", pv::IdOk},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(showAndPress("Question?", c.flags, c.press, seen), c.answer)
            << c.flags << " " << c.press.toStdString();
    }
}

TEST(GuiMessageSink, ShowsDecodedTextTheButtonsAndTheIcon) {
    Seen seen;
    // In Windows-1252 the byte E9 is é and 80 is the euro sign; the expected text spells the same
    // characters in UTF-8.
    showAndPress("Caf\xE9 \x80 5", pv::MbYesNoCancel | pv::MbIconWarning, "Yes", seen);
    EXPECT_EQ(seen.text, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5"));
    EXPECT_EQ(seen.caption, "Pravolin");
    EXPECT_EQ(seen.buttons.size(), 3);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);

    // The same Seen is used again and its button list is appended to, so it now holds four labels;
    // just the icon is checked here.
    showAndPress("Stop", pv::MbOk | pv::MbIconError, "OK", seen);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}
