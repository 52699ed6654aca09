// Central-server mode against a real PostgreSQL cluster with TLS, its
// certificate signed by an authority of the test's own: verified TLS signs in
// with SCRAM and channel binding; TLS that the computer does not verify signs
// in too, but a server that then asks for the password as an MD5 hash gets
// nothing, whether or not its certificate is verified; a certificate of
// another authority is refused.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <chrono>
#include <string>
#include <thread>

#include "results/CentralServer.h"
#include "support/PgCluster.h"

namespace {

pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

class CentralServerTls : public pvtest::ClusterSuite {};

}  // namespace

TEST_F(CentralServerTls, OnlyScramWithChannelBindingSignsInOverTls) {
    std::string root, otherRoot;
    ASSERT_TRUE(cluster->enableTls(root, otherRoot));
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
