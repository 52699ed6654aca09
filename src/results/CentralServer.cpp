#include "results/CentralServer.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/TextLines.h"
#include "results/PasswordHash.h"
#include "results/ResultsSqlite.h"
#include "results/ResultsStoreXml.h"
#include "results/StoredRecordColumns.h"

namespace {

using Params = std::vector<std::optional<std::string>>;  // UTF-8 text, nullopt for null

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        const ExecStatusType s = PQresultStatus(r_);
        return r_ && (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK);
    }
    int rows() const { return PQntuples(r_); }
    bool isNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::string raw(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    std::string text(int row, int col) const {
        return pv::latinFromUtf8(PQgetvalue(r_, row, col), PQgetlength(r_, row, col));
    }
    long long integer(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
    double real(int row, int col) const { return std::strtod(PQgetvalue(r_, row, col), nullptr); }
    std::string state() const {
        const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
        return s ? s : "";
    }
    std::string message() const {
        const char* m = r_ ? PQresultErrorField(r_, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return m ? m : "";
    }

private:
    PGresult* r_;
};

// One row of a result, read by column.
struct ResultRow {
    const Result& result;
    int row;
    bool isNull(int c) const { return result.isNull(row, c); }
    std::string raw(int c) const { return result.raw(row, c); }
    std::string text(int c) const { return result.text(row, c); }
    long long integer(int c) const { return result.integer(row, c); }
    double real(int c) const { return result.real(row, c); }
};

PGresult* run(PGconn* conn, const char* sql, const Params& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
}

std::string u8(const std::string& latin) { return pv::utf8FromLatin(latin); }
std::string num(long long v) { return pv::format("%lld", v); }
std::string real32(float v) { return pv::format("%.9g", static_cast<double>(std::isfinite(v) ? v : 0.0f)); }
std::optional<std::string> date(const ResultDate& d) {
    if (!d.valid || !std::isfinite(d.days)) return std::nullopt;
    return pv::format("%.17g", d.days);
}

}  // namespace

ServerSettings ServerSettings::FromMachineStore(const std::string& keyPath) {
    ServerSettings s;
    const pv::IniStore& ini = pv::machineStore();
    if (auto v = ini.value(keyPath, "ServerHost"); v && !v->empty()) s.host = *v;
    if (auto v = ini.value(keyPath, "ServerPort")) s.port = pv::toInt(*v);
    if (auto v = ini.value(keyPath, "ServerDatabase"); v && !v->empty()) s.database = *v;
    if (auto v = ini.value(keyPath, "ServerRequireTls")) s.requireTls = pv::toInt(*v) != 0;
    if (auto v = ini.value(keyPath, "ServerRootCertificate")) s.rootCertificate = *v;
    if (auto v = ini.value(keyPath, "ServerTimeout")) s.timeoutSeconds = std::max(1, pv::toInt(*v));
    return s;
}

std::string ServerSettings::Where() const { return pv::format("%s:%d/%s", host.c_str(), port, database.c_str()); }

std::string centralConnectProblem(const ServerSettings& settings, const std::string& serverMessage) {
    if (serverMessage.find("password authentication failed") != std::string::npos ||
        serverMessage.find("no password supplied") != std::string::npos)
        return "The account name or the password is not correct.";
    if (serverMessage.find("SSL was required") != std::string::npos ||
        serverMessage.find("does not support SSL") != std::string::npos)
        return "The central server " + settings.Where() +
               " offers no encrypted connection (TLS), and this computer is set to require one.\n"
               "Nothing was sent to the server.";
    return "The central server " + settings.Where() + " cannot be reached.\nPlease check the network connection "
           "or work in the Local PC mode.\n\n(" + pv::trim(serverMessage) + ")";
}

CCentralServer::~CCentralServer() {
    if (conn_) PQfinish(conn_);
}

std::unique_ptr<CCentralServer> CCentralServer::Connect(const ServerSettings& settings, const std::string& accountId,
                                                        const std::string& password, std::string& error) {
    const std::string port = num(settings.port);
    const std::string timeout = num(settings.timeoutSeconds);
    const std::string userTimeout = num(settings.timeoutSeconds * 1000LL);
    const std::string options = pv::format("-c statement_timeout=%d", settings.timeoutSeconds * 2000);
    const std::string user = u8(accountId);
    std::string pass = password;  // UTF-8 already
    std::vector<std::pair<const char*, std::string>> params = {
        {"host", settings.host},
        {"port", port},
        {"dbname", settings.database},
        {"user", user},
        {"password", pass},
        {"connect_timeout", timeout},
        {"tcp_user_timeout", userTimeout},
        {"keepalives", "1"},
        {"keepalives_idle", timeout},
        {"keepalives_interval", "1"},
        {"keepalives_count", "3"},
        {"client_encoding", "UTF8"},
        {"application_name", "Pravolin"},
        {"options", options},
        {"sslmode", settings.requireTls ? "verify-full" : "prefer"},
    };
    if (!settings.rootCertificate.empty()) params.push_back({"sslrootcert", settings.rootCertificate});
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k);
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<CCentralServer> server(new CCentralServer);
    server->conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    pv::wipe(pass);
    if (!server->conn_ || PQstatus(server->conn_) != CONNECTION_OK) {
        error = centralConnectProblem(settings, server->conn_ ? PQerrorMessage(server->conn_) : "out of memory");
        return nullptr;
    }
    server->accountId_ = accountId;
    server->settings_ = settings;
    return server;
}

