// Certificates of a domain: an authority, a certificate for each station and
// one for the user, made with OpenSSL's library (EC P-256 keys, SHA-256).
// For mkdomain and the tests of the station service.
#pragma once

#include <string>
#include <vector>

struct KeyAndCertificate {
    std::string keyPem;
    std::string certificatePem;
};

// A self-signed authority certificate.
bool MakeAuthority(const std::string& commonName, KeyAndCertificate& authority, std::string& problem);
// A certificate signed by `authority` with the common name `commonName`; for a
// station (`dnsNames` its names, server use) or a user (no names, client use).
bool IssueCertificate(const KeyAndCertificate& authority, const std::string& commonName,
                      const std::vector<std::string>& dnsNames, KeyAndCertificate& issued, std::string& problem);

// Writes DIR/authority.pem and authority.key, NAME.pem and NAME.key for each
// station (its DNS name: the name in lower case) and for the user. Keys are
// readable by their owner alone.
bool WriteDomainCertificates(const std::string& dir, const std::vector<std::string>& stations,
                             const std::string& user, std::string& problem);
