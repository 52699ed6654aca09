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
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/Programs.h"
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

// The settings of a verified connection to "localhost" at `port`, its
// certificate checked against the root certificate file `root`.
ServerSettings localhostSettings(int port, const std::string& root) {
    ServerSettings settings;
    settings.host = "localhost";
    settings.port = port;
    settings.timeoutSeconds = 5;
    settings.rootCertificate = root;
    return settings;
}

// A relay on 127.0.0.1 in front of the suite's cluster that breaks off the
// TLS handshake of its first `broken` connections (all of them: -1): it
// passes on the server's yes to TLS and the first bytes of the server's
// handshake, then closes both sides. Later connections pass whole.
class HandshakeBreaker {
public:
    HandshakeBreaker(int serverPort, int broken) : serverPort_(serverPort), broken_(broken) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HandshakeBreaker() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (std::thread& t : relays_) t.join();
        if (listener_ >= 0) ::close(listener_);
    }
    HandshakeBreaker(const HandshakeBreaker&) = delete;
    HandshakeBreaker& operator=(const HandshakeBreaker&) = delete;
    int port() const { return port_; }
    int connections() const { return connections_.load(); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int index = connections_++;
            relays_.emplace_back([this, client, index] { relay(client, broken_ < 0 || index < broken_); });
        }
    }
    void relay(int client, bool breakHandshake) {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(serverPort_));
        if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // The answer to the TLS request (one byte) and this much of the handshake.
            long long passLeft = breakHandshake ? 1 + 60 : -1;
            char buffer[16384];
            while (!stop_ && passLeft != 0) {
                pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 20) <= 0) continue;
                if (p[0].revents) {
                    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0 || ::send(server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
                }
                if (p[1].revents) {
                    ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    if (passLeft > 0) n = std::min<ssize_t>(n, static_cast<ssize_t>(passLeft));
                    if (::send(client, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
                    if (passLeft > 0) passLeft -= n;
                }
            }
        }
        if (server >= 0) ::close(server);
        ::close(client);
    }

    int serverPort_;
    int broken_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
    std::vector<std::thread> relays_;  // of the accepting thread; joined once it has ended
};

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
        {"another authority", "tina", true, "localhost", true, "is not signed by the root certificate file"},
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
         "that PGSSLROOTCERT names (Pravolin.ini names no root certificate in ServerRootCertificate), so it may not be "
         "the clinic's server"},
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
// for the server's name. A certificate of another authority is told as one
// that the root certificate did not sign: it may not be the clinic's server.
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
         {"has a certificate that is not signed by the root certificate file \"" + otherRoot +
              "\" that ServerRootCertificate in Pravolin.ini names, so it may not be the clinic's server",
          "Nothing of the account was sent"},
         "ServerHost"},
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

// The clinic adds ServerRootCertificate to Pravolin.ini while the program
// runs, after a Sign In that found none: the next Sign In reads it and signs
// in, and a later save of the program's machine settings keeps the line.
TEST_F(CentralServerTls, ARootCertificateAddedToPravolinIniCountsAtTheNextSignIn) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("rita", "R", "Rita", "rita pw"));
    pvtest::TestFolder folder;
    ScopedEnv libpqRoot("PGSSLROOTCERT", folder.file("root.crt"));  // none of libpq's own
    const std::string ini = "[Software\\Corvenal Technology\\OVELK]\nServer=1\nServerHost=localhost\nServerPort=" +
                            std::to_string(cluster->port()) + "\nServerDatabase=pravolin\nServerTimeout=5\n";
    folder.write("Pravolin.ini", ini);
    pv::resetStores();
    CAccountDesk::SetKeyPath("Software\\Corvenal Technology\\OVELK");  // as the document sets it
    CAccountDesk::SetServerMode(1);
    CAccountDesk desk;
    std::string error;
    EXPECT_FALSE(desk.SignIn("rita", "rita pw", error));
    EXPECT_NE(error.find("Pravolin.ini names no root certificate"), std::string::npos) << error;

    folder.write("Pravolin.ini", ini + "ServerRootCertificate=" + root + "\n");
    error.clear();
    EXPECT_TRUE(desk.SignIn("rita", "rita pw", error)) << error;
    EXPECT_TRUE(desk.SignedIn());
    ASSERT_TRUE(pv::machineStore().save());
    EXPECT_NE(folder.read("Pravolin.ini").find("ServerRootCertificate=" + root), std::string::npos)
        << folder.read("Pravolin.ini");
    desk.LogOut();
    pv::resetStores();
}

// A root certificate file that holds no certificate libpq reads (the clinic's
// one exported in the binary DER form, an empty file, a key) is told as the
// file that ServerRootCertificate names, not as the server's fault.
TEST_F(CentralServerTls, ARootCertificateFileThatHoldsNoPemCertificateIsToldAsThatFile) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("pia", "P", "Pia", "pia pw"));
    pvtest::TestFolder folder;
    const std::string der = folder.file("clinic-ca.der"), key = folder.file("clinic-ca.key"),
                      empty = folder.file("clinic-ca.pem");
    std::string out;
    ASSERT_TRUE(pvtest::runProgram({"/usr/bin/openssl", "x509", "-in", root, "-outform", "der", "-out", der}, &out))
        << out;
    ASSERT_TRUE(pvtest::runProgram({"/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", key}, &out)) << out;
    folder.write("clinic-ca.pem", "");
    struct Case {
        const char* what;
        std::string file;
        const char* told;  // besides the file and the key
    };
    const Case cases[] = {
        {"DER", der, "the file must be in the PEM form"},
        {"empty", empty, "a root certificate file is text that begins with"},
        {"a key", key, "a root certificate file is text that begins with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(folderSettings(folder, "localhost", "ServerRootCertificate=" + c.file + "\n"),
                                             "pia", "pia pw", error));
        for (const std::string& piece :
             {"the root certificate file \"" + c.file + "\" that ServerRootCertificate in Pravolin.ini names holds no "
              "certificate that this computer can read",
              std::string(c.told), std::string("The password was not sent.")})
            EXPECT_NE(error.find(piece), std::string::npos) << error;
        for (const char* not_told : {"check the server", "not signed", "ServerHost", "encryption could not"})
            EXPECT_EQ(error.find(not_told), std::string::npos) << error;
    }
}

