#pragma once
// Local account passwords are kept only as slow salted hashes (Argon2id
// through libsodium's password hashing); the clear text is never stored.
#include <string>

namespace pv {

// Initialises libsodium once; false when it cannot be used.
bool sodiumReady();
// The hash text of `password` (empty when hashing failed, e.g. no memory).
std::string hashPassword(const std::string& password);
// True when `password` matches the stored hash text. A hash whose cost
// (memory, passes, lanes) exceeds that of the program's own hashes is not
// worked out and matches nothing.
bool verifyPassword(const std::string& hash, const std::string& password);
// True when the hash text names a cost at most that of the program's own.
bool hashCostAllowed(const std::string& hash);
// Overwrites a password held in memory.
void wipe(std::string& secret);

}  // namespace pv
