// Test entry for the core: a QCoreApplication so that event pumping works,
// numbers in the "C" locale as in the program.
#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/UserApart.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No test ever touches a real system mixer (programs started by a test
    // inherit this too).
    setenv("PV_MASTER_MIXER", "none", 1);
    // Nor the user's sound card, sound server, settings or caches.
    pvtest::UserApart userApart;
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
