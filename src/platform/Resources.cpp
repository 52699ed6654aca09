/*
 * Builds picture paths from one folder held for the whole process, and reads a BMP's size from its
 * first 26 bytes.
 */
#include "platform/Resources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/CNumbers.h"

namespace pv {

namespace {

std::string& folderRef() {
    // PV_RESOURCE_DIR holds until setResourceFolder replaces it; a path built earlier keeps the
    // folder it was built with.
    static std::string folder = PV_RESOURCE_DIR;
    return folder;
}

std::int32_t le32(const unsigned char* p) {
    // Joined as unsigned, so that the top byte can reach bit 31 without signed overflow: FF FF FF
    // FF gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
int le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

void setResourceFolder(const std::string& folder) { folderRef() = folder; }
std::string resourceFolder() { return folderRef(); }
std::string bitmapResourcePath(int id) { return folderRef() + format("/pictures/bitmap_%d.bmp", id); }
std::string cursorResourcePath(int id) { return folderRef() + format("/pictures/cursor_%d.bmp", id); }
std::string menuPictureResourcePath(int commandId) {
    return folderRef() + format("/pictures/menu_%d.bmp", commandId);
}

bool bmpSize(const std::string& resolvedPath, int& width, int& height) {
    std::FILE* f = std::fopen(resolvedPath.c_str(), "rb");
    if (!f) return false;
    unsigned char h[26] = {};
    const size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    // 14 bytes of file header and at least 12 of info header; the fields read below all end within
    // these 26.
    if (n < 14 + 12 || h[0] != 'B' || h[1] != 'M') return false;
    const std::int32_t infoSize = le32(h + 14);
    // 64 bits wide, so that the height -2147483648 has an absolute value, which the limit below
    // then refuses.
    std::int64_t w = 0, ht = 0;
    if (infoSize == 12) {  // the old core header: 16-bit sizes
        w = le16(h + 18);
        ht = le16(h + 20);
    } else if (infoSize >= 40) {
        w = le32(h + 18);
        ht = std::llabs(static_cast<long long>(le32(h + 22)));  // negative: rows stored top first
    } else {
        return false;
    }
    if (w <= 0 || ht <= 0 || w > 100000 || ht > 100000) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(ht);
    return true;
}

}  // namespace pv
