#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "common/logger.h"

namespace quirevo {

// Run-time settings of the program. Sources, strongest first: command-line options,
// QUIREVO_* environment variables, built-in defaults.
struct AppSettings {
    QString backendHost = QStringLiteral("api.dadevavarad.de");
    QString webHost = QStringLiteral("www.dadevavarad.de");
    // Hosts besides the web host whose https payment links are opened, each with an optional ":port".
    QStringList paymentHosts;
    QString supportAddress = QStringLiteral("support@dadevavarad.de");
    QString crashReportEndpoint; // empty: crash reports stay in the data directory
    QString caFile;              // extra CA certificates to trust, PEM
    QString dataDir;             // empty: the platform's application-data folder
    QString platform;            // empty: the platform this build runs on
    QString spoolDir;            // folder watched for PDFs to upload; empty: none
    LogLevel logLevel = LogLevel::Off;
    // The largest document the service takes; larger files are refused before they are read.
    qint64 uploadLimit = kDefaultUploadLimit;
    // Documents named on the command line ("Open with"), as absolute paths: uploaded after the login.
    QStringList files;
    // Started without the window, in the tray (at the desktop login).
    bool hidden = false;

    static constexpr qint64 kDefaultUploadLimit = qint64(64) * 1024 * 1024;

    static const QStringList& platforms();
    // The spool folder when no setting names one.
    static QString defaultSpoolDir();

    // The service's instructions page on the web site.
    QUrl guidePageUrl() const;
};

// The outcome of reading the command line: settings to run with, or a text to print and an exit code
// (--help, --version, a bad option).
struct SettingsOrExit {
    std::optional<AppSettings> settings;
    QString message;
    int exitCode = 0;
};

SettingsOrExit parseAppSettings(const QStringList& arguments, const QProcessEnvironment& environment);

} // namespace quirevo
