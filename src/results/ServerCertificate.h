#pragma once
// The central server's certificate checked by this program itself, as
// OpenSSL checks it in a verified handshake: the chain the server showed in
// a handshake that checked nothing, against the root certificate file that
// the verified handshake uses. It tells why a verified handshake failed
// (an expired certificate, one that no root certificate here signed) from a
// handshake that merely broke off (the certificate passes every check).
#include <string>
#include <vector>

struct CertificateVerdict {
    enum class Kind {
        Unknown,      // nothing to tell by (no chain, no root certificate that can be read)
        Verified,     // signed by the root certificate, valid now (and made for the host, when one was given)
        Expired,      // a certificate of the chain is past its end
        NotYetValid,  // a certificate of the chain is not valid yet
        NotSigned,    // no root certificate here signed the chain (or a signature does not hold)
        WrongHost,    // signed and valid, but not made for the host
        Other,        // refused for another reason (`reason`)
    };
    Kind kind = Kind::Unknown;
    bool serverOwn = true;  // the server's own certificate is at fault, not one that signed it
    std::string subject;    // of the certificate at fault, in OpenSSL's one-line form
    std::string when;       // its end (Expired) or its beginning (NotYetValid): "2026-12-18 20:04:31 UTC"
    std::string reason;     // OpenSSL's text of the verify result
};

// `chain`: the server's certificates as it sent them (DER, its own first).
// `rootFile`: a file of PEM certificates ("system": the system's roots).
// `host`: the name (or address) the certificate must be made for; "" checks no host.
CertificateVerdict checkServerChain(const std::vector<std::string>& chain, const std::string& rootFile,
                                    const std::string& host);

// A host written as an IPv4 or IPv6 address (checked as an address, not a name).
bool isAddress(const std::string& host);
