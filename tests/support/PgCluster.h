#pragma once
// A PostgreSQL cluster of the test's own: made in a temporary folder with
// initdb, started with pg_ctl on 127.0.0.1 at a free port (as the postgres
// user when the tests run as root), the database "pravolin" set up with the
// project's schema file, and stopped and removed afterwards. Listeners reach
// it over TCP with SCRAM passwords; the superuser over the folder's socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pvtest {

class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // False when the PostgreSQL programs are not installed (why() says so);
    // a cluster that cannot be made or started fails the test instead.
    bool available() const { return available_; }
    bool running() const { return running_; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    const std::string& socketDir() const { return dir_; }

    bool stop();
    bool start();

    // Runs SQL as the superuser in the database; "" or the error.
    std::string superExec(const std::string& sql, const std::vector<std::string>& params = {});
    // Accounts through the schema's own functions, the passwords set as
    // SCRAM verifiers made here.
    bool addListener(const std::string& account, const std::string& last, const std::string& first,
                     const std::string& password);
    bool addTester(const std::string& tester, const std::string& password);
    bool assign(const std::string& tester, const std::string& account);
    // Turns TLS on with a certificate for the name "localhost" (not for an
    // address, as a clinic's server has one for its name) signed by an
    // authority of the cluster's own (openssl makes them): that
    // authority's certificate in `root`, another authority's in `otherRoot`.
    bool enableTls(std::string& root, std::string& otherRoot);
    // A backup of the database "pravolin" (pg_dump) under `name` in the
    // cluster's folder, and the database put back from one as a clinic
    // restores a backup: dropped (its connections ended), made anew and
    // filled by pg_restore. The roles are the cluster's and stay.
    bool backUp(const std::string& name);
    bool restore(const std::string& name);
    // Puts a line first in pg_hba.conf and has the server read it again.
    bool addHbaLine(const std::string& line);
    // A connection over TCP as `user` (nullptr when refused; `error` says why).
    pg_conn* connectAs(const std::string& user, const std::string& password, std::string& error) const;

private:
    bool run(const std::vector<std::string>& args, std::string* output = nullptr) const;
    bool setPassword(const std::string& role, const std::string& password);
    pg_conn* superConnect(const std::string& db) const;

    bool available_ = false;
    bool running_ = false;
    std::string why_;
    std::string bin_;
    std::string dir_;   // holds data/, the socket and the log
    int port_ = 0;
    bool asPostgres_ = false;
};

// The first column of what `sql` selects on `c`, or one "ERROR: ..." row.
std::vector<std::string> column(pg_conn* c, const char* sql);

// The first column of every row of `r`, nothing for a command, or one
// "ERROR: ..." row with the connection's error text; `r` is cleared.
std::vector<std::string> firstColumnOf(pg_conn* c, pg_result* r);
// Runs one statement with `params` over `c`; its rows as firstColumnOf says.
std::vector<std::string> query(pg_conn* c, const std::string& sql, const std::vector<std::string>& params = {});
// Whether the rows are the one "ERROR: ..." row of a refusal.
bool refused(const std::vector<std::string>& rows);

// A suite whose tests share one cluster, made for the suite; each test is
// skipped where PostgreSQL is not installed.
class ClusterSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cluster = new PgCluster; }
    static void TearDownTestSuite() {
        delete cluster;
        cluster = nullptr;
    }
    void SetUp() override {
        if (!cluster->available()) GTEST_SKIP() << cluster->why();
        ASSERT_TRUE(cluster->running()) << "the test cluster did not start";
    }
public:
    // The suite's cluster (also for the helpers of its tests).
    inline static PgCluster* cluster = nullptr;
};

}  // namespace pvtest
