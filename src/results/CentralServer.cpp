/*
 * Serves one signed-in account of the clinic's PostgreSQL server: it opens the link, turns
 * requests into SQL and turns answers into the program's records. ServerSettings::FromMachineStore
 * gathers the settings and what is wrong with them, Connect opens a CServerLink from them, and the
 * request methods send their statements over that link. Answers are held in a Result, whose
 * lasting malformed flag decides whether they are accepted. Failures are worded by
 * centralConnectProblem while connecting and by failure afterwards. Usable tests the link and
 * reopens it, and uses the live Attempts so that one action does not wait twice for a silent
 * server.
 */
#include "results/CentralServer.h"

#include <libpq-fe.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"
#include "results/AccountCodeCase.h"
#include "results/PasswordHash.h"
#include "results/ResultsSqlite.h"
#include "results/ResultsStoreXml.h"
#include "results/ServerCertificate.h"
#include "results/ServerLink.h"
#include "results/ServerOpening.h"
#include "results/StoredRecordColumns.h"

namespace {

using Params = std::vector<std::optional<std::string>>;  // UTF-8 text, nullopt for null

// A server's answer, read with every value checked: a value that is not
// there (a row or column the answer lacks), a NULL where the program's
// columns hold none, or a number that does not parse or is out of its range
// reads as 0 or "" and marks the answer malformed, to be refused as a whole.
class Result {
public:
    // Takes ownership of the PGresult, which the destructor clears (PQclear accepts null). Copying
    // is ruled out because two holders would clear it twice.
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        const ExecStatusType s = PQresultStatus(r_);
        return r_ && (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK);
    }
    // A good answer of `columns` columns; any other marks it malformed.
    bool shaped(int columns) const {
        // A failed answer gives false without being marked malformed, so a caller that words the
        // two cases differently tests ok() first.
        if (!ok()) return false;
        if (PQnfields(r_) != columns) bad_ = true;
        return !bad_;
    }
    bool malformed() const { return bad_; }
    int rows() const { return r_ ? PQntuples(r_) : 0; }
    // The one reader that accepts a NULL: it does not mark the answer, so columns that may be null
    // are asked here before a value is read. A row or column outside the answer counts as null and
    // does mark it.
    bool isNull(int row, int col) const { return !present(row, col) || PQgetisnull(r_, row, col) != 0; }
    std::string raw(int row, int col) const {
        // Takes the length from libpq and keeps the server's bytes as they are (UTF-8, as the
        // connection asks for); text() below converts through FieldText instead.
        if (!value(row, col)) return std::string();
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    std::string text(int row, int col) const {
        if (!value(row, col)) return std::string();
        return CServerLink::FieldText(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    long long integer(int row, int col, long long low = INT32_MIN, long long high = INT32_MAX) const {
        if (!value(row, col)) return 0;
        const char* v = PQgetvalue(r_, row, col);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so it is reset first. The whole
        // value has to be a number: "12x" stops at the x, and "40000" with a high bound of 32767
        // is out of range; both give 0 and mark the answer.
        errno = 0;
        const long long n = std::strtoll(v, &end, 10);
        if (end == v || *end != '\0' || errno == ERANGE || n < low || n > high) {
            bad_ = true;
            return 0;
        }
        return n;
    }
    // The server's form of a real: digits, exponent, NaN, Infinity.
    double real(int row, int col) const {
        if (!value(row, col)) return 0;
        const char* v = PQgetvalue(r_, row, col);
        char* end = nullptr;
        // No range test here: "NaN", "Infinity" and a number too large for a double (read as
        // infinity) are accepted, so a caller that needs a finite value has to test it.
        const double x = std::strtod(v, &end);
        if (end == v || *end != '\0') {
            bad_ = true;
            return 0;
        }
        return x;
    }
    std::string state() const {
        // An SQLSTATE is five characters long; with no result or no such field the state is empty
        // and matches none of the codes tested below.
        const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
        return s ? std::string(s, ::strnlen(s, 5)) : "";
    }
    std::string message() const {
        const char* m = r_ ? PQresultErrorField(r_, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return CServerLink::Text(m);
    }

private:
    bool present(int row, int col) const {
        if (r_ && row >= 0 && row < PQntuples(r_) && col >= 0 && col < PQnfields(r_)) return true;
        bad_ = true;
        return false;
    }
    // A value that is there and not NULL.
    bool value(int row, int col) const {
        if (!present(row, col)) return false;
        if (PQgetisnull(r_, row, col) == 0) return true;
        bad_ = true;
        return false;
    }

    PGresult* r_;
    // Mutable because the const readers set it. Nothing resets it, so a single bad value spoils
    // the answer however many good ones follow, and testing it once after a loop is enough.
    mutable bool bad_ = false;
};

// The ranges of the integer columns of a listing, by column.
struct IntegerRange {
    long long low, high;
};
constexpr IntegerRange Int16Range{INT16_MIN, INT16_MAX};
constexpr IntegerRange Int32Range{INT32_MIN, INT32_MAX};

// One row of a result, read by column, each integer within its column's range.
struct ResultRow {
    const Result& result;
    int row;
    const std::vector<IntegerRange>& ranges;  // by column; Int32Range past its end
    bool isNull(int c) const { return result.isNull(row, c); }
    std::string raw(int c) const { return result.raw(row, c); }
    std::string text(int c) const { return result.text(row, c); }
    long long integer(int c) const {
        // A column past the end of the list falls back to the 32-bit range, so a listing spells
        // out its ranges up to its last narrow column.
        const IntegerRange range = static_cast<std::size_t>(c) < ranges.size() ? ranges[static_cast<std::size_t>(c)]
                                                                              : Int32Range;
        return result.integer(row, c, range.low, range.high);
    }
    double real(int c) const { return result.real(row, c); }
};

PGresult* run(const std::unique_ptr<CServerLink>& link, const char* sql, const Params& params) {
    return link->Exec(sql, params);
}

// The longest idle time before keepalives that the system takes (TCP_KEEPIDLE).
constexpr long long MaxKeepAliveIdleSeconds = 32767;

// The Attempts: how many live, and the number of the outermost one.
int attemptsAlive = 0;
// Goes up when an outermost Attempt begins and stays the same for Attempts nested in it; Usable
// compares it with attemptSeen_ to recognise the first check of a new action.
unsigned long long attemptNumber = 0;

std::string u8(const std::string& latin) { return pv::utf8From1252(latin); }
std::string num(long long v) { return pv::format("%lld", v); }
// Nine significant digits bring a 32-bit float back exactly: 0.1f is sent as 0.100000001. NaN and
// infinities are sent as 0.
std::string real32(float v) { return pv::format("%.9g", static_cast<double>(std::isfinite(v) ? v : 0.0f)); }
std::optional<std::string> date(const ResultDate& d) {
    // An invalid or non-finite date is sent as SQL NULL; otherwise 17 digits keep the double
    // exact.
    if (!d.valid || !std::isfinite(d.days)) return std::nullopt;
    return pv::format("%.17g", d.days);
}

// A file this program can read.
bool readableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The root certificate file that verified TLS checks the server's
// certificate with: the file that ServerRootCertificate names, or else
// libpq's own (PGSSLROOTCERT, or ~/.postgresql/root.crt of this computer's
// user); `named` says which for a message. No file when there is none.
struct RootCertificate {
    std::string file;
    std::string named;
    bool inPravolinIni = false;  // named by ServerRootCertificate
};

// The sources are tried in order: the settings file, PGSSLROOTCERT, then the home folders. A file
// named by the first two is returned even if it cannot be read, so that rootCertificateProblem can
// say so; a default file counts only when readable.
RootCertificate rootCertificateOf(const ServerSettings& settings) {
    if (!settings.rootCertificate.empty())
        return {settings.rootCertificate,
                "the root certificate file \"" + settings.rootCertificate +
                    "\" that ServerRootCertificate in Pravolin.ini names",
                true};
    const std::string none = " (Pravolin.ini names no root certificate in ServerRootCertificate)";
    if (const char* env = std::getenv("PGSSLROOTCERT"); env && *env)
        return {env, "the root certificate file \"" + std::string(env) + "\" that PGSSLROOTCERT names" + none};
    // HOME comes before the home folder of the user database, which serves when HOME is unset or
    // has no such file.
    std::vector<std::string> homes;
    if (const char* home = std::getenv("HOME"); home && *home) homes.push_back(home);
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) homes.push_back(user->pw_dir);
    for (const std::string& home : homes)
        if (const std::string file = home + "/.postgresql/root.crt"; readableFile(file))
            return {file, "libpq's root certificate file \"" + file + "\" of this computer's user" + none};
    return {};
}

// How libpq reads a root certificate file: PEM certificates (and
// revocation lists). True when it holds at least one certificate.
bool holdsPemCertificate(const std::string& path) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return true;  // nothing to tell by
    bool found = false;
    // The loader counts revocation lists as well as certificates, so a count above 0 is not
    // enough: a file with one list and no certificate loads one object. The loop therefore looks
    // for an object of the certificate type.
    if (X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_file());
        lookup && X509_load_cert_crl_file(lookup, path.c_str(), X509_FILETYPE_PEM) > 0) {
        const STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
        for (int i = 0; !found && i < sk_X509_OBJECT_num(objects); ++i)
            found = X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509;
    }
    X509_STORE_free(store);
    // OpenSSL keeps its error queue per thread. Errors left by a failed load here could be taken
    // by a later TLS call for its own.
    ERR_clear_error();
    return found;
}

// A certificate in the binary DER form (as some systems export one).
bool isDerCertificate(const std::string& path) {
    std::string bytes;
    if (!pv::readRegularFile(path, pv::MaxParameterBytes, bytes) || bytes.empty()) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
    X509_free(certificate);
    ERR_clear_error();
    return certificate != nullptr;
}

// What is wrong with the root certificate that verified TLS checks the
// server's certificate with ("" when nothing is): there is none, its file
// cannot be read, or it holds no certificate that libpq reads.
std::string rootCertificateProblem(const ServerSettings& settings) {
    // From version 16 libpq takes the word "system" as the computer's own root store. An older
    // libpq takes it as a file name, and then the checks below apply to it like any other path.
    if (settings.rootCertificate == "system" && PQlibVersion() >= 160000) return "";  // the system's roots
    const RootCertificate root = rootCertificateOf(settings);
    const std::string none = "Pravolin.ini names no root certificate in ServerRootCertificate, and ";
    // The causes are tried from the plainest on: no file at all, a file that cannot be read, a
    // readable file without a PEM certificate. The DER test just picks the hint given with the
    // last one.
    if (root.file.empty()) return none + "this computer's user has none of libpq's own (~/.postgresql/root.crt)";
    if (!readableFile(root.file))
        return root.inPravolinIni
                   ? root.named + " cannot be read (it is not there, or is not a file this program may read)"
                   : none + "the file that PGSSLROOTCERT names (\"" + root.file + "\") cannot be read";
    if (holdsPemCertificate(root.file)) return "";
    return root.named + " holds no certificate that this computer can read" +
           (isDerCertificate(root.file)
                ? std::string(": it holds one in the binary DER form, and the file must be in the PEM form (text "
                              "that begins with \"-----BEGIN CERTIFICATE-----\")")
                : std::string(" (a root certificate file is text that begins with \"-----BEGIN CERTIFICATE-----\")"));
}

}  // namespace

