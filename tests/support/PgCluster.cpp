/*
 * Builds a throwaway PostgreSQL cluster and gives tests the means to change it and to ask it
 * things. The constructor goes from finding the programs to initdb, start, the database and its
 * schema, and returns at the first step the later ones cannot do without; the destructor stops the
 * server before it removes the folder. Server programs go through run, which switches user when
 * the tests are root, while SQL goes through libpq. Administration uses the trusted socket in the
 * cluster's folder, and connectAs uses TCP with a password. Most failures are reported to the
 * running test on the spot, and callers also get a false, a null or an error text.
 */
#include "support/PgCluster.h"
#include "support/Programs.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace pvtest {
namespace {

// Gives an empty string when no folder holds both programs. The error_code forms keep a missing
// /usr/lib/postgresql from throwing.
std::string findBinaries() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec))
        if (fs::exists(it->path() / "bin" / "initdb") && fs::exists(it->path() / "bin" / "pg_ctl"))
            found.push_back(it->path() / "bin");
    if (found.empty()) return std::string();
    std::sort(found.begin(), found.end());
    return found.back().string();  // the newest version
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

PgCluster::PgCluster() {
    bin_ = findBinaries();
    if (bin_.empty()) {
        why_ = "PostgreSQL is not installed (no initdb and pg_ctl under /usr/lib/postgresql/*/bin): "
               "scripts/setup.sh installs it";
        return;
    }
    available_ = true;
    // PostgreSQL refuses to run as root, so root hands its programs to the postgres user.
    asPostgres_ = geteuid() == 0;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/pvpg-XXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no temporary folder for the cluster";
        return;
    }
    dir_ = pattern;
    chmod(dir_.c_str(), 0700);
    // The folder is root's with mode 0700 at this point, so postgres could not even enter it
    // without the change of owner.
    if (asPostgres_) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            ADD_FAILURE() << "running as root but there is no postgres user";
            return;
        }
        if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            ADD_FAILURE() << "cannot give the cluster folder to postgres";
            return;
        }
    }
    std::string out;
    // Trust on the socket lets superConnect in without a password, while TCP clients must prove
    // theirs with SCRAM. Skipping the sync saves time on data that need not outlive a crash.
    if (!run({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "postgres", "-E", "UTF8", "--locale=C",
              "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync"},
             &out)) {
        ADD_FAILURE() << "initdb failed:\n" << out;
        return;
    }
    port_ = freeLoopbackPort();
    if (!start()) return;
    // The connection goes to the built-in "postgres" database because "pravolin" does not exist
    // yet.
    PGconn* c = superConnect("postgres");
    PGresult* r = PQexec(c, "CREATE DATABASE pravolin ENCODING 'UTF8' TEMPLATE template0;");
    if (PQresultStatus(r) != PGRES_COMMAND_OK) ADD_FAILURE() << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    const std::string schema = readFile(std::string(PV_RESOURCE_DIR) + "/server/pravolin_server.sql");
    // Applied twice: the second time must change nothing and fail nowhere.
    for (int i = 0; i < 2; ++i) {
        // Without parameters superExec sends the whole text through PQexec, which takes many
        // statements at once. The transaction makes each pass apply wholly or not at all.
        const std::string e = superExec("BEGIN;" + schema + "COMMIT;");
        if (!e.empty()) ADD_FAILURE() << "the schema file failed: " << e;
    }
}

