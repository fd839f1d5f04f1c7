/*
 * Creates a certificate authority and lets it sign one certificate per station and one for a user,
 * each stored with its key as PEM files in one directory. WriteDomainCertificates leads the run:
 * it makes the authority, writes it, then issues and writes pair after pair. Between these steps a
 * pair exists as PEM text, from which IssueCertificate reads the authority again for each
 * signature. The first failure ends the run with its reason in the problem string, and files
 * written up to then stay.
 */
#include "tools/mkdomain/certificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/base/asciitext.h"

namespace {

// Takes the library's free function as a template argument, so the pointers need no stored deleter
// and release their object on each early return.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// 1825 days or 157,680,000 seconds, leap days not counted.
constexpr long kValidSeconds = 5L * 365 * 24 * 3600;

// Returns false so that callers can report and leave in one statement. The library queues its
// errors, and the earliest one still queued is the one added to the text.
bool Fail(std::string& problem, const std::string& what) {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    problem = what + ": " + text;
    return false;
}

// The data pointer leads into the BIO's own buffer, so the text is copied out before the BIO is
// freed.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

bool ToPem(EVP_PKEY* key, X509* certificate, KeyAndCertificate& out, std::string& problem) {
    Bio keyBio(BIO_new(BIO_s_mem())), certificateBio(BIO_new(BIO_s_mem()));
    if (!keyBio || !certificateBio) return Fail(problem, "out of memory");
    // With no cipher given the key is written without a passphrase, so ReadKey can load it without
    // asking for one.
    if (PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(certificateBio.get(), certificate) != 1)
        return Fail(problem, "cannot write PEM");
    out.keyPem = BioText(keyBio.get());
    out.certificatePem = BioText(certificateBio.get());
    return true;
}

bool AddExtension(X509* certificate, X509* issuer, int id, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context tells the parser whose keys to use: "hash" is computed from the certificate's
    // own key, "keyid" is copied from the issuer's key identifier. The issuer must therefore carry
    // that identifier already.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
    if (!extension) return false;
    // The certificate takes a copy, appended at the end by -1, so the extension is freed here
    // whether or not adding it worked.
    bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A new certificate for `key` named `commonName`, not yet signed.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName) {
    Certificate certificate(X509_new());
    if (!certificate) return nullptr;
    // 127 random bits remain after the top one is cleared, enough to tell certificates apart
    // without keeping a counter.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
    serial[0] &= 0x7F;  // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Versions count from 0, so 2 stands for version 3, the one that may carry extensions.
    ok = ok && X509_set_version(certificate.get(), 2) == 1;
    // Begins an hour in the past, so a machine whose clock is slightly behind does not find the
    // certificate not yet valid.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
    ok = ok && X509_set_pubkey(certificate.get(), key) == 1;
    X509_NAME* name = X509_get_subject_name(certificate.get());
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>("Corvid domain"), -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1;
    return ok ? std::move(certificate) : nullptr;
}

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

Key ReadKey(const std::string& pem) {
    // The BIO reads straight from the string without copying it, so the string has to outlive it.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Certificate ReadCertificate(const std::string& pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool WriteFile(const std::string& path, const std::string& text, mode_t mode, std::string& problem) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // The mode given to open is narrowed by the umask and has no effect on an existing file.
    // Setting it again on the open file gives the exact mode before the first byte is written.
    if (fd < 0 || fchmod(fd, mode) != 0) {
        if (fd >= 0) close(fd);
        problem = path + ": cannot be written";
        return false;
    }
    // A short write counts as a failure, it is not continued.
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first so that it runs even after a failed write. Its own error counts too,
    // since it can report data that did not reach the file.
    written = close(fd) == 0 && written;
    if (!written) problem = path + ": cannot be written";
    return written;
}

bool WritePair(const std::string& dir, const std::string& name, const KeyAndCertificate& pair, std::string& problem) {
    return WriteFile(dir + "/" + name + ".key", pair.keyPem, 0600, problem) &&
           WriteFile(dir + "/" + name + ".pem", pair.certificatePem, 0644, problem);
}

}  // namespace

