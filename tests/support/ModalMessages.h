#pragma once
// Messages shown as the running program shows them: each one a real modal
// message box (the program's own sink) that blocks the windows behind it, and
// that the test's timer closes with its default button after `openMs`. Every
// text is kept. A box beyond the first `shown` ones is only recorded, so a
// test of "the message comes once" cannot hang on a second one.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/ui/GuiMessageSink.h"

namespace pvtest {

class ModalMessages : public pv::MessageSink {
public:
    explicit ModalMessages(int openMs = 400, std::size_t shown = 1) : openMs_(openMs), shown_(shown) {}
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        texts.push_back(text);
        if (texts.size() > shown_) return pv::IdOk;
        QTimer::singleShot(openMs_, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->defaultButton())
                    box->defaultButton()->click();
        });
        return pv::GuiMessageSink().show(text, caption, flags);
    }
    std::vector<std::string> texts;

private:
    int openMs_;
    std::size_t shown_;
};

// Installs ModalMessages for its lifetime.
class ScopedModalMessages {
public:
    explicit ScopedModalMessages(int openMs = 400, std::size_t shown = 1)
        : sink_(std::make_shared<ModalMessages>(openMs, shown)), previous_(pv::setMessageSink(sink_)) {}
    ~ScopedModalMessages() { pv::setMessageSink(previous_); }
    ModalMessages* operator->() { return sink_.get(); }

private:
    std::shared_ptr<ModalMessages> sink_;
    std::shared_ptr<pv::MessageSink> previous_;
};

}  // namespace pvtest
