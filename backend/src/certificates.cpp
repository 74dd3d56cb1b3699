/*
 * Creates and renews a local certificate authority and a server certificate for localhost, all
 * stored as PEM files. ensure reads what is there and replaces what is missing, unreadable, about
 * to expire or mismatched. A new authority always brings a new server certificate, because the old
 * one was signed with another key. Both are built by newCertificate, then given an issuer and
 * extensions, then signed, and finally written through writeFile; the signature must come after
 * all other changes, since it covers them.
 */
#include "certificates.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "crypto.h"
#include "private_files.h"

namespace quirevo::backend {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long kDay = 24L * 60 * 60;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("certificate setup: " + what);
}

KeyPtr newKey() {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) {
        fail("cannot create key");
    }
    return key;
}

// Keys and certificates alike: the folder is the service's own, and nobody else needs them there.
void writeFile(const std::filesystem::path& path, auto&& writer) {
    // The PEM text is built in memory first, so a failing writer leaves the existing file
    // untouched. The writer must return 1 on success, as OpenSSL's PEM functions do.
    std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), BIO_free);
    if (!memory || writer(memory.get()) != 1) {
        fail("cannot write " + path.string());
    }
    char* data = nullptr;
    // data points into the buffer owned by the BIO and is valid only while memory lives.
    const long size = BIO_ctrl(memory.get(), BIO_CTRL_INFO, 0, &data); // BIO_get_mem_data without its C cast
    const auto tmp = path.string() + ".tmp";
    private_files::write(tmp, std::string_view(data, static_cast<std::size_t>(size)));
    // Renaming within one folder replaces the old file in one step, so a reader does not meet a
    // half-written key.
    std::filesystem::rename(tmp, path);
}

// A file that is missing and one that cannot be parsed both give null, and ensure answers both by
// creating a new one.
KeyPtr readKey(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return {nullptr, EVP_PKEY_free};
    }
    KeyPtr key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(file);
    return key;
}

CertPtr readCertificate(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return {nullptr, X509_free};
    }
    CertPtr cert(PEM_read_X509(file, nullptr, nullptr, nullptr), X509_free);
    std::fclose(file);
    return cert;
}

// Valid for at least another day.
bool stillValid(X509* cert) {
    time_t tomorrow = time(nullptr) + kDay;
    // X509_cmp_time returns 0 on error, so an unreadable date counts as expired. A certificate
    // with 20 hours left is replaced, one with 30 hours is kept.
    return X509_cmp_time(X509_get0_notAfter(cert), &tomorrow) > 0;
}

// The subject's public key must already be set, since the value "hash" is computed from it. For a
// self-signed certificate, issuer and cert are the same object.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || X509_add_ext(cert, ext, -1) != 1) {
        X509_EXTENSION_free(ext);
        fail("cannot add extension " + std::string(value));
    }
    // X509_add_ext stores a copy, so the extension is freed here on success as well.
    X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate without issuer or extensions; the caller adds these and signs
// last.
CertPtr newCertificate(EVP_PKEY* key, const char* commonName, long days) {
    CertPtr cert(X509_new(), X509_free);
    // The field counts from zero, so 2 means version 3, the one that permits extensions.
    X509_set_version(cert.get(), 2);
    // Random positive serial so that a re-created CA never clashes with an old one in a trust store.
    const std::string serialHex = "7" + crypto::randomHex(15);
    BIGNUM* serial = nullptr;
    // Allocates the number because serial is null, hence the BN_free below. The leading 7 keeps it
    // above zero whatever digits follow.
    BN_hex2bn(&serial, serialHex.c_str());
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Starting a day in the past lets clients whose clock runs behind accept the certificate at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
    X509_set_pubkey(cert.get(), key);
    // This pointer belongs to the certificate, so the entries added through it change the
    // certificate directly.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quirevo stand-in"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

} // namespace

Certificates::Certificates(const std::filesystem::path& dataDir)
    : m_dir(dataDir) {}

void Certificates::ensure() {
    // Done before anything is read, and also on a first start, when none of these files exists
    // yet.
    for (const auto& file : {caCertificate(), caKey(), serverCertificate(), serverKey()}) {
        private_files::closeFile(file);
    }
    auto caCert = readCertificate(caCertificate());
    auto caPrivate = readKey(caKey());
    if (!caCert || !caPrivate || !stillValid(caCert.get()) ||
        X509_check_private_key(caCert.get(), caPrivate.get()) != 1) {
        createAuthority();
        createServerCertificate();
        return;
    }
    auto cert = readCertificate(serverCertificate());
    auto key = readKey(serverKey());
    // Authorities made here share one subject name, so a certificate from an earlier one is told
    // apart by its key identifiers, which X509_check_issued compares. This case arises when the
    // program stops after writing a new authority but before the server certificate.
    if (!cert || !key || !stillValid(cert.get()) || X509_check_private_key(cert.get(), key.get()) != 1 ||
        X509_check_issued(caCert.get(), cert.get()) != X509_V_OK) {
        createServerCertificate();
    }
}

void Certificates::createAuthority() {
    auto key = newKey();
    auto cert = newCertificate(key.get(), "Quirevo stand-in local CA", 3650);
    // Its own subject as issuer, together with its own key below, makes the certificate
    // self-signed.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // A path length of 0 lets this authority sign server certificates but no further authorities.
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        fail("cannot sign the CA");
    }
    // A stop between the two writes leaves a key and a certificate that do not belong together;
    // the next ensure notices and creates both again.
    writeFile(caKey(), [&](BIO* out) {
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writeFile(caCertificate(), [&](BIO* out) { return PEM_write_bio_X509(out, cert.get()); });
}

void Certificates::createServerCertificate() {
    // Reads the authority back from disk, so this works the same after createAuthority and with an
    // authority from an earlier start.
    auto caCert = readCertificate(caCertificate());
    auto caPrivate = readKey(caKey());
    if (!caCert || !caPrivate) {
        fail("CA missing");
    }
    auto key = newKey();
    // 825 days: the longest lifetime that TLS clients accept for a server certificate.
    auto cert = newCertificate(key.get(), "localhost", 825);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host against these entries rather than the common name, so connecting
    // under another host name or address fails verification.
    addExtension(cert.get(), caCert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(cert.get(), caCert.get(), NID_subject_key_identifier, "hash");
    // Copied from the authority's subject key identifier; with "always", the extension fails if
    // the authority has none.
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
    // Signed with the authority's key, while the certificate carries the public half of the new
    // server key.
    if (X509_sign(cert.get(), caPrivate.get(), EVP_sha256()) == 0) {
        fail("cannot sign the server certificate");
    }
    writeFile(serverKey(), [&](BIO* out) {
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writeFile(serverCertificate(), [&](BIO* out) { return PEM_write_bio_X509(out, cert.get()); });
}

} // namespace quirevo::backend
