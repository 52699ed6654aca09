#pragma once
// Settings of the test notes asked for at the end of a test: a numeric code
// of the test, free comments, and whether the task list is to be opened
// afterwards. Plain data; the window that edits it is TestNotesDialog
// (frame/ui).
#include <string>

class CTestNotesDlg {
public:
    int TestIdCode = 0;     // the test's numeric code
    std::string TestNotes;  // the comments
    int GoToTasks = 0;      // 1 when the dialog was closed with "Go TASKs"
    // 1 once the dialog was shown for the current run: the code and comments
    // are that run's. A run that asked for none records neither.
    int Taken = 0;

    // The record keeps the code as a 16-bit number: a code must fit it whole.
    static constexpr int MaxTestIdCode = 32767;

    // Checks a code as typed. False with the message to show when it is not a
    // whole number or does not fit the record; `code` is then unchanged.
    static bool ParseTestIdCode(const std::string& text, int& code, std::string& message);

    // Dialog texts.
    static const char* const Title;
    static const char* const Message;
    static const char* const CodeLabel;  // states the accepted range, 0 to MaxTestIdCode
    static const char* const NotesLabel;
};
