#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quirevo::test {

// What a server's certificate claims, for tests of a client that must refuse the wrong ones.
enum class ServerIdentity {
    Valid,       // localhost and 127.0.0.1, signed by the CA, valid now
    OtherName,   // signed by the CA and valid, but for another host name
    Expired,     // localhost, signed by the CA, expired yesterday
    SelfSigned,  // localhost, valid now, signed by its own key instead of the CA
    NotYetValid, // localhost, signed by the CA, valid from the day after tomorrow: a clock that is behind
};

// A throw-away CA and server certificates signed by it (and one that is not), as PEM files.
// Every certificate uses the same server key.
class TestCertificates {
public:
    TestCertificates();

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertFile(ServerIdentity identity = ServerIdentity::Valid) const;
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server-key.pem")); }

private:
    QTemporaryDir m_dir;
};

} // namespace quirevo::test
