#include "app_settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

struct Option {
    QString name;
    QString environment;
    QString description;
    QString valueName;
    QString AppSettings::*field;
};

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

// Qt's own options, which QApplication takes from the same command line: with one dash as Qt names
// them, or with two, except --platform, which is the program's own.
struct QtOption {
    QString name;
    QString valueName; // empty: a switch
    QString description;
    bool attachedValue = false; // Qt also reads "-name=value"
};

const QList<QtOption>& qtOptions() {
    static const QList<QtOption> list = {
        {u"platform"_s, u"name"_s, u"Qt's window-system plug-in: xcb, wayland, offscreen, ..."_s},
        {u"platformpluginpath"_s, u"path"_s, u"Another folder of window-system plug-ins."_s},
        {u"platformtheme"_s, u"name"_s, u"Qt's platform theme, for example gtk3."_s},
        {u"plugin"_s, u"name"_s, u"Load an input plug-in, for example evdevtouch."_s},
        {u"display"_s, u"display"_s, u"The X11 display."_s},
        {u"style"_s, u"style"_s, u"The widgets' style, for example fusion."_s, true},
        {u"stylesheet"_s, u"file"_s, u"A style sheet for the widgets."_s, true},
        {u"reverse"_s, QString(), u"Lay the window out from right to left."_s},
        {u"session"_s, u"id"_s, u"Restore the session with this id."_s},
        {u"qwindowgeometry"_s, u"geometry"_s, u"Size and place of the window: WIDTHxHEIGHT+X+Y."_s},
        {u"geometry"_s, u"geometry"_s, u"As -qwindowgeometry, on X11."_s},
        {u"qwindowicon"_s, u"file"_s, u"The window's icon."_s},
        {u"qwindowtitle"_s, u"title"_s, u"The window's title."_s},
        {u"widgetcount"_s, QString(), u"Print how many widgets were left at the end."_s},
        {u"nograb"_s, QString(), u"Never grab the mouse or the keyboard (X11)."_s},
        {u"dograb"_s, QString(), u"Grab them even under a debugger (X11)."_s},
    };
    return list;
}

QString qtOptionsHelp() {
    QStringList names;
    for (const QtOption& o : qtOptions()) {
        names.append(u'-' + o.name + (o.valueName.isEmpty() ? QString() : u" <"_s + o.valueName + u'>'));
    }
    qsizetype width = 0;
    for (const QString& name : names) {
        width = std::max(width, name.size());
    }
    QString text = u"\nQt's options (also with two dashes, except --platform):\n"_s;
    for (qsizetype i = 0; i < names.size(); ++i) {
        text += u"  "_s + names[i].leftJustified(width + 2) + qtOptions()[i].description + u'\n';
    }
    return text;
}

// Qt names the program in its usage line by the path it was started with; the name is enough.
QString helpText(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    const QString usage = u"Usage: "_s;
    const qsizetype end = text.indexOf(u' ', usage.size());
    if (text.startsWith(usage) && end > 0) {
        text.replace(usage.size(), end - usage.size(), program);
    }
    return text;
}

struct WithoutQtOptions {
    QStringList arguments;
    QString error;
};

// The arguments that are the program's, without Qt's options and their values.
WithoutQtOptions withoutQtOptions(const QStringList& arguments) {
    WithoutQtOptions result{arguments.mid(0, 1), {}};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--"_s) {
            result.arguments += arguments.mid(i);
            break;
        }
        const bool twoDashes = argument.startsWith(u"--"_s);
        const QStringView word = QStringView(argument).mid(twoDashes ? 2 : 1);
        const qsizetype equals = word.indexOf(u'=');
        const QStringView name = equals < 0 ? word : word.left(equals);
        const auto option = std::ranges::find(qtOptions(), name, &QtOption::name);
        const bool qts = argument.startsWith(u'-') && option != qtOptions().end() &&
                         !(twoDashes && name == u"platform"_s) && (equals < 0 || option->attachedValue);
        if (!qts) {
            result.arguments.append(argument);
            continue;
        }
        if (!option->valueName.isEmpty() && equals < 0 && ++i == arguments.size()) {
            return {{}, u"Qt's option -%1 needs a value"_s.arg(option->name)};
        }
    }
    return result;
}

// "host" or "host:port", nothing before or after it.
bool isHostAndPort(const QString& text) {
    const QUrl address(u"https://"_s + text, QUrl::StrictMode);
    return address.isValid() && !address.host().isEmpty() && address.userInfo().isEmpty() && address.path().isEmpty() &&
           !address.hasQuery() && !address.hasFragment();
}

} // namespace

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

SettingsOrExit parseAppSettings(const QStringList& allArguments, const QProcessEnvironment& environment) {
    const WithoutQtOptions ours = withoutQtOptions(allArguments);
    if (!ours.error.isEmpty()) {
        return {std::nullopt, ours.error, 2};
    }
    const QStringList& arguments = ours.arguments;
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
    const QCommandLineOption paymentHosts(u"payment-hosts"_s,
                                          u"Hosts besides the web host whose https payment links are opened, "
                                          "separated by commas, each optionally with :port. [$QUIREVO_PAYMENT_HOSTS]"_s,
                                          u"hosts"_s);
    parser.addOption(paymentHosts);
    const QCommandLineOption hidden(
        u"hidden"_s, u"Start in the tray without the window, as at the login; a later start shows the window."_s);
    parser.addOption(hidden);
    parser.addPositionalArgument(u"files"_s, u"Documents to upload after the login, as if dropped on the job list."_s,
                                 u"[file...]"_s);

    if (!parser.parse(arguments)) {
        return {std::nullopt, parser.errorText(), 2};
    }
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (parser.isSet(help)) {
        return {std::nullopt, helpText(parser, program), 0};
    }
    if (parser.isSet(u"help-all"_s)) {
        return {std::nullopt, helpText(parser, program) + qtOptionsHelp(), 0};
    }
    if (parser.isSet(version)) {
        return {std::nullopt, program + u' ' + QStringLiteral(QUIREVO_VERSION), 0};
    }

    AppSettings settings;
    settings.spoolDir = AppSettings::defaultSpoolDir();
    for (const Option& o : options()) {
        if (parser.isSet(o.name)) {
            settings.*o.field = parser.value(o.name);
        } else if (environment.contains(o.environment)) {
            settings.*o.field = environment.value(o.environment);
        }
    }
    if (!settings.platform.isEmpty() && !AppSettings::platforms().contains(settings.platform)) {
        return {
            std::nullopt,
            u"Unknown platform \"%1\"; use one of: %2"_s.arg(settings.platform, AppSettings::platforms().join(u", ")),
            2};
    }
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
        settings.uploadLimit = mib * 1024 * 1024;
    }
    const QString hostsText =
        parser.isSet(paymentHosts) ? parser.value(paymentHosts) : environment.value(u"QUIREVO_PAYMENT_HOSTS"_s);
    for (const QString& host : hostsText.split(u',', Qt::SkipEmptyParts)) {
        if (!isHostAndPort(host.trimmed())) {
            return {std::nullopt, u"Payment host \"%1\" is no host with an optional :port"_s.arg(host.trimmed()), 2};
        }
        settings.paymentHosts.append(host.trimmed());
    }
    settings.hidden = parser.isSet(hidden);
    for (const QString& argument : parser.positionalArguments()) {
        // File managers may pass file: addresses; a path is taken as it is, relative to here.
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        settings.files.append(QFileInfo(path).absoluteFilePath());
    }
    return {settings, QString(), 0};
}

} // namespace quirevo
