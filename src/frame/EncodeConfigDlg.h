#pragma once
// The code that identifies one configuration file by its size and its last
// change, shown by the "Encode Configuration File" window. Nothing stores or
// compares it.
#include <cstdint>
#include <string>

class CEncodeConfigDlg {
public:
    std::string FileName;  // edit 1157
    std::string Code;      // edit 1158

    // The size's decimal digits (at least six, zeros in front) followed by
    // the change time's (seconds since 1970), a "-" after the 4th, 8th and
    // 12th digit.
    static std::string MakeCode(std::uint64_t size, std::int64_t changeTime);
    // FileName becomes `path`; when the file's status can be read, Code is
    // made from it (else Code is left as it was). True when a code was made.
    bool Encode(const std::string& path);
};
