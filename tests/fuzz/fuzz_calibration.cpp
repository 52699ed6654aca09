// The output channel calibration table (".ref"): any file either loads whole
// (and then every record is in range, and it saves back to the same bytes)
// or is refused with a message and leaves the table as it was.
#include "FuzzSupport.h"
#include "audio/ASIOCalibrationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("table.ref");
    pvfuzz::writeFile(file, data, size);

    CASIOCalibrationTable table;
    table.SetDefaults();
    const CASIOCalibrationTable before = table;
    if (!table.LoadTable(file)) {
        pvfuzz::check(table == before, "a refused table changes nothing");
        pvfuzz::check(!env.sink().entries().empty(), "a refused table says why");
        return 0;
    }
    pvfuzz::check(table.Check().empty(), "a loaded table is in range");
    const std::string copy = env.workFile("copy.ref");
    pvfuzz::check(table.SaveTable(copy), "a loaded table saves");
    pvfuzz::check(pvfuzz::readFile(copy) == pvfuzz::readFile(file), "a table saves back to the same bytes");
    return 0;
}
