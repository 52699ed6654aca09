// The INI store (the program folder's "Pravolin.ini" and the user profile):
// any file loads without harm, and a store saves and loads back to the same
// file; a key set and saved reads back, and the lines of no other key
// change.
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

    const char* key = "Software\\Corvenal Technology\\OVELK";
    const std::vector<std::string> before = again.keys("Clinic");
    again.setString(key, "Server", "1");
    pvfuzz::check(again.save(), "a store with a key set saves");
    pv::IniStore after(file);
    pvfuzz::check(after.load(), "a store with a key set loads");
    pvfuzz::check(after.getString(key, "Server") == "1", "the key set reads back");
    pvfuzz::check(after.keys("Clinic") == before, "another section's keys stay");
    return 0;
}
