#pragma once
// Settings of the test notes asked for at the end of a test.
#include <string>

class CTestNotesDlg {
public:
};
