#pragma once
// The pages the Help and Module menus open in the HTML pane. They are
// settings of the machine store (section WebPageSection, one key each); the
// defaults are the program's own local pages for usage, how to use and how
// to modify a test, and the maker's site for the rest.
#include <string>

namespace pv {

struct WebPageAddresses {
    std::string Usage;      // the pane's start page and the first DefaultPage
    std::string Update;
    std::string Problem;
    std::string HowToUse;
    std::string Modules;    // additional modules
    std::string Help;       // how to modify the test
};

inline constexpr const char* WebPageSection = "Software\\Corvenal Technology\\OVELK\\WebPages";

// The program's own help page `name` ("usage.htm") in the resource folder.
std::string localHelpPage(const std::string& name);
WebPageAddresses defaultWebPageAddresses();
// The defaults with every key found in the machine store in their place.
WebPageAddresses loadWebPageAddresses();
// True for an address the desktop's browser shows (http, https).
bool isWebAddress(const std::string& address);

}  // namespace pv
