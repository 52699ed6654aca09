#pragma once
// Every message box of the program goes through one sink. The GUI installs a
// sink that shows a Qt message box; tests install a RecordingSink.
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pv {

// Buttons and icons, with the values of the classic message box so that
// stored or compared values keep their meaning.
enum MessageFlags : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbYesNoCancel = 0x3,
    MbYesNo = 0x4,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
};
enum MessageAnswer : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // text and caption are the program's 8-bit text (Windows-1252).
    virtual int show(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// Shows a message through the current sink; returns the answer.
int messageBox(const std::string& text, unsigned flags = MbOk, const std::string& caption = "Pravolin");

// Installs a sink; returns the previous one. nullptr restores the default
// sink, which writes the text to stderr and answers with the first button.
std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink);
std::shared_ptr<MessageSink> messageSink();

// Records each message with the answer it was told to give (queued answers
// first, then the default answer; the default default is the first button).
class RecordingSink : public MessageSink {
public:
    struct Entry {
        std::string text;
        std::string caption;
        unsigned flags;
        int answer;
    };
    int show(const std::string& text, const std::string& caption, unsigned flags) override;
    void queueAnswer(int answer) { answers_.push_back(answer); }
    void setDefaultAnswer(int answer) { defaultAnswer_ = answer; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> texts() const;
    bool contains(const std::string& fragment) const;
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    std::deque<int> answers_;
    int defaultAnswer_ = 0;  // 0: the first button of the box
};

// Installs a RecordingSink for the lifetime of the object (tests).
class ScopedRecordingSink {
public:
    ScopedRecordingSink();
    ~ScopedRecordingSink();
    RecordingSink& operator*() { return *sink_; }
    RecordingSink* operator->() { return sink_.get(); }

private:
    std::shared_ptr<RecordingSink> sink_;
    std::shared_ptr<MessageSink> previous_;
};

}  // namespace pv
