// The recovery of an interrupted append to a result file: the input is the
// pending-append marker left beside a result file of known content. The
// recovery never lengthens the file and removes the marker; the next append
// then adds its whole record at the end.
#include <string>

#include "FuzzSupport.h"
#include "results/ReportFilesAppend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("RESULT.PVR");
    const std::string before = "first record\r\nsecond record, cut";
    pvfuzz::writeFile(file, before);
    pvfuzz::writeFile(pv::pendingAppendMarker(file), data, size);

    if (!pv::recoverInterruptedAppend(file)) return 0;
    const std::string recovered = pvfuzz::readFile(file);
    pvfuzz::check(recovered.size() <= before.size() && before.compare(0, recovered.size(), recovered) == 0,
                  "the recovery only cuts the file");
    const std::string record = "next record\r\n";
    std::string error;
    pvfuzz::check(pv::appendRecord(file, record, error), "an append after the recovery succeeds");
    pvfuzz::check(pvfuzz::readFile(file) == recovered + record, "the append adds its whole record");
    return 0;
}
