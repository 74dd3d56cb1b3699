#include "stand_in_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_task.h"

namespace quirevo::test {

using namespace Qt::StringLiterals;

std::optional<StandInService> StandInService::locate() {
    // The fixture runs in the build folder, beside bin/ where every test program lands; found at
    // run time rather than compiled in, since an absolute folder on the compiler's command line
    // would make every other checkout miss the compiler cache for this file.
    QString dir = qEnvironmentVariable("QUIREVO_BACKEND_FIXTURE_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath() + u"/../backend-fixture"_s;
    }
    QFile port(QDir(dir).filePath(u"port"_s));
    if (dir.isEmpty() || !port.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return StandInService{.host = u"localhost:"_s + QString::fromLatin1(port.readAll().trimmed()),
                          .caFile = QDir(dir).filePath(u"ca.pem"_s),
                          .folder = dir};
}

QString StandInService::mintTopUpCode(int cents) const {
    QNetworkAccessManager client;
    QNetworkRequest request(QUrl(u"https://%1/admin/codes?value=%2"_s.arg(host).arg(cents)));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(ssl);
    request.setRawHeader("X-Admin-Key", adminKey.toUtf8());
    QNetworkReply* reply = client.post(request, QByteArray());
    const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
    const bool ok = finished && reply->error() == QNetworkReply::NoError;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (!ok) {
        return {};
    }
    const auto code = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    return code.is_string() ? QString::fromStdString(code.get<std::string>()) : QString();
}

std::unique_ptr<QLockFile> StandInService::loginTurn() const {
    auto turn = std::make_unique<QLockFile>(QDir(folder).filePath(u"login.lock"_s));
    // Stale only when its holder is gone: a login on a busy machine may take long.
    turn->setStaleLockTime(0);
    if (!turn->tryLock(60000)) {
        ADD_FAILURE() << "no turn to log in: " << turn->error();
        return nullptr;
    }
    return turn;
}

QString uniqueUserName(const QString& stem) {
    return stem + QString::number(QRandomGenerator::global()->bounded(100000000));
}

} // namespace quirevo::test
