/*
 * Builds the set of page addresses in two layers, built-in defaults first and then the machine
 * store's values over them, and tells web addresses from local ones.
 */
#include "frame/WebPageAddresses.h"

#include "platform/IniStore.h"
#include "platform/Resources.h"
#include "platform/TextLines.h"

namespace pv {

std::string localHelpPage(const std::string& name) { return resourceFolder() + "/help/" + name; }

WebPageAddresses defaultWebPageAddresses() {
    WebPageAddresses a;
    a.Usage = localHelpPage("usage.htm");
    a.HowToUse = localHelpPage("how_to_use.htm");
    a.Help = localHelpPage("how_to_modify_test.htm");
    a.Update = "https://www.corvenal.example/ovelk/update.htm";
    a.Problem = "https://www.corvenal.example/ovelk/problem.htm";
    a.Modules = "https://www.corvenal.example/ovelk/modules.htm";
    return a;
}

WebPageAddresses loadWebPageAddresses() {
    WebPageAddresses a = defaultWebPageAddresses();
    const IniStore& store = machineStore();
    struct Key {
        const char* name;
        std::string WebPageAddresses::*field;
    };
    // Each key is paired with a pointer to its member, so one loop serves them all. A missing or
    // blank value leaves the default standing.
    for (const Key& k : {Key{"Usage", &WebPageAddresses::Usage}, Key{"Update", &WebPageAddresses::Update},
                         Key{"Problem", &WebPageAddresses::Problem}, Key{"HowToUse", &WebPageAddresses::HowToUse},
                         Key{"Modules", &WebPageAddresses::Modules}, Key{"Help", &WebPageAddresses::Help}})
        if (auto v = store.value(WebPageSection, k.name); v && !trim(*v).empty()) a.*(k.field) = trim(*v);
    return a;
}

bool isWebAddress(const std::string& address) {
    const std::string a = toLowerAscii(trim(address));
    return a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0;
}

}  // namespace pv
