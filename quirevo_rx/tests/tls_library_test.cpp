#include <cstdlib>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include "tls_library.h"

namespace quirevo {
namespace {

// Exit handlers run in the reverse order of their registration: this one, registered before
// OpenSSL is loaded, runs after OpenSSL's own handler, if OpenSSL registered one, and tells by
// the exit code whether OpenSSL was still usable then, as a network thread still ending needs.
void exitTellingWhetherOpenSslStopped() {
    // OPENSSL_INIT_BASE_ONLY, which OpenSSL keeps to itself: asks without raising an error.
    constexpr uint64_t kBaseOnly = 0x00040000L;
    void* crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    const auto init =
        crypto ? reinterpret_cast<decltype(&OPENSSL_init_crypto)>(dlsym(crypto, "OPENSSL_init_crypto")) : nullptr;
    _exit(!init ? 2 : init(kBaseOnly, nullptr) == 1 ? 0 : 3);
}

void useTls(bool prepared) {
    std::atexit(exitTellingWhetherOpenSslStopped);
    if (prepared) {
        tlsConfiguration({});
    } else {
        (void)QSslConfiguration::defaultConfiguration();
    }
    std::exit(0);
}

TEST(TlsLibrary, OpenSslIsStillThereWhenTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useTls(true), ::testing::ExitedWithCode(0), "");
    // Without it, OpenSSL cleans up in an exit handler of its own.
    EXPECT_EXIT(useTls(false), ::testing::ExitedWithCode(3), "");
}

} // namespace
} // namespace quirevo
