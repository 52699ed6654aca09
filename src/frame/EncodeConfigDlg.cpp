/*
 * Builds a display code for a configuration file from the size and modification time that stat
 * reports, and keeps the previous code when stat fails.
 */
#include "frame/EncodeConfigDlg.h"

#include <sys/stat.h>

#include "platform/CNumbers.h"
#include "platform/Path.h"

std::string CEncodeConfigDlg::MakeCode(std::uint64_t size, std::int64_t changeTime) {
    // A negative time counts as 0, so no minus sign gets among the digits.
    const std::string digits = pv::format("%06llu%lld", static_cast<unsigned long long>(size),
                                          static_cast<long long>(changeTime < 0 ? 0 : changeTime));
    std::string code;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        code += digits[i];
        // Size 1234 and time 1700000000 give "0012-3417-0000-0000"; the length test prevents a
        // trailing dash.
        if ((i == 3 || i == 7 || i == 11) && i + 1 < digits.size()) code += '-';
    }
    return code;
}

bool CEncodeConfigDlg::Encode(const std::string& path) {
    FileName = path;
    struct stat st {};
    if (::stat(pv::path::resolve(path).c_str(), &st) != 0) return false;
    Code = MakeCode(static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime));
    return true;
}
