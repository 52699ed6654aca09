#pragma once
// Small helpers over SQLite shared by the results store and the local
// accounts: a prepared statement that finalises itself, with text bound as
// UTF-8 converted from the program's 8-bit text and read back the same way.
#include <cmath>
#include <sqlite3.h>
#include <string>

#include "platform/Text1252.h"

namespace pv {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~SqlStatement() { sqlite3_finalize(stmt_); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    int prepared() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, double v) {
        if (std::isnan(v)) sqlite3_bind_null(stmt_, i);
        else sqlite3_bind_double(stmt_, i, v);
    }
    // Program text (8-bit), stored as UTF-8.
    void bindText(int i, const std::string& latin) {
        const std::string s = utf8From1252(latin);
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // Bytes stored as they are (hashes, keys).
    void bindRaw(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(stmt_); }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    long long integer(int c) const { return sqlite3_column_int64(stmt_, c); }
    double real(int c) const { return sqlite3_column_double(stmt_, c); }
    bool isNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    std::string text(int c) const {
        return latinFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)));
    }
    std::string raw(int c) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

}  // namespace pv
