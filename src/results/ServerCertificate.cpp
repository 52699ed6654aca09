/*
 * Parses a server's DER chain into OpenSSL objects, verifies it against a root store and sorts the
 * outcome into a CertificateVerdict. It opens no connection: chain, roots and host all come in as
 * arguments. The verdict starts as Unknown, and the returns before the verification leave it so,
 * meaning that the check could not be made, not that a certificate failed it.
 */
#include "results/ServerCertificate.h"

#include <arpa/inet.h>
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

#include "platform/CNumbers.h"

namespace {

struct FreeX509 {
    void operator()(X509* x) const { X509_free(x); }
};
struct FreeStore {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct FreeContext {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
// Frees the certificates along with the stack, so one that was pushed must not be freed elsewhere.
struct FreeStack {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

// An ASN.1 time as "YYYY-MM-DD HH:MM:SS UTC".
std::string timeText(const ASN1_TIME* t) {
    std::tm tm{};
    // ASN1_TIME_to_tm takes a null time as the current time, so null is ruled out first.
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return std::string();
    return pv::format("%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

std::string subjectText(X509* x) {
    // Stays empty for a null certificate; a longer subject is cut to fit the buffer.
    char line[512] = "";
    if (x) X509_NAME_oneline(X509_get_subject_name(x), line, sizeof line);
    return line;
}

}  // namespace

// The buffer is sized for IPv6 and so holds an IPv4 address too. A bracketed form such as "[::1]"
// is not accepted.
bool isAddress(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), address) == 1 || ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

CertificateVerdict checkServerChain(const std::vector<std::string>& chain, const std::string& rootFile,
                                    const std::string& host) {
    CertificateVerdict verdict;
    if (chain.empty() || rootFile.empty()) return verdict;
    std::unique_ptr<STACK_OF(X509), FreeStack> others(sk_X509_new_null());
    std::unique_ptr<X509, FreeX509> own;
    for (const std::string& der : chain) {
        // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a copy.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
        if (!x) {
            // Errors left in the thread's queue could be mistaken for the failure of a later
            // OpenSSL call.
            ERR_clear_error();
            return verdict;
        }
        // The first certificate is the server's own. The others go to the stack, which then owns
        // them; if the push fails, x has no owner and is freed here.
        if (!own)
            own.reset(x);
        else if (!others || !sk_X509_push(others.get(), x))
            X509_free(x);
    }
    std::unique_ptr<X509_STORE, FreeStore> store(X509_STORE_new());
    if (!store) return verdict;
    const bool loaded = rootFile == "system" ? X509_STORE_set_default_paths(store.get()) == 1
                                             : X509_STORE_load_file(store.get(), rootFile.c_str()) == 1;
    ERR_clear_error();
    if (!loaded) return verdict;
    // Declared last and so destroyed first, while the store and certificates it points to still
    // exist.
    std::unique_ptr<X509_STORE_CTX, FreeContext> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), own.get(), others.get()) != 1) return verdict;
    if (!host.empty()) {
        X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
        // An address is matched against the certificate's IP entries, a name against its host
        // names.
        if (isAddress(host))
            X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        else
            X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    }
    const int ok = X509_verify_cert(context.get());
    const int error = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    if (ok == 1) {
        verdict.kind = CertificateVerdict::Kind::Verified;
        return verdict;
    }
    // Borrowed from the context, so its texts are copied into the verdict before returning.
    X509* atFault = X509_STORE_CTX_get_current_cert(context.get());
    if (!atFault) atFault = own.get();
    // X509_cmp compares contents, so a separate copy of the same certificate also counts as the
    // server's own.
    verdict.serverOwn = X509_cmp(atFault, own.get()) == 0;
    verdict.subject = subjectText(atFault);
    verdict.reason = X509_verify_cert_error_string(error);
    switch (error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        verdict.kind = CertificateVerdict::Kind::Expired;
        verdict.when = timeText(X509_get0_notAfter(atFault));
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        verdict.kind = CertificateVerdict::Kind::NotYetValid;
        verdict.when = timeText(X509_get0_notBefore(atFault));
        break;
    // In these cases no path to an accepted root was found, or a signature could not be confirmed.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED: verdict.kind = CertificateVerdict::Kind::NotSigned; break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: verdict.kind = CertificateVerdict::Kind::WrongHost; break;
    // Callers can tell these cases apart by `reason`, set above.
    default: verdict.kind = CertificateVerdict::Kind::Other; break;
    }
    return verdict;
}
