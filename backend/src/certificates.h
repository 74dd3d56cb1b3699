#pragma once

#include <filesystem>

namespace quirevo::backend {

// The local CA and the server certificate it signs, created in the data directory on first start.
class Certificates final {
public:
    explicit Certificates(const std::filesystem::path& dataDir);

    // Creates what is missing (or expired) and leaves valid files alone.
    void ensure();

    std::filesystem::path caCertificate() const { return m_dir / "ca.pem"; }
    std::filesystem::path caKey() const { return m_dir / "ca-key.pem"; }
    std::filesystem::path serverCertificate() const { return m_dir / "server.pem"; }
    std::filesystem::path serverKey() const { return m_dir / "server-key.pem"; }

private:
    void createAuthority();
    void createServerCertificate();

    std::filesystem::path m_dir;
};

} // namespace quirevo::backend