namespace {

// A whole number from `lowest` to `highest` as written in Pravolin.ini
// (blanks around it allowed); otherwise what is wrong with it, naming the
// key and the value as written and what the key takes.
std::string numberProblem(const std::string& key, const std::string& written, long long lowest, long long highest,
                          const std::string& what, long long& number) {
    const std::string t = pv::trim(written);
    // Skips one sign, so "+5432" counts as a number and a lone "-" does not. For a port, "54 32"
    // is reported as not a number and "70000" as out of range; a run of digits too long for long
    // long sets errno and is out of range as well.
    const std::size_t first = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
    const bool isNumber = first < t.size() && t.find_first_not_of("0123456789", first) == std::string::npos;
    errno = 0;
    // Set even when a problem is returned, so callers may use `number` only after an empty result.
    number = isNumber ? std::strtoll(t.c_str(), nullptr, 10) : 0;
    if (isNumber && errno == 0 && number >= lowest && number <= highest) return "";
    return key + "=" + written + (isNumber ? " is out of range" : " is not a number") + " (" + key + " is " + what +
           pv::format(", a whole number from %lld to %lld).", lowest, highest);
}

}  // namespace

ServerSettings ServerSettings::FromMachineStore(const std::string& keyPath) {
    ServerSettings s;
    // The keys as Pravolin.ini says them now: the clinic may have added or
    // changed one while the program runs. A file that cannot be read now
    // leaves the values read before.
    pv::IniStore& ini = pv::machineStore();
    ini.refresh();
    // Blanks around a value are no part of it ("ServerHost = db.clinic").
    const auto value = [&](const char* key) -> std::optional<std::string> {
        if (auto v = ini.value(keyPath, key)) return pv::trim(*v);
        return std::nullopt;
    };
    if (auto v = value("ServerHost"); v && !v->empty()) s.host = *v;
    std::vector<std::string> problems;
    long long number = 0;
    // An empty value keeps the default, as for the other keys.
    if (auto v = ini.value(keyPath, "ServerPort"); v && !pv::trim(*v).empty()) {
        // Given the value untrimmed, so that the message quotes the line as it stands in the file.
        const std::string p = numberProblem("ServerPort", *v, 1, 65535, "the server's port", number);
        if (p.empty()) {
            s.port = static_cast<int>(number);
        } else {
            problems.push_back(p);
            // Where() shows this text in place of the default port, which would otherwise appear
            // as if it had been set.
            s.portAsWritten = *v;
        }
    }
    if (auto v = value("ServerDatabase"); v && !v->empty()) s.database = *v;
    // Verified TLS unless the folder says 0 (an empty or unreadable value keeps it).
    if (auto v = value("ServerRequireTls")) s.requireTls = v->empty() || v->find_first_not_of('0') != std::string::npos;
    if (auto v = value("ServerRootCertificate")) s.rootCertificate = *v;
    if (auto v = ini.value(keyPath, "ServerTimeout"); v && !pv::trim(*v).empty()) {
        const std::string p = numberProblem("ServerTimeout", *v, 1, MaxTimeoutSeconds,
                                            "the longest wait for the server in seconds", number);
        if (p.empty())
            s.timeoutSeconds = static_cast<int>(number);
        else
            problems.push_back(p);
    }
    if (!problems.empty()) {
        // Bad lines are collected rather than reported one at a time, so one correction can cover
        // them all. Connect refuses to start while this text is not empty.
        s.problem = "The program did not sign in: in the settings file " + ini.path() + ",\n";
        for (const std::string& p : problems) s.problem += p + "\n";
        s.problem += "Please correct the line in that file (or ask the clinic's administrator to) and sign in again.";
    }
    return s;
}

