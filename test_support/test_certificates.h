#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quirevo::test {

// A throw-away CA and a server certificate for localhost and 127.0.0.1 signed by it, as PEM files.
class TestCertificates {
public:
    TestCertificates();

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server-key.pem")); }

private:
    QTemporaryDir m_dir;
};

} // namespace quirevo::test