PgCluster::~PgCluster() {
    // An immediate stop skips the orderly shutdown, which is no loss as the data are deleted next.
    // A cluster already stopped by stop() is passed over.
    if (running_) run({bin_ + "/pg_ctl", "stop", "-D", dir_ + "/data", "-m", "immediate", "-w"});
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool PgCluster::run(const std::vector<std::string>& args, std::string* output) const {
    std::vector<std::string> full;
    // The "--" ends runuser's own options, so the flags of the program that follows reach that
    // program.
    if (asPostgres_) full = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    full.insert(full.end(), args.begin(), args.end());
    return runProgram(full, output, "/tmp");
}

// Uses the same data folder and port_ each time, so settings that point at the cluster still hold
// after a stop() and start().
bool PgCluster::start() {
    std::string out;
    // -k puts the socket into the cluster's own folder, where superConnect looks for it, and -h
    // keeps TCP to the loopback address.
    const std::string options = "-k " + dir_ + " -h 127.0.0.1 -p " + std::to_string(port_) + " -c fsync=off";
    if (!run({bin_ + "/pg_ctl", "start", "-w", "-t", "60", "-D", dir_ + "/data", "-l", dir_ + "/log", "-o", options},
             &out)) {
        ADD_FAILURE() << "pg_ctl start failed:\n" << out << readFile(dir_ + "/log");
        return false;
    }
    running_ = true;
    return true;
}

bool PgCluster::stop() {
    if (!running_) return true;
    std::string out;
    // A fast stop ends the open sessions instead of waiting for the clients to leave.
    const bool ok = run({bin_ + "/pg_ctl", "stop", "-D", dir_ + "/data", "-m", "fast", "-w"}, &out);
    if (!ok) ADD_FAILURE() << "pg_ctl stop failed:\n" << out;
    // After a failed stop the cluster still counts as running, so the destructor tries again.
    running_ = !ok;
    return ok;
}

// libpq takes a host that begins with a slash as a socket folder, so this connects through dir_.
// The result may be a failed connection, and the caller must PQfinish it in either case.
PGconn* PgCluster::superConnect(const std::string& db) const {
    const std::string port = std::to_string(port_);
    const char* keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
    const char* values[] = {dir_.c_str(), port.c_str(), db.c_str(), "postgres", "UTF8", nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// Opens a connection for this call alone, so SET values, temporary tables or an open transaction
// do not carry over to the next call.
std::string PgCluster::superExec(const std::string& sql, const std::vector<std::string>& params) {
    PGconn* c = superConnect("pravolin");
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
    } else {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        // PQexecParams accepts one statement only, so a text of several statements must come
        // without params. The null types leave it to the server to infer each parameter's type.
        PGresult* r = params.empty() ? PQexec(c, sql.c_str())
                                     : PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                    values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) error = PQerrorMessage(c);
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

// -Fc writes the custom archive format, which pg_restore needs; it cannot read a plain SQL dump.
bool PgCluster::backUp(const std::string& name) {
    std::string out;
    const bool ok = run({bin_ + "/pg_dump", "-h", dir_, "-p", std::to_string(port_), "-U", "postgres", "-d", "pravolin",
                         "-Fc", "-f", dir_ + "/" + name},
                        &out);
    if (!ok) ADD_FAILURE() << "pg_dump failed:\n" << out;
    return ok;
}

bool PgCluster::restore(const std::string& name) {
    // A database cannot be dropped by a session connected to it, hence "postgres" here.
    PGconn* c = superConnect("postgres");
    bool ok = true;
    // Sent one by one because neither statement may run inside a transaction, and PQexec runs a
    // text of several statements as one.
    for (const char* sql : {"DROP DATABASE pravolin WITH (FORCE);",
                            "CREATE DATABASE pravolin ENCODING 'UTF8' TEMPLATE template0;"}) {
        PGresult* r = PQexec(c, sql);
        // Only the first failure is reported; a failed DROP would make the CREATE fail as well.
        if (ok && PQresultStatus(r) != PGRES_COMMAND_OK) {
            ADD_FAILURE() << PQerrorMessage(c);
            ok = false;
        }
        PQclear(r);
    }
    PQfinish(c);
    std::string out;
    // By default pg_restore carries on after an error, which could leave a half-filled database.
    if (ok && !run({bin_ + "/pg_restore", "-h", dir_, "-p", std::to_string(port_), "-U", "postgres", "-d", "pravolin",
                    "--exit-on-error", dir_ + "/" + name},
                   &out)) {
        ADD_FAILURE() << "pg_restore failed:\n" << out;
        ok = false;
    }
    return ok;
}

bool PgCluster::enableTls(std::string& root, std::string& otherRoot) {
    const std::string tls = dir_ + "/tls";
    std::string out;
    auto openssl = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/openssl");
        if (run(args, &out)) return true;
        ADD_FAILURE() << "openssl failed:\n" << out;
        return false;
    };
    // Made through run so that the folder belongs to the user who then runs openssl and the
    // server.
    if (!run({"/bin/mkdir", "-p", tls}, &out)) return false;
    {
        std::ofstream ext(tls + "/ext.cnf");
        ext << "subjectAltName=DNS:localhost\n";
    }
    // Both authorities sign themselves, but only "ca" signs the server's certificate below. A
    // client that trusts "other" must therefore reject the server.
    for (const char* ca : {"ca", "other"})
        if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", tls + "/" + ca + ".key", "-out",
                      tls + "/" + ca + ".pem", "-days", "2", "-subj", std::string("/CN=Test authority ") + ca}))
            return false;
    // Makes a key and a signing request, then has "ca" sign it with the name from ext.cnf. The
    // server refuses a private key that others can read, hence the 600.
    if (!openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", tls + "/server.key", "-out", tls + "/server.csr",
                  "-subj", "/CN=localhost"}) ||
        !openssl({"x509", "-req", "-in", tls + "/server.csr", "-CA", tls + "/ca.pem", "-CAkey", tls + "/ca.key",
                  "-CAcreateserial", "-out", tls + "/server.pem", "-days", "2", "-extfile", tls + "/ext.cnf"}) ||
        !run({"/bin/chmod", "600", tls + "/server.key"}, &out))
        return false;
    // ALTER SYSTEM may not run inside a transaction, so each statement goes alone. The file names
    // are set before the reload, which makes the server read all three settings together without a
    // restart.
    for (const std::string& sql : {"ALTER SYSTEM SET ssl_cert_file = '" + tls + "/server.pem';",
                                   "ALTER SYSTEM SET ssl_key_file = '" + tls + "/server.key';",
                                   std::string("ALTER SYSTEM SET ssl = on;"), std::string("SELECT pg_reload_conf();")}) {
        PGconn* c = superConnect("postgres");
        PGresult* r = PQexec(c, sql.c_str());
        // ALTER SYSTEM ends as a command, while the SELECT returns a row.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) ADD_FAILURE() << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok) return false;
    }
    root = tls + "/ca.pem";
    otherRoot = tls + "/other.pem";
    // The reload reaches the server a moment later.
    const std::string port = std::to_string(port_);
    // Tries up to 200 times with 50 ms between, about 10 seconds of waiting. With sslmode
    // "require" libpq gives up with a message naming SSL as long as the server offers none.
    for (int i = 0; i < 200; ++i) {
        const char* keys[] = {"host", "port", "dbname", "user", "sslmode", nullptr};
        const char* values[] = {"127.0.0.1", port.c_str(), "pravolin", "nobody", "require", nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 0);
        // Refused for the user, but only once TLS was set up.
        const bool tlsUp = std::string(PQerrorMessage(c)).find("SSL") == std::string::npos;
        PQfinish(c);
        if (tlsUp) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the server did not take TLS up:\n" << readFile(dir_ + "/log");
    return false;
}

