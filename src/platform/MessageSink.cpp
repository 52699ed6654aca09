/*
 * Sends message boxes to one replaceable sink and returns its answer. messageBox() takes a shared
 * copy of the current sink, and setMessageSink() swaps it under the same mutex. The recording sink
 * keeps what it is shown and answers from a queue; its scoped wrapper installs one and later puts
 * the previous sink back.
 */
#include "platform/MessageSink.h"

#include <cstdio>
#include <mutex>

namespace pv {

namespace {

// The answer of a box's first button.
int firstButton(unsigned flags) {
    // The mask drops the icon bits: MbYesNo | MbIconQuestion is 0x24, which leaves 4 and answers
    // IdYes.
    switch (flags & 0xFu) {
        case MbYesNo:
        case MbYesNoCancel:
            return IdYes;
        case 0x2:  // abort, retry, ignore
            return 3;
        case 0x5:  // retry, cancel
            return 4;
        default:
            return IdOk;
    }
}

class StderrSink : public MessageSink {
public:
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return firstButton(flags);
    }
};

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<MessageSink>& defaultSink() {
    static std::shared_ptr<MessageSink> sink = std::make_shared<StderrSink>();
    return sink;
}

std::shared_ptr<MessageSink>& currentSink() {
    static std::shared_ptr<MessageSink> sink = defaultSink();
    return sink;
}

}  // namespace

int messageBox(const std::string& text, unsigned flags, const std::string& caption) {
    // The lock is already released when show() runs, so a sink may call setMessageSink() itself;
    // this copy keeps the sink alive if it is replaced meanwhile.
    std::shared_ptr<MessageSink> sink = messageSink();
    return sink->show(text, caption, flags);
}

std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    std::shared_ptr<MessageSink> previous = currentSink();
    currentSink() = sink ? std::move(sink) : defaultSink();
    return previous;
}

std::shared_ptr<MessageSink> messageSink() {
    std::lock_guard<std::mutex> lock(sinkMutex());
    return currentSink();
}

int RecordingSink::show(const std::string& text, const std::string& caption, unsigned flags) {
    int answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    } else {
        // Zero means no default was set, so an answer of 0 can only come from the queue.
        answer = defaultAnswer_ != 0 ? defaultAnswer_ : firstButton(flags);
    }
    entries_.push_back(Entry{text, caption, flags, answer});
    return answer;
}

std::vector<std::string> RecordingSink::texts() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.text);
    return out;
}

bool RecordingSink::contains(const std::string& fragment) const {
    for (const Entry& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

ScopedRecordingSink::ScopedRecordingSink()
    : sink_(std::make_shared<RecordingSink>()), previous_(setMessageSink(sink_)) {}

// Restores the sink found at construction, so nested scopes must end in reverse order.
ScopedRecordingSink::~ScopedRecordingSink() { setMessageSink(previous_); }

}  // namespace pv
