// Test entry for the core: a QCoreApplication so that event pumping works,
// numbers in the "C" locale as in the program.
#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/AlsaConfig.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No test ever touches a real system mixer (programs started by a test
    // inherit this too).
    setenv("PV_MASTER_MIXER", "none", 1);
    QCoreApplication app(argc, argv);
    // Nor a real sound card: the default device is one that does not exist,
    // unless a test puts a device of its own in its place
    // (support/PlaybackDevice.h).
    pvtest::AlsaConfig noSoundDevice("pvtest_alsa");
    noSoundDevice.install(pvtest::kAlsaNoDevice);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