std::string ServerSettings::Where() const {
    if (!portAsWritten.empty()) return host + ":" + portAsWritten + "/" + database;
    return pv::format("%s:%d/%s", host.c_str(), port, database.c_str());
}

std::string centralConnectProblem(const ServerSettings& settings, const CServerLink::Refusal& refusal,
                                  const std::string& serverMessage) {
    // The tests run from the most specific cause to the plainest and the first match returns, so
    // their order carries meaning: a password form refused here, then TLS faults, then the
    // server's own codes, and "cannot be reached" when nothing else fits.
    const std::string where = settings.Where();
    const std::string ask = "\nPlease ask the clinic's administrator to check the server, or work in the Local PC mode.";
    // Refused here before the password went out: told as what the server asked for.
    if (refusal.refusedRequest != 0) {
        const std::string form = refusal.refusedRequest == 3   ? "in clear text"
                                 : refusal.refusedRequest == 5 ? "as an MD5 hash"
                                                               : pv::format("by a method (%d) other than SCRAM",
                                                                            refusal.refusedRequest);
        return "The central server " + where + " asked for the password " + form +
               ", a form that this program does not send to a server that has not proven to be the clinic's.\n"
               "The password was not sent." + ask;
    }
    if (refusal.scramIterations > 0)
        return pv::format("The central server %s asked for %lld rounds of password key derivation, more than this "
                          "program takes (at most %lld).\nThe password was not sent.",
                          where.c_str(), refusal.scramIterations, CServerOpening::MaxScramIterations) +
               ask;
    // Refused by this computer's own setting, told as the key of Pravolin.ini at fault.
    if (refusal.tlsFailed && settings.requireTls) {
        // Looked at before the server's certificate: without a usable root file on this computer a
        // verdict on the server would say nothing about the server.
        const std::string root = rootCertificateProblem(settings);
        if (!root.empty())
            return "This computer cannot check the central server " + where + ": " + root +
                   ".\nThe password was not sent. Please ask the clinic's administrator for the clinic's root "
                   "certificate, or work in the Local PC mode.";
        // What the server's certificates are, checked here: a handshake that broke
        // off on the way is no fault of theirs.
        CertificateVerdict verdict;
        if (refusal.notSigned || !refusal.serverChain.empty()) {
            // The word "system" is handed on as it stands, and otherwise the chain is checked
            // against the file that the messages name.
            const std::string file = settings.rootCertificate == "system" ? settings.rootCertificate
                                                                          : rootCertificateOf(settings).file;
            // First without a host name, then with it once the signatures hold, so a wrong name
            // does not hide a fault in the chain. The result only words the message: if libpq
            // raised no complaint about the signature and this check says Expired, the verdict is
            // reset below.
            verdict = checkServerChain(refusal.serverChain, file, "");
            if (verdict.kind == CertificateVerdict::Kind::Verified)
                verdict = checkServerChain(refusal.serverChain, file, settings.host);
        }
        using Kind = CertificateVerdict::Kind;
        // Where libpq's own handshakes found the certificate good, they are not gainsaid.
        if (!refusal.notSigned && verdict.kind != Kind::Verified &&
            (verdict.kind != Kind::WrongHost || !refusal.wrongHost))
            verdict = CertificateVerdict{};
        const std::string sent = "\nNothing of the account was sent to it (neither the account name nor the password).";
        if (verdict.kind == Kind::Expired || verdict.kind == Kind::NotYetValid) {
            // The fault can lie in a certificate further up the chain; then its subject is named,
            // since renewing the server's own would not help.
            const std::string which =
                verdict.serverOwn ? "has a certificate that"
                                  : "has a certificate signed by a certificate (" + verdict.subject + ") that";
            const std::string state = verdict.kind == Kind::Expired
                                          ? " has expired: it was valid until " + verdict.when
                                          : " is not valid yet: it is valid from " + verdict.when +
                                                " on (or this computer's clock is wrong)";
            return "The central server " + where + " " + which + state + "." + sent +
                   " Please ask the clinic's administrator to renew the server's certificate, or work in the Local "
                   "PC mode.\n\n(" + pv::trim(serverMessage) + ")";
        }
        if (verdict.kind == Kind::Other)
            return "The central server " + where + " has a certificate that this computer does not accept (" +
                   verdict.reason + ": " + verdict.subject + ")." + sent + ask + "\n\n(" +
                   pv::trim(serverMessage) + ")";
        if (verdict.kind == Kind::Verified)
            return "The central server " + where + " agreed to an encrypted connection (TLS), but the encryption "
                   "could not be set up: the connection broke off during the secure handshake. The server's "
                   "certificate is signed by " + rootCertificateOf(settings).named + " and made for \"" +
                   settings.host + "\", so this is no fault of the certificate's (a network that drops the "
                   "connection, or a server restarting)." + sent + " Please try again; when it keeps happening, ask "
                   "the clinic's administrator to check the network and the server, or work in the Local PC mode.\n\n(" +
                   pv::trim(serverMessage) + ")";
        // When the check here gave no verdict, libpq's own flags decide between a certificate not
        // signed by the root and one made for another host. If neither is set, the general TLS
        // message after this block is used.
        if (verdict.kind == Kind::NotSigned || (verdict.kind == Kind::Unknown && refusal.notSigned))
            return "The central server " + where + " has a certificate that is not signed by " +
                   rootCertificateOf(settings).named + ", so it may not be the clinic's server.\nNothing of the "
                   "account was sent to it (neither the account name nor the password). Please ask the clinic's "
                   "administrator to check the server and the root certificate, or work in the Local PC mode.\n\n(" +
                   pv::trim(serverMessage) + ")";
        if (verdict.kind == Kind::WrongHost || (verdict.kind == Kind::Unknown && refusal.wrongHost))
            return "The central server " + where + " has a certificate signed by the clinic's root certificate, but "
                   "not one made for \"" + settings.host + "\", the host that ServerHost in Pravolin.ini names" +
                   (isAddress(settings.host) ? " (an address: a certificate is mostly made for the server's name)"
                                             : "") +
                   ".\nThe password was not sent. Please write in ServerHost the server's name as its certificate "
                   "gives it, or ask the clinic's administrator.\n\n(" + pv::trim(serverMessage) + ")";
    }
    // Also the path for TLS that failed while it was not required: the block above is entered just
    // when the settings demand verified TLS.
    if (refusal.tlsFailed)
        return "The central server " + where + " agreed to an encrypted connection (TLS), but the encryption could "
               "not be set up.\nThe password was not sent; this program does not try again without encryption." +
               ask + "\n\n(" + pv::trim(serverMessage) + ")";
    if (refusal.unproven)
        return "The central server " + where + " has not proven to be the clinic's server: it asked for the password "
               "in a form that this program does not send, or broke off the log-in." + ask + "\n\n(" +
               pv::trim(serverMessage) + ")";
    // invalid_password: also an account that does not exist (the server does
    // not tell the two apart).
    if (refusal.sqlState == "28P01" || refusal.neededPassword) {
        if (settings.requireTls) return "The account name or the password is not correct.";
        // Said by a server this computer did not check: it may be another machine's answer.
        return "The central server " + where + " did not take the account name and the password, but this "
               "computer could not check that it is the clinic's server (Pravolin.ini says ServerRequireTls=0, " +
               (refusal.noTls ? "and the server offers no encrypted connection" : "so its certificate is not checked") +
               ").\nIf the account name and the password are right, another machine may have answered in its place: "
               "please ask the clinic's administrator to check the server before trying other passwords, or work "
               "in the Local PC mode.";
    }
    // too_many_connections: the server's own bound (or its database's), or the role's CONNECTION LIMIT.
    if (refusal.sqlState == "53300" && refusal.serverFull)
        return "The central server " + where + " has no free connection left: every connection that the server "
               "allows is taken (by all its users, not by this account alone).\nPlease try again later, or work in the Local PC mode. The clinic's administrator can raise the number of "
               "connections that the server allows.\n\n(" + pv::trim(serverMessage) + ")";
    // serverFull is what tells a full server from a role at its own limit; both arrive as 53300.
    if (refusal.sqlState == "53300")
        return "This account has as many connections open to the central server " + where +
               " as the server allows.\nPlease sign out of this account on the other computers where it is signed "
               "in (or close Pravolin there), then try again; the clinic's administrator can tell which computers "
               "hold its connections.\n\n(" + pv::trim(serverMessage) + ")";
    if (refusal.noTls && settings.requireTls)
        return "The central server " + where +
               " offers no encrypted connection (TLS), and this computer is set to require one.\n"
               "Nothing was sent to the server." + ask;
    return "The central server " + where + " cannot be reached.\nPlease check the network connection "
           "or work in the Local PC mode.\n\n(" + pv::trim(serverMessage) + ")";
}

