// Central-server mode against a real PostgreSQL cluster with TLS, its
// certificate signed by an authority of the test's own: verified TLS signs in
// with SCRAM and channel binding; TLS that the computer does not verify signs
// in too, but a server that then asks for the password as an MD5 hash gets
// nothing, whether or not its certificate is verified; a certificate of
// another authority is refused. A program folder that names its server
// verifies TLS unless it says otherwise, and a refusal caused by this
// computer's own setting names the key of Pravolin.ini at fault.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/IniStore.h"
#include "results/CentralServer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/TestFolder.h"

namespace {

pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

class CentralServerTls : public pvtest::ClusterSuite {
protected:
    static void SetUpTestSuite() {
        ClusterSuite::SetUpTestSuite();
        root_.clear();
    }
    // TLS on for the suite's cluster, once: its authority's certificate in
    // `root`, another authority's in `otherRoot`.
    static bool tlsOn(std::string& root, std::string& otherRoot) {
        if (root_.empty() && !cluster->enableTls(root_, otherRoot_)) return false;
        root = root_;
        otherRoot = otherRoot_;
        return true;
    }

private:
    inline static std::string root_, otherRoot_;
};

// An environment variable set for as long as it lives (unset: nullopt).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The settings of a program folder whose Pravolin.ini names the server
// `host` of the suite's cluster, then `lines`.
ServerSettings folderSettings(const pvtest::TestFolder& folder, const std::string& host, const std::string& lines) {
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=1\nServerHost=" + host +
                                     "\nServerPort=" + std::to_string(cluster->port()) +
                                     "\nServerDatabase=pravolin\nServerTimeout=5\n" + lines);
    pv::resetStores();
    ServerSettings settings = ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK");
    pv::resetStores();
    return settings;
}

}  // namespace

