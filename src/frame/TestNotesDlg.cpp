/*
 * Holds the dialog's texts and turns a typed test code into a number in two stages, first its form
 * and then its range, each with its own message. The caller's code is written only after both have
 * passed.
 */
#include "frame/TestNotesDlg.h"

#include <cerrno>
#include <cstdlib>

#include "platform/CNumbers.h"
#include "platform/TextLines.h"

const char* const CTestNotesDlg::Title = "Coding and Notes for Speech Recognition Test";
const char* const CTestNotesDlg::Message =
    "\nCongratulations. \n\nYou have successfully finished the speech recognition test. If the current test is a "
    "special condition, please select a unique integer number to code the test and leave some comments for the "
    "reference in the future .";
const char* const CTestNotesDlg::CodeLabel = "Digitial Test ID \nNumbers (0-32767)";
const char* const CTestNotesDlg::NotesLabel = "Comments";

bool CTestNotesDlg::ParseTestIdCode(const std::string& text, int& code, std::string& message) {
    const std::string t = pv::trim(text);
    bool digits = !t.empty();
    // One leading sign is let through so that "-5" gets the range message instead of the one
    // asking for an integer.
    std::size_t start = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // A sign with nothing after it has no digits to check, so the loop alone would accept it.
    if (start == t.size()) digits = false;
    for (std::size_t i = start; i < t.size() && digits; ++i)
        if (t[i] < '0' || t[i] > '9') digits = false;
    if (!digits) {
        message = "Please enter an integer.";
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left from
    // earlier would reject a good number.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < 0 || v > MaxTestIdCode) {
        message = pv::format("The test ID number %s does not fit the results record.\n"
                             "Please enter a number from 0 to %d.",
                             t.c_str(), MaxTestIdCode);
        return false;
    }
    code = static_cast<int>(v);
    return true;
}
