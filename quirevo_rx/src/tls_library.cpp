#include "tls_library.h"

#include <QSslCertificate>

#include <dlfcn.h>
#include <openssl/crypto.h>

namespace quirevo {

void prepareTlsLibrary() {
    static const bool prepared = [] {
        // The library Qt's TLS plug-in is built against; kept loaded, as the plug-in keeps it.
        void* crypto = dlopen("libcrypto.so.3", RTLD_NOW);
        if (!crypto) {
            return false;
        }
        const auto init = reinterpret_cast<decltype(&OPENSSL_init_crypto)>(dlsym(crypto, "OPENSSL_init_crypto"));
        return init && init(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    }();
    (void)prepared;
}

QSslConfiguration tlsConfiguration(const QString& caFile) {
    prepareTlsLibrary();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!caFile.isEmpty()) {
        ssl.addCaCertificates(QSslCertificate::fromPath(caFile));
    }
    return ssl;
}

} // namespace quirevo