bool MakeAuthority(const std::string& commonName, KeyAndCertificate& authority, std::string& problem) {
    Key key = NewKey();
    if (!key) return Fail(problem, "cannot make a key");
    Certificate certificate = NewCertificate(key.get(), commonName);
    if (!certificate) return Fail(problem, "cannot make a certificate");
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    // The path length 0 lets this authority sign certificates for stations and users, but no
    // further authority below it.
    if (!AddExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash"))
        return Fail(problem, "cannot add the authority's extensions");
    // Signing comes last because the signature covers the names, dates and extensions set before.
    // It returns the signature's size, so 0 is the failure.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) return Fail(problem, "cannot sign");
    return ToPem(key.get(), certificate.get(), authority, problem);
}

bool IssueCertificate(const KeyAndCertificate& authority, const std::string& commonName,
                      const std::vector<std::string>& dnsNames, KeyAndCertificate& issued, std::string& problem) {
    Key authorityKey = ReadKey(authority.keyPem);
    Certificate authorityCertificate = ReadCertificate(authority.certificatePem);
    if (!authorityKey || !authorityCertificate) return Fail(problem, "the authority cannot be read");
    Key key = NewKey();
    if (!key) return Fail(problem, "cannot make a key");
    Certificate certificate = NewCertificate(key.get(), commonName);
    if (!certificate) return Fail(problem, "cannot make a certificate");
    // Copied from the authority's subject, because a verifier finds the issuer by comparing these
    // two names.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(authorityCertificate.get()));
    bool ok = AddExtension(certificate.get(), authorityCertificate.get(), NID_basic_constraints, "critical,CA:FALSE") &&
              AddExtension(certificate.get(), authorityCertificate.get(), NID_key_usage,
                           "critical,digitalSignature,keyAgreement") &&
              AddExtension(certificate.get(), authorityCertificate.get(), NID_authority_key_identifier, "keyid");
    // Without DNS names the certificate serves as a client's alone. With them it can also identify
    // a server under those names.
    if (dnsNames.empty()) {
        ok = ok && AddExtension(certificate.get(), authorityCertificate.get(), NID_ext_key_usage, "clientAuth");
    } else {
        std::string names;
        // Joins the names into one value: "a" and "b" become "DNS:a,DNS:b".
        for (const auto& name : dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + name;
        ok = ok && AddExtension(certificate.get(), authorityCertificate.get(), NID_ext_key_usage, "serverAuth,clientAuth") &&
             AddExtension(certificate.get(), authorityCertificate.get(), NID_subject_alt_name, names);
    }
    if (!ok) return Fail(problem, "cannot add the extensions of " + commonName);
    // Signed with the authority's key, while the certificate holds the new one.
    if (X509_sign(certificate.get(), authorityKey.get(), EVP_sha256()) == 0) return Fail(problem, "cannot sign");
    return ToPem(key.get(), certificate.get(), issued, problem);
}

bool WriteDomainCertificates(const std::string& dir, const std::vector<std::string>& stations,
                             const std::string& user, std::string& problem) {
    std::error_code error;
    // A directory that exists already is no error, so the run can be repeated and overwrites the
    // files.
    std::filesystem::create_directories(dir, error);
    if (error) {
        problem = dir + ": cannot be created";
        return false;
    }
    KeyAndCertificate authority;
    if (!MakeAuthority("Corvid domain authority", authority, problem) ||
        !WritePair(dir, "authority", authority, problem))
        return false;
    for (const auto& station : stations) {
        KeyAndCertificate issued;
        // The files keep the station's name as given, while the certificate names it in lower
        // case: SERVER1 yields SERVER1.key and SERVER1.pem with the DNS name server1.
        if (!IssueCertificate(authority, station, {AsciiLower(station)}, issued, problem) || !WritePair(dir, station, issued, problem))
            return false;
    }
    KeyAndCertificate issued;
    // The empty list of names makes this a client certificate.
    return IssueCertificate(authority, user, {}, issued, problem) && WritePair(dir, user, issued, problem);
}