// The server uses the first line that matches a connection, so a new line must stand before the
// old ones to have effect. The old text is read before the file is truncated.
bool PgCluster::addHbaLine(const std::string& line) {
    const std::string path = dir_ + "/data/pg_hba.conf";
    const std::string rest = readFile(path);
    {
        std::ofstream hba(path, std::ios::trunc);
        hba << line << "\n" << rest;
        if (!hba) {
            ADD_FAILURE() << "cannot write " << path;
            return false;
        }
    }
    // The block above has closed the file by now, so the server reads the complete text.
    return superExec("SELECT pg_reload_conf();").empty();
}

// The verifier is computed on this side, so the password itself does not appear in the SQL. ALTER
// ROLE takes no parameters, so the name and the verifier are quoted by libpq's escape functions,
// which need the open connection.
bool PgCluster::setPassword(const std::string& role, const std::string& password) {
    PGconn* c = superConnect("pravolin");
    bool ok = false;
    if (char* verifier = PQencryptPasswordConn(c, password.c_str(), role.c_str(), "scram-sha-256")) {
        char* name = PQescapeIdentifier(c, role.c_str(), role.size());
        char* literal = PQescapeLiteral(c, verifier, std::strlen(verifier));
        const std::string sql = std::string("ALTER ROLE ") + name + " PASSWORD " + literal + ";";
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) ADD_FAILURE() << PQerrorMessage(c);
        PQclear(r);
        PQfreemem(name);
        PQfreemem(literal);
        PQfreemem(verifier);
    }
    PQfinish(c);
    return ok;
}

