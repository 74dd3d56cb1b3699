/*
 * Turns the command line and the environment into the program's settings, or into a text and an
 * exit code when it should not go on. One table ties the option, variable and field of each plain
 * text setting together; it feeds both the parser and the loop that stores the values. The log
 * level, the upload limit and the files are converted separately. Printing the text and ending the
 * process are left to the caller.
 */
#include "app_settings.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// One text setting. The pointer to member lets a single loop store each value in its own field.
struct Option {
    QString name;
    QString environment;
    QString description;
    QString valueName;
    QString AppSettings::*field;
};

// A row added here gets its option, help text and variable without further code, but no check of
// its value.
const QList<Option>& options() {
    static const QList<Option> list = {
        {u"backend-host"_s, u"QUIREVO_BACKEND_HOST"_s, u"Host of the print service, optionally with :port."_s,
         u"host"_s, &AppSettings::backendHost},
        {u"web-host"_s, u"QUIREVO_WEB_HOST"_s, u"Host of the web site (top-up service, guide page)."_s, u"host"_s,
         &AppSettings::webHost},
        {u"support-address"_s, u"QUIREVO_SUPPORT_ADDRESS"_s, u"E-mail address of the support."_s, u"address"_s,
         &AppSettings::supportAddress},
        {u"crash-endpoint"_s, u"QUIREVO_CRASH_ENDPOINT"_s, u"Address that receives crash reports."_s, u"url"_s,
         &AppSettings::crashReportEndpoint},
        {u"ca-file"_s, u"QUIREVO_CA_FILE"_s, u"Extra CA certificates (PEM) to trust for HTTPS."_s, u"file"_s,
         &AppSettings::caFile},
        {u"data-dir"_s, u"QUIREVO_DATA_DIR"_s, u"Folder of the local database and crash reports."_s, u"dir"_s,
         &AppSettings::dataDir},
        {u"spool-dir"_s, u"QUIREVO_SPOOL_DIR"_s,
         u"Folder watched for PDFs to upload (print to file); empty for none. Default: "_s +
             AppSettings::defaultSpoolDir(),
         u"dir"_s, &AppSettings::spoolDir},
        {u"platform"_s, u"QUIREVO_PLATFORM"_s, u"Behave as on: android, ios, macos, windows or linux."_s, u"name"_s,
         &AppSettings::platform},
    };
    return list;
}

} // namespace

// webHost is set between scheme and path, so it must be a bare host, optionally with a port.
QUrl AppSettings::guidePageUrl() const {
    return QUrl(u"https://"_s + webHost + u"/service/dadevavarad/quirevo-anleitung/"_s);
}

QString AppSettings::defaultSpoolDir() {
    // A folder of this machine, whatever platform the program plays.
#ifdef Q_OS_WIN
    return u"C:\\orbelprint"_s;
#else
    return u"/var/spool/orbelprint"_s;
#endif
}

const QStringList& AppSettings::platforms() {
    static const QStringList names = {u"android"_s, u"ios"_s, u"macos"_s, u"windows"_s, u"linux"_s};
    return names;
}

SettingsOrExit parseAppSettings(const QStringList& arguments, const QProcessEnvironment& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Orbel Quirevo, the desktop client of the Dadevavarad copy and print service."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const Option& o : options()) {
        parser.addOption(QCommandLineOption(o.name, o.description + u" [$"_s + o.environment + u']', o.valueName));
    }
    const QCommandLineOption logLevel(
        u"log-level"_s,
        u"Write log lines of this level and above to standard error: finest, finer, fine, info, "
        "warning, severe, off. [$QUIREVO_LOG]"_s,
        u"level"_s);
    parser.addOption(logLevel);
    const QCommandLineOption uploadLimit(
        u"upload-limit"_s,
        u"Largest document to upload, in MiB (the service's limit). Default: 64. [$QUIREVO_UPLOAD_LIMIT]"_s, u"mib"_s);
    parser.addOption(uploadLimit);
    parser.addPositionalArgument(u"files"_s, u"Documents to upload after the login, as if dropped on the job list."_s,
                                 u"[file...]"_s);

    // parse() only reports, where process() would print and exit by itself; help and version are
    // therefore tested by hand. A bad option comes first, even beside --help, and gives exit code
    // 2.
    if (!parser.parse(arguments)) {
        return {std::nullopt, parser.errorText(), 2};
    }
    // Help and version are answered before any value is checked, so a bad variable cannot block
    // them.
    if (parser.isSet(help)) {
        return {std::nullopt, parser.helpText(), 0};
    }
    if (parser.isSet(version)) {
        return {std::nullopt, u"Orbel Quirevo "_s + QStringLiteral(QUIREVO_VERSION), 0};
    }

    AppSettings settings;
    settings.spoolDir = AppSettings::defaultSpoolDir();
    // An option beats its variable. Presence counts, not content: an empty --spool-dir= or
    // QUIREVO_SPOOL_DIR replaces the default set above, and no folder is watched.
    for (const Option& o : options()) {
        if (parser.isSet(o.name)) {
            settings.*o.field = parser.value(o.name);
        } else if (environment.contains(o.environment)) {
            settings.*o.field = environment.value(o.environment);
        }
    }
    // The comparison heeds case: linux passes, Linux is refused. Empty is allowed and stands for
    // the platform of the build.
    if (!settings.platform.isEmpty() && !AppSettings::platforms().contains(settings.platform)) {
        return {
            std::nullopt,
            u"Unknown platform \"%1\"; use one of: %2"_s.arg(settings.platform, AppSettings::platforms().join(u", ")),
            2};
    }
    // An empty text keeps the default level. That holds for an empty option too, which does not
    // fall back to the variable.
    const QString levelText = parser.isSet(logLevel) ? parser.value(logLevel) : environment.value(u"QUIREVO_LOG"_s);
    if (!levelText.isEmpty()) {
        const auto level = parseLogLevel(levelText);
        if (!level) {
            return {std::nullopt, u"Unknown log level \"%1\""_s.arg(levelText), 2};
        }
        settings.logLevel = *level;
    }
    const QString limitText =
        parser.isSet(uploadLimit) ? parser.value(uploadLimit) : environment.value(u"QUIREVO_UPLOAD_LIMIT"_s);
    if (!limitText.isEmpty()) {
        bool ok = false;
        const qint64 mib = limitText.toLongLong(&ok);
        // Up to 1 TiB: beyond that nothing is read whole into memory anyway.
        if (!ok || mib < 1 || mib > 1024 * 1024) {
            return {std::nullopt, u"Upload limit \"%1\" is no number of MiB from 1 to 1048576"_s.arg(limitText), 2};
        }
        // The range was checked first, so the product cannot overflow: 64 gives 67108864 bytes,
        // and the largest value, 1048576, gives 2 to the power of 40.
        settings.uploadLimit = mib * 1024 * 1024;
    }
    for (const QString& argument : parser.positionalArguments()) {
        // File managers may pass file: addresses; a path is taken as it is, relative to here.
        const QUrl url(argument);
        // Decoding a file: address turns %20 back into a space, while a plain name has no scheme
        // and is used as typed. Whether the file exists is not checked here.
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        settings.files.append(QFileInfo(path).absoluteFilePath());
    }
    return {settings, QString(), 0};
}

} // namespace quirevo
