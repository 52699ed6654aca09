// Test entry for widgets: a QApplication on the offscreen platform.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/UserApart.h"

#include "platform/ui/FieldNames.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No test ever touches a real system mixer (programs started by a test
    // inherit this too).
    setenv("PV_MASTER_MIXER", "none", 1);
    // Nor the network: the update check of every main view started here
    // finds nothing at once.
    setenv("PV_UPDATE_ADDRESS", "", 1);
    // Nor a print service: what prints finds none (a test that prints starts
    // a print service of its own, support/CupsServer.h).
    setenv("CUPS_SERVER", "/nonexistent/pravolin-tests/cups.sock", 1);
    // Nor the user's sound card, sound server, settings or caches.
    pvtest::UserApart userApart;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Clips play through Qt Multimedia's GStreamer back end.
    if (!std::getenv("QT_MEDIA_BACKEND")) setenv("QT_MEDIA_BACKEND", "gstreamer", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    pv::nameFieldsOfEveryWindow();
    return RUN_ALL_TESTS();
}