// The role must exist before its password can be set, so a refused add_listener ends here.
bool PgCluster::addListener(const std::string& account, const std::string& last, const std::string& first,
                            const std::string& password) {
    const std::string e = superExec("SELECT pravolin.add_listener($1, $2, $3);", {account, last, first});
    if (!e.empty()) {
        ADD_FAILURE() << e;
        return false;
    }
    return setPassword(account, password);
}

bool PgCluster::addTester(const std::string& tester, const std::string& password) {
    const std::string e = superExec("SELECT pravolin.add_tester($1);", {tester});
    if (!e.empty()) {
        ADD_FAILURE() << e;
        return false;
    }
    return setPassword(tester, password);
}

// A refusal only returns false and does not fail the test.
bool PgCluster::assign(const std::string& tester, const std::string& account) {
    return superExec("SELECT pravolin.assign_listener($1, $2);", {tester, account}).empty();
}

// On success the caller owns the connection and must PQfinish it; `error` is then left as it was.
// Going over TCP makes the server check the password, which the socket would not.
PGconn* PgCluster::connectAs(const std::string& user, const std::string& password, std::string& error) const {
    const std::string port = std::to_string(port_);
    const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", "connect_timeout", nullptr};
    const char* values[] = {"127.0.0.1", port.c_str(), "pravolin", user.c_str(), password.c_str(), "UTF8", "5",
                            nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
        PQfinish(c);
        return nullptr;
    }
    return c;
}

}  // namespace pvtest

namespace pvtest {

// Meant for statements that return rows: a command without rows also lands in the error branch. A
// NULL reads as an empty string.
std::vector<std::string> column(pg_conn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    std::vector<std::string> out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i) out.push_back(PQgetvalue(r, i, 0));
    else
        out.push_back(std::string("ERROR: ") + PQerrorMessage(c));
    PQclear(r);
    return out;
}

// Takes over `r`, so the caller must not use or clear it afterwards.
std::vector<std::string> firstColumnOf(pg_conn* c, pg_result* r) {
    std::vector<std::string> out;
    const ExecStatusType s = PQresultStatus(r);
    if (s == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i) out.push_back(PQgetvalue(r, i, 0));
    } else if (s != PGRES_COMMAND_OK) {
        out.push_back(std::string("ERROR: ") + PQerrorMessage(c));
    }
    PQclear(r);
    return out;
}

// The pointers refer to the strings in `params`, which outlive the call. Values go as text, and a
// NULL cannot be passed.
std::vector<std::string> query(pg_conn* c, const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return firstColumnOf(c, PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                         nullptr, nullptr, 0));
}

// No rows, or more than one, do not count as a refusal, and the prefix must stand at the very
// start.
bool refused(const std::vector<std::string>& rows) { return rows.size() == 1 && rows[0].rfind("ERROR: ", 0) == 0; }

}  // namespace pvtest