std::string CCentralServer::failure(const std::string& what) const {
    const std::string detail = pv::trim(PQerrorMessage(conn_));
    if (PQstatus(conn_) != CONNECTION_OK)
        return "The connection to the central server " + settings_.Where() + " was lost while " + what + ".\n(" +
               detail + ")";
    return "The central server " + settings_.Where() + " refused " + what + ".\n(" + detail + ")";
}

bool CCentralServer::Usable(std::string& error) {
    if (PQstatus(conn_) == CONNECTION_OK) {
        // A server that went away is noticed only at the next request.
        Result r(run(conn_, "SELECT 1;", {}));
        if (r.ok()) return true;
    }
    PQreset(conn_);
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    error = centralConnectProblem(settings_, PQerrorMessage(conn_));
    return false;
}

bool CCentralServer::ReadAccount(std::string& lastName, std::string& firstName, std::string& error) {
    Result r(run(conn_, "SELECT lastname, firstname FROM pravolin.account WHERE accountid = current_user;", {}));
    if (!r.ok()) {
        if (r.state() == "42P01" || r.state() == "3F000" || r.state() == "42501") {
            error = "The central server " + settings_.Where() + " is not set up for Pravolin accounts.\n(" +
                    r.message() + ")";
        } else {
            error = failure("reading the account");
        }
        return false;
    }
    if (r.rows() != 1) {
        error = "This account is not a listener account of the central server.";
        return false;
    }
    lastName = r.text(0, 0);
    firstName = r.text(0, 1);
    return true;
}

bool CCentralServer::Sessions(std::vector<SessionInfo>& out, std::string& error) {
    Result r(run(conn_, "SELECT sessionid, name FROM pravolin.session WHERE accountid = current_user ORDER BY sessionid;",
                 {}));
    if (!r.ok()) {
        error = failure("listing the sessions");
        return false;
    }
    for (int i = 0; i < r.rows(); ++i) out.push_back(SessionInfo{static_cast<int32_t>(r.integer(i, 0)), r.text(i, 1)});
    return true;
}

bool CCentralServer::CreateSession(const std::string& name, int32_t& id, std::string& error) {
    error = accountTextProblem("session name", name);
    if (!error.empty()) return false;
    Result r(run(conn_, "INSERT INTO pravolin.session(name) VALUES($1) RETURNING sessionid;", {u8(name)}));
    if (!r.ok() || r.rows() != 1) {
        error = r.state() == "23505" ? "This account has a session of that name already." : failure("the new session");
        return false;
    }
    id = static_cast<int32_t>(r.integer(0, 0));
    return true;
}

bool CCentralServer::StoreTaskDefinition(const TaskDefinition& t, std::string& error) {
    Result r(run(conn_,
                 "INSERT INTO pravolin.task(taskid, testflag, title, category) VALUES($1, $2, $3, $4)"
                 " ON CONFLICT (taskid) DO NOTHING;",
                 {num(t.taskId), num(t.testFlag), u8(t.title), u8(t.category)}));
    if (r.ok()) return true;
    error = failure("the task definition");
    return false;
}

bool CCentralServer::StoreRecord(const StoredRecord& s, std::string& error) {
    const ResultRecord& x = s.record;
    if (s.kind == StoredRecord::Test) {
        Result r(run(conn_,
                     "INSERT INTO pravolin.test(uid, sessionid, taskid, matrix, type, correct, time, module, program,"
                     " snr, stdev, date, notes) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"
                     " ON CONFLICT (uid) DO NOTHING;",
                     {s.uid, num(x.SessionId), num(x.TaskId), u8(x.Matrix), num(x.TypeOrLevel), real32(x.Correct),
                      num(x.Time), num(x.Module), num(x.Program), real32(x.Snr), real32(x.Stdev), date(x.Date),
                      u8(x.Notes)}));
        if (r.ok()) return true;
    } else {
        Result r(run(conn_,
                     "INSERT INTO pravolin.training(uid, sessionid, taskid, level, correct, time, module, date)"
                     " VALUES($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (uid) DO NOTHING;",
                     {s.uid, num(x.SessionId), num(x.TaskId), num(x.TypeOrLevel), real32(x.Correct), num(x.Time),
                      num(x.Module), date(x.Date)}));
        if (r.ok()) return true;
    }
    error = failure("the results of the run");
    return false;
}