// A TLS handshake that breaks off (a relay that cuts the connection in the
// middle of it, the server's certificate right) is not told as a host that
// the certificate was not made for: neither when every handshake breaks off
// nor when only the first one does.
TEST_F(CentralServerTls, AHandshakeThatBreaksOffIsNotToldAsTheWrongHost) {
    std::string root, otherRoot;
    ASSERT_TRUE(tlsOn(root, otherRoot));
    ASSERT_TRUE(cluster->addListener("hal", "H", "Hal", "hal pw"));
    for (const int broken : {1, -1}) {
        SCOPED_TRACE(broken < 0 ? "every handshake" : "the first handshake");
        HandshakeBreaker relay(cluster->port(), broken);
        ASSERT_GT(relay.port(), 0);
        const ServerSettings settings = localhostSettings(relay.port(), root);
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(settings, "hal", "hal pw", error));
        EXPECT_NE(error.find("the encryption could not be set up"), std::string::npos) << error;
        for (const char* not_told : {"ServerHost", "not one made for", "not signed"})
            EXPECT_EQ(error.find(not_told), std::string::npos) << error;
        EXPECT_GE(relay.connections(), 2);  // the sign-in, and a handshake that checks less
    }
}

// Two handshakes broken off in a row (the sign-in's and the one that checks
// the root certificate alone; a flaky network, a server restarting) are told
// as a connection that broke off, not as a certificate that the root
// certificate did not sign: the certificate that the next handshake shows is
// checked here and is the clinic's.
TEST(CentralServerTlsDropped, TwoHandshakesBrokenOffInARowAreToldAsAConnectionThatBrokeOff) {
    pvtest::PgCluster server;
    if (!server.available()) GTEST_SKIP() << server.why();
    ASSERT_TRUE(server.running());
    std::string root, otherRoot;
    ASSERT_TRUE(server.enableTls(root, otherRoot));
    ASSERT_TRUE(server.addListener("ida", "I", "Ida", "ida pw"));
    HandshakeBreaker relay(server.port(), 2);
    ASSERT_GT(relay.port(), 0);
    const ServerSettings settings = localhostSettings(relay.port(), root);
    std::string error;
    EXPECT_FALSE(CCentralServer::Connect(settings, "ida", "ida pw", error));
    EXPECT_NE(error.find("the connection broke off during the secure handshake"), std::string::npos) << error;
    for (const char* not_told : {"not signed", "may not be the clinic's server", "not one made for"})
        EXPECT_EQ(error.find(not_told), std::string::npos) << error;
    EXPECT_GE(relay.connections(), 3);  // the sign-in, and two handshakes that check less
    // The network whole again: the sign-in goes through.
    EXPECT_TRUE(CCentralServer::Connect(settings, "ida", "ida pw", error)) << error;
}

// The clinic's own server whose certificate has expired (made here by
// openssl, signed by the clinic's root, its end a day before it was made) is
// told as expired, and since when, not as a server that may not be the
// clinic's.
TEST(CentralServerTlsExpired, AnExpiredCertificateOfTheClinicsRootIsToldAsExpiredAndSinceWhen) {
    pvtest::PgCluster server;
    if (!server.available()) GTEST_SKIP() << server.why();
    ASSERT_TRUE(server.running());
    std::string root, otherRoot;
    ASSERT_TRUE(server.enableTls(root, otherRoot));
    ASSERT_TRUE(server.addListener("ida", "I", "Ida", "ida pw"));
    const std::string tls = server.socketDir() + "/tls";
    std::string out;
    ASSERT_TRUE(pvtest::runProgram({"/usr/bin/openssl", "x509", "-req", "-in", tls + "/server.csr", "-CA",
                                    tls + "/ca.pem", "-CAkey", tls + "/ca.key", "-CAcreateserial", "-out",
                                    tls + "/expired.pem", "-days", "-1", "-extfile", tls + "/ext.cnf"},
                                   &out))
        << out;
    ASSERT_TRUE(pvtest::runProgram({"/usr/bin/openssl", "x509", "-in", tls + "/expired.pem", "-noout", "-enddate",
                                    "-dateopt", "iso_8601"},
                                   &out))
        << out;
    // "notAfter=2026-12-18 20:04:31Z"
    const std::size_t at = out.find('=');
    ASSERT_NE(at, std::string::npos) << out;
    const std::string end = out.substr(at + 1, 19) + " UTC";
    ASSERT_EQ(server.superExec("ALTER SYSTEM SET ssl_cert_file = '" + tls + "/expired.pem';"), "");
    ASSERT_EQ(server.superExec("SELECT pg_reload_conf();"), "");
    const ServerSettings settings = localhostSettings(server.port(), root);
    std::string error;
    // The reload reaches the server a moment later.
    for (int i = 0; i < 100; ++i) {
        if (!CCentralServer::Connect(settings, "ida", "ida pw", error)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(error.find("has a certificate that has expired: it was valid until " + end + "."), std::string::npos)
        << error;
    EXPECT_NE(error.find("neither the account name nor the password"), std::string::npos) << error;
    for (const char* not_told : {"not signed", "may not be the clinic's server", "broke off"})
        EXPECT_EQ(error.find(not_told), std::string::npos) << error;
}