CCentralServer::~CCentralServer() = default;

CCentralServer::Attempt::Attempt() {
    // The outermost Attempt finds the count at 0 and starts a new number; one made inside it
    // raises the count from 1 to 2 and keeps the number. The destructor takes the count back down,
    // and the next outermost one gets the next number.
    if (attemptsAlive++ == 0) ++attemptNumber;
}

CCentralServer::Attempt::~Attempt() { --attemptsAlive; }

bool CCentralServer::Waiting() const { return conn_->Waiting(); }
void CCentralServer::Close() { conn_->Close(); }
bool CCentralServer::Answered() const { return conn_->LastOutcome() == CServerLink::Outcome::Answered; }
pg_conn* CCentralServer::Connection() const { return conn_->Handle(); }

std::unique_ptr<CCentralServer> CCentralServer::Connect(const ServerSettings& settings, const std::string& accountId,
                                                        const std::string& password, std::string& error) {
    // Settings that Pravolin.ini spoils are refused before anything is sent.
    if (!settings.problem.empty()) {
        error = settings.problem;
        return nullptr;
    }
    const std::string port = num(settings.port);
    // The timeouts of the socket and of the server's statements follow the
    // server timeout within the ranges they take: libpq's and the server's
    // milliseconds are ints, the system's keepalive idle time is at most
    // 32767 seconds.
    const long long seconds = std::max(1, settings.timeoutSeconds);
    const std::string timeout = num(seconds);
    // With a timeout of 30 the socket gives up on unacknowledged data after 30000 ms, and the
    // statement limit below is 60000 ms: twice the wait, so a statement that the program no longer
    // waits for is still ended by the server. Both products are capped at INT_MAX, and the
    // multiplication is done in long long.
    const std::string userTimeout = num(std::min<long long>(seconds * 1000, INT_MAX));
    const std::string keepIdle = num(std::min<long long>(seconds, MaxKeepAliveIdleSeconds));
    const std::string options = "-c statement_timeout=" + num(std::min<long long>(seconds * 2000, INT_MAX));
    const std::string user = u8(accountId);
    std::string pass = password;  // UTF-8 already
    std::vector<std::pair<std::string, std::string>> params = {
        {"host", settings.host},
        {"port", port},
        {"dbname", settings.database},
        {"user", user},
        {"password", pass},
        {"connect_timeout", timeout},
        {"tcp_user_timeout", userTimeout},
        {"keepalives", "1"},
        {"keepalives_idle", keepIdle},
        {"keepalives_interval", "1"},
        {"keepalives_count", "3"},
        {"client_encoding", "UTF8"},
        {"application_name", "Pravolin"},
        {"options", options},
    };
    // Left out when empty, so that libpq falls back to PGSSLROOTCERT or its default file, the same
    // order that rootCertificateOf follows.
    if (!settings.rootCertificate.empty()) params.push_back({"sslrootcert", settings.rootCertificate});
    std::unique_ptr<CCentralServer> server(new CCentralServer);
    // The object is filled before the link opens because the failure texts below read its settings
    // and its link.
    server->conn_ = std::make_unique<CServerLink>(settings.timeoutSeconds);
    server->accountId_ = accountId;
    server->settings_ = settings;
    // Without the requirement TLS is still used when the server offers it, but the server's
    // certificate is not checked.
    const bool open = server->conn_->Open(
        params, settings.requireTls ? CServerLink::Guard::VerifiedTls : CServerLink::Guard::TlsWhenOffered);
    // Wiped whether or not the link opened: `pass` and the entry in `params` are separate copies.
    // The caller's string is const here and stays with the caller.
    pv::wipe(pass);
    for (auto& [key, value] : params)
        if (key == "password") pv::wipe(value);
    if (!open) {
        error = server->unanswered()
                    ? server->noAnswer()
                    : centralConnectProblem(settings, server->conn_->LastRefusal(), server->conn_->ErrorMessage());
        return nullptr;
    }
    return server;
}

