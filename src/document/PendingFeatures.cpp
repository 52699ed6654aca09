// Start-up and closing steps whose features are not part of the program yet.
// Each says so on stderr (no message box at start-up) and fails, so the
// document keeps its defaults.
#include "platform/MessageSink.h"

#include "document/PravolinDoc.h"

using pv::notAvailableYet;

bool CPravolinDoc::SerializeAutoLoadFile(bool load) {
    return notAvailableYet(load ? "Loading the auto-loading user file" : "Saving the auto-loading user file");
}

bool CPravolinDoc::SerializeUserFile(bool load) {
    return notAvailableYet(load ? "Loading the session user file" : "Saving the session user file");
}
