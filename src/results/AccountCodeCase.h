#pragma once
// An account's code is one account whatever its case: the program keeps a
// listener's files (saved training states, report files) under the code in
// capitals and finds them regardless of case, so two codes that differ only
// in case would share them. The key of a code is the code with each capital
// letter of the program's character set (Windows-1252) made small, as the
// central server's pravolin.account_key makes it.
#include <string>

namespace pv {

// The capitals of Windows-1252 and, at the same places, their small letters
// (8-bit text): a code's key has each of the first replaced by the second.
const std::string& accountCodeCapitals();
const std::string& accountCodeSmallLetters();

// The key of `code` (8-bit text): codes of one key are one account.
std::string accountCodeKey(std::string code);

}  // namespace pv