bool CCentralServer::unanswered() const {
    // A wait that was stopped counts like a silent server, so callers leave both to noAnswer.
    return conn_->LastOutcome() == CServerLink::Outcome::NoAnswer ||
           conn_->LastOutcome() == CServerLink::Outcome::Stopped;
}

std::string CCentralServer::noAnswer() const {
    if (conn_->LastOutcome() == CServerLink::Outcome::Stopped)
        return "The wait for the central server " + settings_.Where() + " was given up.";
    // An answer over the size limit also ends as unanswered, so it is told apart before the
    // time-out text. The shift by 20 turns bytes into MB.
    if (conn_->Overran())
        return pv::format("The central server %s sent more than %lld MB in one answer, more than this program takes; "
                          "the answer was not used.\nPlease ask the clinic's administrator to check the server, or "
                          "work in the Local PC mode.",
                          settings_.Where().c_str(), CServerLink::MaxAnswerBytes >> 20);
    const int seconds = conn_->TimeoutSeconds();
    return pv::format("The central server %s did not answer within %d %s.\nPlease check the network connection "
                      "or work in the Local PC mode.",
                      settings_.Where().c_str(), seconds, seconds == 1 ? "second" : "seconds");
}

std::string CCentralServer::malformed(const std::string& what) const {
    return "The central server " + settings_.Where() + " sent " + what +
           " in a form that a Pravolin server does not send (missing columns, empty values or numbers that are not "
           "numbers).\nThe answer was not used. Please ask the clinic's administrator to check the server, or work "
           "in the Local PC mode.";
}

std::string CCentralServer::busy() const {
    return "The central server " + settings_.Where() + " is still busy with an earlier request.\nPlease try again "
           "when it has answered.";
}

// Reads the link's last outcome and error, so it has to be called before another request goes out.
// `what` must fit both "was lost while ..." and "refused ...", as "listing the sessions" does.
std::string CCentralServer::failure(const std::string& what) const {
    if (unanswered()) return noAnswer();
    if (conn_->LastOutcome() == CServerLink::Outcome::Busy) return busy();
    const std::string detail = conn_->ErrorMessage();
    // A broken connection is told from a statement that the server turned down; libpq reports a
    // null handle as not CONNECTION_OK.
    if (PQstatus(conn_->Handle()) != CONNECTION_OK)
        return "The connection to the central server " + settings_.Where() + " was lost while " + what + ".\n(" +
               detail + ")";
    return "The central server " + settings_.Where() + " refused " + what + ".\n(" + detail + ")";
}

bool CCentralServer::Usable(std::string& error) {
    // Comes first, so that neither the probe nor a reopening below cuts into an exchange still
    // under way.
    if (conn_->Waiting()) {
        error = busy();
        return false;
    }
    if (attemptsAlive > 0) {
        // The first check in an action notes how often the link has given up so far. Say the count
        // is 4: if a request then goes unanswered and the count becomes 5, the next check in the
        // same action returns at once instead of waiting out the timeout again. A new action notes
        // 5 and asks the server anew.
        if (attemptSeen_ != attemptNumber) {
            attemptSeen_ = attemptNumber;
            giveUpsBefore_ = conn_->GiveUps();
        } else if (conn_->GivenUp() && conn_->GiveUps() > giveUpsBefore_) {
            error = noAnswer();  // silent already in this action
            return false;
        }
    }
    if (conn_->Ready()) {
        // A server that went away is noticed only at the next request.
        Result r(run(conn_, "SELECT 1;", {}));
        if (r.ok()) return true;
        if (unanswered()) {
            // Reopening at once would wait as long again: a later action asks anew.
            error = noAnswer();
            return false;
        }
    }
    // Reached when the link is not ready, or when the probe failed for a reason other than
    // silence, such as a connection that the server closed.
    if (conn_->Reopen()) return true;
    if (unanswered()) {
        error = noAnswer();
    } else {
        error = centralConnectProblem(settings_, conn_->LastRefusal(), conn_->ErrorMessage());
    }
    return false;
}