bool CCentralServer::ListRecords(std::vector<StoredRecord>& out, std::string& error) {
    // Each kind's records: key and account, then the kind's own columns.
    struct Listing {
        int kind;
        const char* sql;
        void (*read)(const ResultRow&, int, ResultRecord&);
    };
    const Listing listings[] = {
        {StoredRecord::Test,
         "SELECT uid, accountid, sessionid, taskid, matrix, type, correct, time, module, program, snr, stdev,"
         " date, notes FROM pravolin.test ORDER BY id;",
         &pv::readTestColumns<ResultRow>},
        {StoredRecord::Training,
         "SELECT uid, accountid, sessionid, taskid, level, correct, time, module, date FROM pravolin.training"
         " ORDER BY id;",
         &pv::readTrainingColumns<ResultRow>},
    };
    for (const Listing& l : listings) {
        Result r(run(conn_, l.sql, {}));
        if (!r.ok()) {
            error = failure("listing the results");
            return false;
        }
        for (int i = 0; i < r.rows(); ++i) {
            const ResultRow row{r, i};
            StoredRecord s;
            s.kind = l.kind;
            s.uid = row.raw(0);
            s.accountId = row.text(1);
            l.read(row, 2, s.record);
            out.push_back(std::move(s));
        }
    }
    return true;
}

bool CCentralServer::ListTaskDefinitions(std::vector<TaskDefinition>& out, std::string& error) {
    Result r(run(conn_, "SELECT taskid, testflag, title, category FROM pravolin.task ORDER BY taskid;", {}));
    if (!r.ok()) {
        error = failure("listing the task definitions");
        return false;
    }
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(TaskDefinition{static_cast<int32_t>(r.integer(i, 0)), static_cast<int16_t>(r.integer(i, 1)),
                                     r.text(i, 2), r.text(i, 3)});
    return true;
}

int CCentralServer::FetchRecordsXml(int kind, int32_t sessionId, int32_t taskId, std::string& xml) {
    using pv::XmlFieldType;
    const bool test = kind == StoredRecord::Test;
    const char* sql = test ? "SELECT id, sessionid, taskid, matrix, type, correct, time, module, program, snr, stdev,"
                             " date, notes FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id;"
                           : "SELECT id, sessionid, taskid, level, correct, time, module, date FROM pravolin.training"
                             " WHERE sessionid = $1 AND taskid = $2 ORDER BY id;";
    const std::vector<pv::XmlColumn>& columns = test ? pv::TestRecordColumns() : pv::TrainingRecordColumns();
    Result r(run(conn_, sql, {num(sessionId), num(taskId)}));
    if (!r.ok()) return 0;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < r.rows(); ++i) {
        std::vector<std::optional<std::string>> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int col = static_cast<int>(c);
            if (r.isNull(i, col)) continue;
            switch (columns[c].type) {
            case XmlFieldType::Int32:
            case XmlFieldType::Int16: row[c] = num(r.integer(i, col)); break;
            case XmlFieldType::Float:
                // A score that is no number stays one, for the readers of scores to pass over.
                if (columns[c].name == "CORRECT(%)" && !std::isfinite(r.real(i, col)))
                    row[c] = "nan";
                else
                    row[c] = real32(static_cast<float>(r.real(i, col)));
                break;
            case XmlFieldType::Date: row[c] = pv::format("%.17g", r.real(i, col)); break;
            case XmlFieldType::Text: row[c] = r.raw(i, col); break;  // UTF-8 as the list keeps it
            }
        }
        rows.push_back(std::move(row));
    }
    xml = pv::writeRecordsetXml(columns, rows);
    return 1;
}

int CCentralServer::FetchMatrixTexts(int32_t sessionId, int32_t code, std::vector<std::string>& texts) {
    Result r(run(conn_, "SELECT matrix FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id;",
                 {num(sessionId), num(code)}));
    if (!r.ok()) return 0;
    for (int i = 0; i < r.rows(); ++i) texts.push_back(r.raw(i, 0));
    return 1;
}

int CCentralServer::FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level) {
    Result r(run(conn_,
                 "SELECT correct FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id DESC LIMIT 1;",
                 {num(sessionId), num(evaluationCode)}));
    if (!r.ok() || r.rows() != 1) return 0;
    level = r.real(0, 0);
    return 1;
}
