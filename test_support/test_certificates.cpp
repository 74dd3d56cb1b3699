#include "test_certificates.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quirevo::test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key makeKey() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    if (!key) {
        throw std::runtime_error("key generation failed");
    }
    return key;
}

// The certificate's public key must be set before this is called, since the "hash" value of the
// subject key identifier is computed from it. The issuer is the certificate itself when
// self-signed.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        throw std::runtime_error("bad certificate extension");
    }
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

struct Validity {
    // Starting an hour in the past keeps a new certificate from counting as not yet valid.
    long fromSeconds = -3600; // relative to now
    long toSeconds = 7L * 24 * 3600;
};

// A null issuer and issuerKey make the certificate self-signed. The order of steps matters: the
// subject name is set before the issuer name, which may be copied from it, and signing comes last
// because the signature covers every other field.
Cert makeCert(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
              const char* altNames = "DNS:localhost,IP:127.0.0.1", Validity validity = {}) {
    Cert cert(X509_new(), &X509_free);
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.toSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

// Either cert or key may be null, and only what is given is written.
void writePem(const QString& path, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "w");
    if (!f) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    if (cert) {
        PEM_write_X509(f, cert);
    }
    if (key) {
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    }
    std::fclose(f);
}

const char* fileName(ServerIdentity identity) {
    switch (identity) {
    case ServerIdentity::OtherName:
        return "server-other-name.pem";
    case ServerIdentity::Expired:
        return "server-expired.pem";
    case ServerIdentity::SelfSigned:
        return "server-self-signed.pem";
    case ServerIdentity::NotYetValid:
        return "server-not-yet-valid.pem";
    case ServerIdentity::Valid:
        break;
    }
    return "server.pem";
}

} // namespace

QString TestCertificates::serverCertFile(ServerIdentity identity) const {
    return m_dir.filePath(QString::fromLatin1(fileName(identity)));
}

TestCertificates::TestCertificates() {
    const Key caKey = makeKey();
    const Cert ca = makeCert(caKey.get(), "Quirevo Test CA", 1, nullptr, nullptr, true);
    const Key serverKey = makeKey();
    const Cert server = makeCert(serverKey.get(), "localhost", 2, ca.get(), caKey.get(), false);
    writePem(caFile(), ca.get(), nullptr);
    writePem(serverCertFile(), server.get(), nullptr);
    writePem(serverKeyFile(), nullptr, serverKey.get());

    const Cert otherName =
        makeCert(serverKey.get(), "print.example.org", 3, ca.get(), caKey.get(), false, "DNS:print.example.org");
    writePem(serverCertFile(ServerIdentity::OtherName), otherName.get(), nullptr);
    const long day = 24L * 3600;
    const Cert expired = makeCert(serverKey.get(), "localhost", 4, ca.get(), caKey.get(), false,
                                  "DNS:localhost,IP:127.0.0.1", {.fromSeconds = -30 * day, .toSeconds = -day});
    writePem(serverCertFile(ServerIdentity::Expired), expired.get(), nullptr);
    const Cert selfSigned = makeCert(serverKey.get(), "localhost", 5, nullptr, nullptr, false);
    writePem(serverCertFile(ServerIdentity::SelfSigned), selfSigned.get(), nullptr);
    const Cert notYetValid = makeCert(serverKey.get(), "localhost", 6, ca.get(), caKey.get(), false,
                                      "DNS:localhost,IP:127.0.0.1", {.fromSeconds = 2 * day, .toSeconds = 30 * day});
    writePem(serverCertFile(ServerIdentity::NotYetValid), notYetValid.get(), nullptr);
}

} // namespace quirevo::test