bool CCentralServer::ReadAccount(std::string& lastName, std::string& firstName, std::string& error) {
    // The row is picked by current_user, the role that the server logged in, not by a name the
    // program sends. So exactly one row is expected, and none means a role that is no listener.
    Result r(run(conn_, "SELECT lastname, firstname FROM pravolin.account WHERE accountid = current_user;", {}));
    if (!r.ok()) {
        // Undefined table, missing schema and insufficient privilege: the database answers, but is
        // not prepared for this program. Other states go to failure.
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
    // The names are set before the malformed test, so the caller uses them only after true.
    if (r.shaped(2)) {
        lastName = r.text(0, 0);
        firstName = r.text(0, 1);
    }
    if (r.malformed()) {
        error = malformed("the account's names");
        return false;
    }
    if (!noCaseTwin(error)) return false;
    Result id(run(conn_, "SELECT serverid FROM pravolin.server;", {}));
    // Cleared first so that a value from an earlier call does not survive a failure. An empty
    // identity is a valid outcome: the table or its row may be absent. A present one must be a
    // single row of 1 to 200 bytes, or the sign-in is refused.
    identity_.clear();
    if (!id.ok()) {
        if (id.state() == "42P01") return true;  // set up by an earlier version: no identity yet
        error = failure("reading the server's identity");
        return false;
    }
    if (id.rows() == 0) return true;
    if (id.rows() == 1 && id.shaped(1)) identity_ = id.raw(0, 0);
    if (id.malformed() || id.rows() != 1 || identity_.empty() || identity_.size() > 200) {
        identity_.clear();
        error = malformed("the server's identity");
        return false;
    }
    return true;
}

// The query folds both codes with the same letter table before comparing them, so "Anna" finds
// "ANNA". It leaves out the account itself and stops after 5 names, which bounds the message.
bool CCentralServer::noCaseTwin(std::string& error) {
    // Every role is listed to every connection; the listeners' roles whose
    // codes have the key of this one's are its twins.
    Result r(run(conn_,
                 "SELECT r.rolname FROM pg_catalog.pg_roles r WHERE r.rolname <> current_user AND r.rolcanlogin"
                 " AND pg_catalog.translate(r.rolname::text, $1, $2) = pg_catalog.translate(current_user::text, $1, $2)"
                 " AND pg_catalog.pg_has_role(r.oid, 'pravolin_listener', 'MEMBER') ORDER BY 1 LIMIT 5;",
                 {u8(pv::accountCodeCapitals()), u8(pv::accountCodeSmallLetters())}));
    if (!r.ok()) {
        error = failure("reading the account");
        return false;
    }
    // No row is the good case: the query returns the twins, not this account.
    if (r.rows() == 0) return true;
    std::string twins;
    if (r.shaped(1))
        for (int i = 0; i < r.rows(); ++i) twins += (i == 0 ? "" : ", ") + r.text(i, 0);
    if (r.malformed()) {
        error = malformed("the account names");
        return false;
    }
    error = "The central server " + settings_.Where() + " holds the listener account" + (r.rows() > 1 ? "s " : " ") +
            twins + " beside " + accountId_ + (r.rows() > 1 ? ", codes that differ" : ", a code that differs") +
            " only in case. This program keeps a listener's saved training states and report "
            "files under the code whatever its case, so neither of these accounts can sign in while the other is "
            "there: their training and results would be mixed.\nPlease ask the clinic's administrator to keep only "
            "one of them: to remove the log-in of the other (DROP ROLE; its results stay on the server) and to make "
            "that listener a new account with a code of its own (scripts/server-account.sh listener).";
    return false;
}

// A session id of the server is used only below the ids of the Local PC
// mode's sessions, so that the two never meet in the local database.
bool CCentralServer::centralSessionId(long long raw, const std::string& name, int32_t& id, std::string& error) const {
    // 0, negative numbers and anything from FirstLocalSessionId up are refused, and `id` is set on
    // success alone.
    if (raw >= 1 && raw < FirstLocalSessionId) {
        id = static_cast<int32_t>(raw);
        return true;
    }
    error = pv::format("The central server %s gave the session \"%s\" the number %lld, which this program cannot keep "
                       "apart from the sessions of the Local PC mode.\nPlease ask the clinic's administrator to set up "
                       "the server again with scripts/server-setup.sh.",
                       settings_.Where().c_str(), name.c_str(), raw);
    return false;
}

// A link given up or lost (an earlier exchange of the log-in window got no
// answer) is opened anew first.
bool CCentralServer::reachable(std::string& error) { return conn_->Ready() || Usable(error); }

bool CCentralServer::Sessions(std::vector<SessionInfo>& out, std::string& error) {
    if (!reachable(error)) return false;
    // Asks for one row more than allowed: exactly MaxSessions rows are a full list, while
    // MaxSessions + 1 show that there are more, without fetching them all.
    const std::string sql = pv::format("SELECT sessionid, name FROM pravolin.session WHERE accountid = current_user "
                                       "ORDER BY sessionid LIMIT %d;",
                                       MaxSessions + 1);
    Result r(run(conn_, sql.c_str(), {}));
    if (!r.ok()) {
        error = failure("listing the sessions");
        return false;
    }
    if (!r.shaped(2)) {
        error = malformed("the list of sessions");
        return false;
    }
    if (r.rows() > MaxSessions) {
        error = pv::format("The central server %s listed more than %d sessions for this account, more than it gives "
                           "one account.\nThe list was not used. Please ask the clinic's administrator to check the "
                           "server, or work in the Local PC mode.",
                           settings_.Where().c_str(), MaxSessions);
        return false;
    }
    return sessionsIn(r, "the list of sessions", out, error);
}

// The sessions in the rows (number, name) of `r`, appended to `out` only
// when every row is good; `what` names the answer in the message.
template <class Answer>
bool CCentralServer::sessionsIn(const Answer& r, const std::string& what, std::vector<SessionInfo>& out,
                                std::string& error) const {
    // The method is a template because the class declaration cannot name Result, which is local to
    // this file. Gathering the rows here first leaves `out` as it was when one halfway is bad.
    std::vector<SessionInfo> sessions;
    sessions.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        SessionInfo s{0, r.text(i, 1)};
        // Read in the full long long range so that a number outside the program's ids reaches
        // centralSessionId, whose message names it, instead of passing for a malformed answer.
        const long long raw = r.integer(i, 0, LLONG_MIN, LLONG_MAX);
        if (r.malformed()) {
            error = malformed(what);
            return false;
        }
        if (!centralSessionId(raw, s.name, s.id, error)) return false;
        sessions.push_back(std::move(s));
    }
    out.insert(out.end(), sessions.begin(), sessions.end());
    return true;
}

