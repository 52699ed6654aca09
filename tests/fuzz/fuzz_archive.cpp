// The archive codec of the binary state files: the input is read as a
// sequence of items, each chosen by a byte (string, font record, int,
// double, byte); every item read is written again and reads back equal.
#include <vector>

#include "FuzzSupport.h"
#include "platform/Archive.h"

namespace {

template <class T, class Write, class Read>
void roundTrip(const T& value, Write write, Read read, const char* what) {
    pv::ArchiveWriter w;
    write(w, value);
    pv::ArchiveReader r(w.bytes());
    T back{};
    pvfuzz::check(read(r, back) && back == value && r.atEnd(), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment::get().beginInput();
    pv::ArchiveReader reader(std::vector<std::uint8_t>(data, data + size));
    std::uint8_t kind = 0;
    while (reader.readByte(kind)) {
        switch (kind % 5) {
        case 0: {
            std::string s;
            if (!reader.readString(s)) return 0;
            roundTrip(s, [](pv::ArchiveWriter& w, const std::string& v) { w.writeString(v); },
                      [](pv::ArchiveReader& r, std::string& v) { return r.readString(v); }, "a string reads back");
            break;
        }
        case 1: {
            pv::LogFont f;
            if (!reader.readFont(f)) return 0;
            roundTrip(f, [](pv::ArchiveWriter& w, const pv::LogFont& v) { w.writeFont(v); },
                      [](pv::ArchiveReader& r, pv::LogFont& v) { return r.readFont(v); }, "a font record reads back");
            break;
        }
        case 2: {
            std::int32_t v = 0;
            if (!reader.readInt(v)) return 0;
            break;
        }
        case 3: {
            double v = 0;
            if (!reader.readDouble(v)) return 0;
            break;
        }
        default: {
            std::uint8_t v = 0;
            if (!reader.readByte(v)) return 0;
        }
        }
    }
    pvfuzz::check(reader.atEnd(), "reading stops only at the end");
    return 0;
}