TEST_F(CentralServerTls, OnlyScramWithChannelBindingSignsInOverTls) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("tina", "T", "Tina", "pw"));
    ASSERT_TRUE(cluster->addListener("mona", "M", "Mona", "pw"));
    // Mona's password kept for MD5, and the server asking her for MD5.
    ASSERT_EQ(cluster->superExec("SET password_encryption = 'md5'; ALTER ROLE mona PASSWORD 'pw';"), "");
    ASSERT_TRUE(cluster->addHbaLine("host all mona 127.0.0.1/32 md5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the reload reaches the server

    struct Case {
        const char* what;
        const char* account;
        bool requireTls;
        const char* host;
        bool otherAuthority;
        const char* told;  // nullptr: signed in
    };
    const Case cases[] = {
        {"verified", "tina", true, "localhost", false, nullptr},
        {"not verified", "tina", false, "127.0.0.1", false, nullptr},
        {"another authority", "tina", true, "localhost", true, "the encryption could not be set up"},
        {"MD5, not verified", "mona", false, "127.0.0.1", false, "has not proven to be the clinic's server"},
        {"MD5, verified", "mona", true, "localhost", false, "has not proven to be the clinic's server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerSettings settings;
        settings.host = c.host;
        settings.port = cluster->port();
        settings.timeoutSeconds = 5;
        settings.requireTls = c.requireTls;
        if (c.requireTls) settings.rootCertificate = c.otherAuthority ? otherRoot : root;
        std::string error;
        auto server = CCentralServer::Connect(settings, c.account, "pw", error);
        if (!c.told) {
            ASSERT_TRUE(server) << error;
            EXPECT_TRUE(PQsslInUse(server->Connection()));
            std::string last, first;
            EXPECT_TRUE(server->ReadAccount(last, first, error)) << error;
            EXPECT_EQ(first, "Tina");
        } else {
            EXPECT_FALSE(server);
            EXPECT_NE(error.find(c.told), std::string::npos) << error;
            EXPECT_EQ(error.find("not correct"), std::string::npos) << error;
        }
    }
}

// A folder that names its server and says nothing about TLS: on a computer
// without the clinic's root certificate it signs in nowhere (a server with a
// certificate of its own gets nothing, not even the log-in's first message,
// so nothing of SCRAM's proof), nor where a server's certificate is of
// another authority than the computer's root certificate (libpq's own); the
// clinic's server signs in. Only ServerRequireTls=0 takes TLS unchecked, and
// a password refused there is not told as wrong.
TEST_F(CentralServerTls, AFolderThatNamesItsServerTakesOnlyAVerifiedOne) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("vera", "V", "Vera", "vera pw"));
    pvtest::TestFolder folder;
    const std::string none = folder.file("root.crt");  // not there: libpq's root certificate on a computer without one
    struct Case {
        const char* what;
        std::string libpqRoot;  // PGSSLROOTCERT
        std::string lines;      // after Server, ServerHost, ServerPort, ServerDatabase
        const char* host;
        const char* password;
        const char* told;  // nullptr: signed in over TLS
    };
    const Case cases[] = {
        {"nothing about TLS, no root certificate", none, "", "localhost", "vera pw", "names no root certificate"},
        {"nothing about TLS, another authority", otherRoot, "", "localhost", "vera pw",
         "the encryption could not be set up"},
        {"nothing about TLS, the clinic's server", root, "", "localhost", "vera pw", nullptr},
        {"nothing about TLS, the clinic's server, a wrong password", root, "", "localhost", "wrong",
         "The account name or the password is not correct."},
        {"ServerRequireTls=0", none, "ServerRequireTls=0\n", "127.0.0.1", "vera pw", nullptr},
        {"ServerRequireTls=0, a wrong password", none, "ServerRequireTls=0\n", "127.0.0.1", "wrong",
         pvtest::UncheckedRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv libpqRoot("PGSSLROOTCERT", c.libpqRoot);
        std::string error;
        auto server = CCentralServer::Connect(folderSettings(folder, c.host, c.lines), "vera", c.password, error);
        if (!c.told) {
            ASSERT_TRUE(server) << error;
            EXPECT_TRUE(PQsslInUse(server->Connection()));
            continue;
        }
        EXPECT_FALSE(server);
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
        if (c.told != std::string("The account name or the password is not correct.")) {
            EXPECT_EQ(error.find("not correct"), std::string::npos) << error;
        }
    }
}

// What this computer's own TLS setting got wrong is told by the key of
// Pravolin.ini at fault, not as the server's fault and without libpq's
// advice about sslmode (no key of Pravolin.ini): a root certificate file that
// is not there, and a host written as an address against a certificate made
// for the server's name. A certificate of another authority is still the
// server's.
TEST_F(CentralServerTls, ARefusalOfThisComputersOwnSettingNamesItsKey) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("ida", "I", "Ida", "ida pw"));
    pvtest::TestFolder folder;
    const std::string missing = folder.file("clinic-ca.pem");
    struct Case {
        const char* what;
        std::optional<std::string> libpqRoot;  // PGSSLROOTCERT
        std::string lines;
        const char* host;
        std::vector<std::string> told;
        const char* notTold;
    };
    const Case cases[] = {
        {"the root certificate file is not there", std::nullopt, "ServerRootCertificate=" + missing + "\n",
         "localhost", {"ServerRootCertificate", "\"" + missing + "\"", "The password was not sent."}, "ServerHost"},
        {"no root certificate at all", missing, "", "localhost",
         {"names no root certificate in ServerRootCertificate", "PGSSLROOTCERT"}, "ServerHost"},
        {"an address against a certificate for a name", std::nullopt, "ServerRootCertificate=" + root + "\n",
         "127.0.0.1", {"\"127.0.0.1\", the host that ServerHost in Pravolin.ini names", "(an address", "localhost"},
         "ServerRootCertificate"},
        {"another authority", std::nullopt, "ServerRootCertificate=" + otherRoot + "\n", "localhost",
         {"the encryption could not be set up"}, "ServerHost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv libpqRoot("PGSSLROOTCERT", c.libpqRoot);
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(folderSettings(folder, c.host, "ServerRequireTls=1\n" + c.lines), "ida",
                                             "ida pw", error));
        for (const std::string& piece : c.told) EXPECT_NE(error.find(piece), std::string::npos) << error;
        EXPECT_EQ(error.find(c.notTold), std::string::npos) << error;
        EXPECT_EQ(error.find("sslmode"), std::string::npos) << error;
        EXPECT_EQ(error.find("not correct"), std::string::npos) << error;
    }
}

// An account whose connections are all taken (a listener's role allows 4)
// is told so, with what to do, not as a server that cannot be reached.
TEST_F(CentralServerTls, AnAccountWithAllItsConnectionsTakenIsToldSo) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("lou", "L", "Lou", "lou pw"));
    std::vector<pg_conn*> held;
    for (int i = 0; i < 4; ++i) {
        std::string error;
        pg_conn* c = cluster->connectAs("lou", "lou pw", error);
        ASSERT_TRUE(c) << error;
        held.push_back(c);
    }
    pvtest::TestFolder folder;
    ScopedEnv libpqRoot("PGSSLROOTCERT", folder.file("root.crt"));  // none of libpq's own
    for (const auto& [host, lines] : {std::pair<std::string, std::string>{"localhost", "ServerRootCertificate=" + root + "\n"},
                                      std::pair<std::string, std::string>{"127.0.0.1", "ServerRequireTls=0\n"}}) {
        SCOPED_TRACE(lines);
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(folderSettings(folder, host, lines), "lou", "lou pw", error));
        EXPECT_NE(error.find("This account has as many connections open to the central server"), std::string::npos)
            << error;
        EXPECT_NE(error.find("Please sign out of this account on the other computers"), std::string::npos) << error;
        EXPECT_EQ(error.find("cannot be reached"), std::string::npos) << error;
    }
    for (pg_conn* c : held) PQfinish(c);
    std::string error;
    EXPECT_TRUE(CCentralServer::Connect(folderSettings(folder, "localhost", "ServerRootCertificate=" + root + "\n"),
                                        "lou", "lou pw", error))
        << error;
}