bool CCentralServer::CreateSession(const std::string& name, int32_t& id, std::string& error) {
    error = accountTextProblem("session name", name);
    if (!error.empty()) return false;
    if (!reachable(error)) return false;
    Result r(run(conn_, "INSERT INTO pravolin.session(name) VALUES($1) RETURNING sessionid;", {u8(name)}));
    if (!r.ok() || r.rows() != 1) {
        // 23505 is a unique violation, here a session name that the account has already; a success
        // without exactly one returned row is treated as a failure as well.
        error = r.state() == "23505" ? "This account has a session of that name already." : failure("the new session");
        return false;
    }
    const long long raw = r.shaped(1) ? r.integer(0, 0, LLONG_MIN, LLONG_MAX) : 0;
    if (r.malformed()) {
        error = malformed("the new session");
        return false;
    }
    return centralSessionId(raw, name, id, error);
}

bool CCentralServer::CreateSessions(const std::vector<std::string>& names, std::vector<SessionInfo>& made,
                                    std::string& error) {
    // The names as one array of text: each quoted, its quotes and backslashes escaped.
    std::string list = "{";
    for (const std::string& name : names) {
        // Names are checked before anything is sent, so one bad name means that none is created.
        error = accountTextProblem("session name", name);
        if (!error.empty()) return false;
        // More than one character means that a name already follows the opening brace. The names a
        // and b"c give {"a","b\"c"}: within quotes commas, braces and blanks are plain text, and
        // just the quote and the backslash need escaping.
        if (list.size() > 1) list += ',';
        list += '"';
        for (const char c : u8(name)) {
            if (c == '"' || c == '\\') list += '\\';
            list += c;
        }
        list += '"';
    }
    list += '}';
    if (!reachable(error)) return false;
    // One statement makes the new sessions together. A name that exists already is passed over and
    // returns no row, so `made` gains just the sessions created now and may gain none.
    Result r(run(conn_,
                 "INSERT INTO pravolin.session(name) SELECT n FROM pg_catalog.unnest($1::text[]) AS n"
                 " ON CONFLICT (accountid, name) DO NOTHING RETURNING sessionid, name;",
                 {list}));
    if (!r.ok()) {
        error = failure("the new sessions");
        return false;
    }
    if (!r.shaped(2)) {
        error = malformed("the new sessions");
        return false;
    }
    return sessionsIn(r, "the new sessions", made, error);
}

bool CCentralServer::StoreRecord(const StoredRecord& s, std::string& error) {
    const ResultRecord& x = s.record;
    const bool test = s.kind == StoredRecord::Test;
    // A key this account holds already adds nothing: the server has the record.
    // Only that key reads as "there already"; any other key that conflicts is
    // another's row, told below. A server set up by an earlier version has no
    // such key of the account's own: there any conflict adds nothing.
    for (const char* conflict : {" ON CONFLICT (accountid, uid) DO NOTHING", " ON CONFLICT DO NOTHING"}) {
        const std::string sql =
            std::string(test ? "INSERT INTO pravolin.test(uid, sessionid, taskid, matrix, type, correct, time, module,"
                               " program, snr, stdev, date, notes) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10,"
                               " $11, $12, $13)"
                             : "INSERT INTO pravolin.training(uid, sessionid, taskid, level, correct, time, module,"
                               " date) VALUES($1, $2, $3, $4, $5, $6, $7, $8)") +
            conflict + " RETURNING id;";
        // The values follow the $ numbers: 13 for a test and 8 for a training, in the order of the
        // column lists above.
        Result r(test ? run(conn_, sql.c_str(),
                            {s.uid, num(x.SessionId), num(x.TaskId), u8(x.Matrix), num(x.TypeOrLevel),
                             real32(x.Correct), num(x.Time), num(x.Module), num(x.Program), real32(x.Snr),
                             real32(x.Stdev), date(x.Date), u8(x.Notes)})
                      : run(conn_, sql.c_str(),
                            {s.uid, num(x.SessionId), num(x.TaskId), num(x.TypeOrLevel), real32(x.Correct),
                             num(x.Time), num(x.Module), date(x.Date)}));
        // 42P10 is raised when ON CONFLICT names columns without a matching unique key. Nothing
        // was inserted, so the loop goes round again with the clause that names no columns.
        if (!r.ok() && r.state() == "42P10") continue;  // no key (accountid, uid) on this server
        // A unique violation is not an error yet: it falls through to the look-up below, which
        // finds out whose record holds the key.
        if (!r.ok() && r.state() != "23505") {
            error = failure("the results of the run");
            return false;
        }
        // RETURNING gives a row just when the insert took place. No row means a conflict, so the
        // look-up decides.
        if (r.ok() && r.rows() == 1) return true;
        break;
    }
    // Nothing was added: stored only when the key is this account's own.
    Result held(run(conn_,
                    test ? "SELECT 1 FROM pravolin.test WHERE accountid = current_user AND uid = $1;"
                         : "SELECT 1 FROM pravolin.training WHERE accountid = current_user AND uid = $1;",
                    {s.uid}));
    if (!held.ok()) {
        error = failure("the results of the run");
        return false;
    }
    // The key is already held by this account, so sending a record a second time, say after an
    // answer was lost, ends in success without a duplicate.
    if (held.rows() == 1) return true;
    error = "The central server " + settings_.Where() +
            " did not keep the results of the run: another account holds a record under the same key.\n"
            "Please ask the clinic's administrator to set up the server again with scripts/server-setup.sh.";
    return false;
}

