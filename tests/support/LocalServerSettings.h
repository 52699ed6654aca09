#pragma once
// The settings that point the program at a server on this machine. The
// tests' clusters and stand-in servers offer no TLS unless a test turns it
// on, so these settings take TLS only when offered (ServerRequireTls=0).
#include <string>

#include "platform/IniStore.h"
#include "results/CentralServer.h"

namespace pvtest {

// A server on 127.0.0.1 at `port`, answering within `timeoutSeconds`.
inline ServerSettings localServerSettings(int port, int timeoutSeconds) {
    ServerSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.timeoutSeconds = timeoutSeconds;
    s.requireTls = false;
    return s;
}

// The same as the text of a program folder's Pravolin.ini in central-server
// mode; `extra` lines follow (and win over these).
inline std::string localServerIni(int port, int timeoutSeconds, const std::string& extra = "") {
    return "[Software\\Corvenal Technology\\OVELK]\nServer=1\nServerHost=127.0.0.1\nServerPort=" +
           std::to_string(port) + "\nServerTimeout=" + std::to_string(timeoutSeconds) + "\nServerRequireTls=0\n" + extra;
}

// What a refused account name or password reads like from a server that
// these settings do not check: not that the password is wrong.
inline constexpr const char* UncheckedRefusal =
    "did not take the account name and the password, but this computer could not check that it is the clinic's "
    "server";

// The same written into the machine store of the program folder in use, and
// into its Pravolin.ini (which Sign In reads afresh).
inline void pointMachineStoreAt(int port, int timeoutSeconds) {
    const char* key = "Software\\Corvenal Technology\\OVELK";
    pv::machineStore().setString(key, "ServerHost", "127.0.0.1");
    pv::machineStore().setString(key, "ServerPort", std::to_string(port));
    pv::machineStore().setString(key, "ServerTimeout", std::to_string(timeoutSeconds));
    pv::machineStore().setString(key, "ServerRequireTls", "0");
    pv::machineStore().save();
}

}  // namespace pvtest
