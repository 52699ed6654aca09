// Texts of libpq and of the server are UTF-8; the program shows them in its
// 8-bit text. A German locale on this computer (libpq's own messages) and on
// the server (the server's messages) gives texts with non-ASCII letters,
// against a real PostgreSQL cluster of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <string>
#include <thread>

#include "results/CentralServer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"

namespace {

// Sets a locale category for as long as it lives.
class ScopedLocale {
public:
    ScopedLocale(int category, const char* name) : category_(category) {
        const char* old = std::setlocale(category, nullptr);
        old_ = old ? old : "C";
        set_ = std::setlocale(category, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(category_, old_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool set() const { return set_; }

private:
    int category_;
    std::string old_;
    bool set_ = false;
};

ServerSettings settingsFor(int port) { return pvtest::localServerSettings(port, 3); }

// No byte of a UTF-8 sequence of a Latin letter or a guillemet (0xC2, 0xC3)
// is left in the text.
bool noUtf8Left(const std::string& text) {
    return text.find('\xC2') == std::string::npos && text.find('\xC3') == std::string::npos;
}

}  // namespace

TEST(CentralServerText, LibpqsOwnGermanMessageIsShownIn8BitText) {
    ScopedLocale ctype(LC_CTYPE, "de_DE.UTF-8");
    ScopedLocale messages(LC_MESSAGES, "de_DE.UTF-8");
    if (!ctype.set() || !messages.set()) GTEST_SKIP() << "the German locale is not installed";
    std::string error;
    EXPECT_FALSE(CCentralServer::Connect(settingsFor(1), "carl", "pw", error));  // nothing listens there
    EXPECT_EQ(error.rfind("The central server 127.0.0.1:1/pravolin cannot be reached.", 0), 0u) << error;
    // "Verbindung zum Server auf »127.0.0.1«, Port 1 fehlgeschlagen ... Läuft der Server ...?"
    EXPECT_NE(error.find("\xBB" "127.0.0.1\xAB"), std::string::npos) << error;
    EXPECT_NE(error.find("L\xE4uft"), std::string::npos) << error;
    EXPECT_TRUE(noUtf8Left(error)) << error;
}

TEST(CentralServerText, TheServersGermanMessageIsShownIn8BitText) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    // A role of no Pravolin account, whose sessions speak German.
    ASSERT_EQ(cluster.superExec("CREATE ROLE hans LOGIN PASSWORD 'pw';"), "");
    ASSERT_EQ(cluster.superExec("ALTER ROLE hans SET lc_messages TO 'de_DE.UTF-8';"), "");
    std::string error;
    auto server = CCentralServer::Connect(settingsFor(cluster.port()), "hans", "pw", error);
    ASSERT_TRUE(server) << error;
    std::string last, first;
    EXPECT_FALSE(server->ReadAccount(last, first, error));
    EXPECT_NE(error.find("is not set up for Pravolin accounts"), std::string::npos) << error;
    // "keine Berechtigung für Schema pravolin"
    EXPECT_NE(error.find("f\xFCr"), std::string::npos) << error;
    EXPECT_TRUE(noUtf8Left(error)) << error;
}

// The server speaks German from the first message on (its log-in failures
// included), and so does libpq on this computer: the reason is told by what
// the messages mean, not by their wording, with the server's own text after
// it where there is no reason of the program's own.
TEST(CentralServerText, TheReasonIsToldRightWhateverLanguageTheServerAndThisComputerSpeak) {
    ScopedLocale ctype(LC_CTYPE, "de_DE.UTF-8");
    ScopedLocale messages(LC_MESSAGES, "de_DE.UTF-8");
    if (!ctype.set() || !messages.set()) GTEST_SKIP() << "the German locale is not installed";
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("anna", "A", "Anna", "right"));
    ASSERT_EQ(cluster.superExec("ALTER SYSTEM SET lc_messages TO 'de_DE.UTF-8';"), "");
    ASSERT_EQ(cluster.superExec("SELECT pg_reload_conf();"), "");
    // The reload reaches the server a moment later.
    std::string said;
    for (int i = 0; i < 200 && said.find("Passwort") == std::string::npos; ++i) {
        EXPECT_FALSE(cluster.connectAs("anna", "wrong", said));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(said.find("Passwort-Authentifizierung"), std::string::npos) << said;

    struct Case {
        const char* account;
        const char* password;
        bool requireTls;
        const char* database;
        const char* told;
    };
    const Case cases[] = {
        {"anna", "wrong", false, "pravolin", pvtest::UncheckedRefusal},
        {"nobody", "right", false, "pravolin", pvtest::UncheckedRefusal},
        {"anna", "", false, "pravolin", pvtest::UncheckedRefusal},
        {"anna", "right", true, "pravolin", "offers no encrypted connection (TLS)"},
        {"anna", "right", false, "nodb", "cannot be reached."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password + "/" + c.database);
        ServerSettings settings = settingsFor(cluster.port());
        settings.requireTls = c.requireTls;
        settings.database = c.database;
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(settings, c.account, c.password, error));
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
        EXPECT_TRUE(noUtf8Left(error)) << error;
    }
    // The server's own text as it would say it: "Datenbank »nodb« existiert
    // nicht", without the codes the program told the reasons by.
    ServerSettings settings = settingsFor(cluster.port());
    settings.database = "nodb";
    std::string error;
    EXPECT_FALSE(CCentralServer::Connect(settings, "anna", "right", error));
    EXPECT_NE(error.find("\xBBnodb\xAB existiert nicht)"), std::string::npos) << error;
    EXPECT_EQ(error.find("3D000"), std::string::npos) << error;
    EXPECT_EQ(error.find("postinit.c"), std::string::npos) << error;
}
