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
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::string();
    return std::string(out);
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

void wipe(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace pv
