// The INI store (the program folder's "Pravolin.ini" and the user profile):
// any file loads without harm, and a store saves and loads back to the same
// file.
#include "FuzzSupport.h"
#include "platform/IniStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("Pravolin.ini");
    pvfuzz::writeFile(file, data, size);

    pv::IniStore store(file);
    if (!store.load()) return 0;
    (void)store.getString("Software\\Corvenal Technology\\OVELK", "Server");
    pvfuzz::check(store.save(), "a loaded store saves");
    const std::string once = pvfuzz::readFile(file);

    pv::IniStore again(file);
    pvfuzz::check(again.load(), "a saved store loads");
    pvfuzz::check(again.save(), "a reloaded store saves");
    pvfuzz::check(pvfuzz::readFile(file) == once, "a saved store loads back to the same file");
    return 0;
}
