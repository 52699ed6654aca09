/*
 * Makes and checks password hashes with libsodium's password hashing, at its interactive cost. A
 * stored text is verified only when libsodium is usable, the text fits libsodium's buffer and the
 * cost written in it is no higher than that of new hashes. Failures come back as an empty string
 * or false, so a caller cannot tell a wrong password from a refused hash.
 */
#include "results/PasswordHash.h"

#include <sodium.h>

namespace pv {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string hashPassword(const std::string& password) {
    if (!sodiumReady()) return std::string();
    char out[crypto_pwhash_STRBYTES];
    // These two limits are also the ceiling in hashCostAllowed; raising them here alone would make
    // verifyPassword refuse the new hashes.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::string();
    return std::string(out);
}

namespace {

// Reads the decimal number after `key` at `pos` (which moves past it).
bool costNumber(const std::string& s, std::size_t& pos, const char* key, unsigned long long& value) {
    const std::string k(key);
    if (s.compare(pos, k.size(), k) != 0) return false;
    pos += k.size();
    const std::size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Stopping past 2^40 keeps the value under about 1.1e13, so neither the next digit nor the
        // later multiplication by 1024 overflows 64 bits.
        if (value > (1ull << 40)) return false;  // far past any cost
        value = value * 10 + static_cast<unsigned>(s[pos] - '0');
        ++pos;
    }
    return pos > start;
}

}  // namespace

bool hashCostAllowed(const std::string& hash) {
    // "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$salt$hash" (also argon2i).
    std::size_t pos = 0;
    for (const char* prefix : {"$argon2id$", "$argon2i$"}) {
        const std::string p(prefix);
        if (hash.compare(0, p.size(), p) == 0) {
            pos = p.size();
            break;
        }
    }
    if (pos == 0) return false;
    unsigned long long version = 0, memoryKiB = 0, passes = 0, lanes = 0;
    if (hash.compare(pos, 2, "v=") == 0 && (!costNumber(hash, pos, "v=", version) || hash.compare(pos++, 1, "$") != 0))
        return false;
    if (!costNumber(hash, pos, "m=", memoryKiB) || !costNumber(hash, pos, ",t=", passes) ||
        !costNumber(hash, pos, ",p=", lanes))
        return false;
    // The text gives memory in KiB and the limit is in bytes: m=65536 is compared as 67108864.
    return memoryKiB * 1024 <= crypto_pwhash_MEMLIMIT_INTERACTIVE && passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE &&
           lanes == 1;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    // A stored hash asking for more work than the program's own hashes is
    // not worked out: a log-in could otherwise take gigabytes and seconds.
    if (!hashCostAllowed(hash)) return false;
    // copy() adds no terminator; the zero fill supplies it, as the size check above leaves at
    // least one byte over.
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

// The overwrite must come before clear(), which sets the size to zero; unlike a plain memset,
// sodium_memzero is not optimised away.
void wipe(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace pv
