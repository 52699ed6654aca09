#pragma once
// Keeps a test process, and every program it starts, away from the user's
// own things while the object lives: no sound reaches the user's card or
// sound server (the default ALSA device is one that does not exist, unless a
// test puts a device of its own in its place, and PulseAudio, PipeWire and
// JACK are looked for where none is), no setting or cache is written into
// the user's folders (the XDG folders are a temporary folder's), and libpq
// reads neither ~/.pgpass nor ~/.postgresql/root.crt.
#include <cstdlib>
#include <string>

#include "support/AlsaConfig.h"

namespace pvtest {

// Points the XDG folders below `folder`, and PulseAudio, PipeWire, JACK and
// libpq's own files where there are none.
inline void pointAwayFromTheUser(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/pravolin-tests/pulse", 1);
    setenv("PIPEWIRE_REMOTE", "pravolin-tests-no-pipewire", 1);
    setenv("JACK_DEFAULT_SERVER", "pravolin-tests-no-jack", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("PGPASSFILE", "/nonexistent/pravolin-tests/pgpass", 1);
    setenv("PGSSLROOTCERT", "/nonexistent/pravolin-tests/root.crt", 1);
}

class UserApart {
public:
    UserApart();
    ~UserApart();
    UserApart(const UserApart&) = delete;
    UserApart& operator=(const UserApart&) = delete;

private:
    std::string folder_;
    AlsaConfig noSoundDevice_;
};

}  // namespace pvtest
