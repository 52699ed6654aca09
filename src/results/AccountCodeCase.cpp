/*
 * Builds two parallel letter tables once, on first use, and makes an account's key by swapping
 * each capital for the letter at the same index.
 */
#include "results/AccountCodeCase.h"

namespace pv {
namespace {

std::string capitals() {
    std::string s = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) s.push_back(static_cast<char>(c));  // not the multiplication sign
    s += "\x8A\x8C\x8E\x9F";                              // S and Z with caron, OE, Y with diaeresis
    return s;
}

// Must keep the order and length of capitals(): both skip one sign at the same place, so 0xD8 and
// 0xF8 share index 49.
std::string smallLetters() {
    std::string s = "abcdefghijklmnopqrstuvwxyz";
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) s.push_back(static_cast<char>(c));  // not the division sign
    s += "\x9A\x9C\x9E\xFF";
    return s;
}

}  // namespace

const std::string& accountCodeCapitals() {
    static const std::string s = capitals();
    return s;
}

const std::string& accountCodeSmallLetters() {
    static const std::string s = smallLetters();
    return s;
}

std::string accountCodeKey(std::string code) {
    const std::string& capitals = accountCodeCapitals();
    const std::string& small = accountCodeSmallLetters();
    // Bytes not among the capitals, such as digits, stay unchanged.
    for (char& c : code)
        if (const auto at = capitals.find(c); at != std::string::npos) c = small[at];
    return code;
}

}  // namespace pv
