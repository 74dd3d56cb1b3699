#pragma once

#include "platform/system_color_scheme.h"

namespace quirevo::test {

// The desktop's light or dark preference, set by the test.
class FakeSystemColorScheme final : public SystemColorScheme {
public:
    explicit FakeSystemColorScheme(Scheme scheme = Scheme::NoPreference)
        : m_scheme(scheme) {}

    Scheme scheme() const override { return m_scheme; }
    // As the desktop would: the new value, then the signal.
    void set(Scheme scheme) {
        m_scheme = scheme;
        emit schemeChanged(scheme);
    }

private:
    Scheme m_scheme;
};

} // namespace quirevo::test