bool CCentralServer::ListRecords(std::vector<StoredRecord>& out, std::string& error) {
    // Each kind's records: key and account, then the kind's own columns.
    struct Listing {
        int kind;
        const char* sql;
        int columns;
        std::vector<IntegerRange> ranges;
        void (*read)(const ResultRow&, int, ResultRecord&);
    };
    // The ranges follow the result columns from the first on; I32 also fills the places of texts
    // and reals. For a test, columns 5 and 7 to 9 (type, time, module, program) are 16-bit, so an
    // integer read of 40000 from the time column marks the answer malformed.
    const IntegerRange I16 = Int16Range, I32 = Int32Range;
    const Listing listings[] = {
        {StoredRecord::Test,
         "SELECT uid, accountid, sessionid, taskid, matrix, type, correct, time, module, program, snr, stdev,"
         " date, notes FROM pravolin.test ORDER BY id;",
         14, {I32, I32, I32, I32, I32, I16, I32, I16, I16, I16}, &pv::readTestColumns<ResultRow>},
        {StoredRecord::Training,
         "SELECT uid, accountid, sessionid, taskid, level, correct, time, module, date FROM pravolin.training"
         " ORDER BY id;",
         9, {I32, I32, I32, I32, I16, I32, I16, I16}, &pv::readTrainingColumns<ResultRow>},
    };
    for (const Listing& l : listings) {
        Result r(run(conn_, l.sql, {}));
        if (!r.ok()) {
            error = failure("listing the results");
            return false;
        }
        if (!r.shaped(l.columns)) {
            error = malformed("the list of results");
            return false;
        }
        for (int i = 0; i < r.rows(); ++i) {
            const ResultRow row{r, i, l.ranges};
            StoredRecord s;
            s.kind = l.kind;
            s.uid = row.raw(0);
            // The query sets no account condition, so each record carries the owner that its row
            // names.
            s.accountId = row.text(1);
            // Reading starts at column 2, after the key and the account; the columns from there on
            // are the kind's own.
            l.read(row, 2, s.record);
            if (r.malformed()) {
                error = malformed("the list of results");
                return false;
            }
            // Rows are added as they are read, so after a false result `out` may hold the ones
            // before the failure.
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
    if (!r.shaped(4)) {
        error = malformed("the list of task definitions");
        return false;
    }
    std::vector<TaskDefinition> tasks;
    for (int i = 0; i < r.rows(); ++i)
        tasks.push_back(TaskDefinition{static_cast<int32_t>(r.integer(i, 0)),
                                       static_cast<int16_t>(r.integer(i, 1, INT16_MIN, INT16_MAX)), r.text(i, 2),
                                       r.text(i, 3)});
    if (r.malformed()) {
        error = malformed("the list of task definitions");
        return false;
    }
    out.insert(out.end(), tasks.begin(), tasks.end());
    return true;
}

int CCentralServer::FetchRecordsXml(int kind, int32_t sessionId, int32_t taskId, std::string& xml) {
    using pv::XmlFieldType;
    const bool test = kind == StoredRecord::Test;
    const char* sql = test ? "SELECT id, sessionid, taskid, matrix, type, correct, time, module, program, snr, stdev,"
                             " date, notes FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id;"
                           : "SELECT id, sessionid, taskid, level, correct, time, module, date FROM pravolin.training"
                             " WHERE sessionid = $1 AND taskid = $2 ORDER BY id;";
    // Column c of the query is written under entry c of this list, so the SELECT and the list must
    // keep the same order. The shape test below catches a different count but not a swapped pair.
    const std::vector<pv::XmlColumn>& columns = test ? pv::TestRecordColumns() : pv::TrainingRecordColumns();
    Result r(run(conn_, sql, {num(sessionId), num(taskId)}));
    // Failure is told by 0 alone, without a message, and `xml` is left untouched; a query without
    // rows is still a success.
    if (!r.shaped(static_cast<int>(columns.size()))) return 0;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < r.rows(); ++i) {
        std::vector<std::optional<std::string>> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int col = static_cast<int>(c);
            // A NULL stays without a value in the row, and unlike a read it does not spoil the
            // answer.
            if (r.isNull(i, col)) continue;
            switch (columns[c].type) {
            case XmlFieldType::Int32: row[c] = num(r.integer(i, col)); break;
            case XmlFieldType::Int16: row[c] = num(r.integer(i, col, INT16_MIN, INT16_MAX)); break;
            // The "nan" is kept for the score alone, an infinite score included; in the other
            // float columns real32 turns a NaN or infinity into 0.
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
    if (r.malformed()) return 0;
    xml = pv::writeRecordsetXml(columns, rows);
    return 1;
}

int CCentralServer::FetchMatrixTexts(int32_t sessionId, int32_t code, std::vector<std::string>& texts) {
    // Texts come oldest first, by id, and are appended to what `texts` holds. A NULL matrix makes
    // raw mark the answer, so the call then gives 0 and adds nothing.
    Result r(run(conn_, "SELECT matrix FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id;",
                 {num(sessionId), num(code)}));
    if (!r.shaped(1)) return 0;
    std::vector<std::string> read;
    for (int i = 0; i < r.rows(); ++i) read.push_back(r.raw(i, 0));
    if (r.malformed()) return 0;
    texts.insert(texts.end(), read.begin(), read.end());
    return 1;
}

int CCentralServer::FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level) {
    Result r(run(conn_,
                 "SELECT correct FROM pravolin.test WHERE sessionid = $1 AND taskid = $2 ORDER BY id DESC LIMIT 1;",
                 {num(sessionId), num(evaluationCode)}));
    // Descending id with LIMIT 1 picks the newest test. No test at all gives 0 and leaves `level`
    // alone, and a stored NaN is passed on, as real accepts it.
    if (!r.shaped(1) || r.rows() != 1) return 0;
    const double read = r.real(0, 0);
    if (r.malformed()) return 0;
    level = read;
    return 1;
}
