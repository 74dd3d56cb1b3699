#include "app_settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>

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

// The option's value when given, else the environment variable's when set.
std::optional<QString> valueOf(const QCommandLineParser& parser, const QProcessEnvironment& environment,
                               const QString& option, const QString& variable) {
    if (parser.isSet(option)) {
        return parser.value(option);
    }
    if (environment.contains(variable)) {
        return environment.value(variable);
    }
    return std::nullopt;
}

void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(u"Orbel Quirevo, the desktop client of the Dadevavarad copy and print service."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Option& o : options()) {
        parser.addOption(QCommandLineOption(o.name, o.description + u" [$"_s + o.environment + u']', o.valueName));
    }
    parser.addOption(QCommandLineOption(u"log-level"_s,
                                        u"Write log lines of this level and above to standard error: finest, finer, "
                                        "fine, info, warning, severe, off. [$QUIREVO_LOG]"_s,
                                        u"level"_s));
    parser.addOption(QCommandLineOption(
        u"upload-limit"_s,
        u"Largest document to upload, in MiB (the service's limit). Default: 64. [$QUIREVO_UPLOAD_LIMIT]"_s, u"mib"_s));
    parser.addOption(QCommandLineOption(u"payment-hosts"_s,
                                        u"Hosts besides the web host whose https payment links are opened, "
                                        "separated by commas, each optionally with :port. [$QUIREVO_PAYMENT_HOSTS]"_s,
                                        u"hosts"_s));
    parser.addOption(QCommandLineOption(
        u"hidden"_s, u"Start in the tray without the window, as at the login; a later start shows the window."_s));
    parser.addPositionalArgument(u"files"_s, u"Documents to upload after the login, as if dropped on the job list."_s,
                                 u"[file...]"_s);
}

// Platform, log level, upload limit and payment hosts; why one of them is refused, or empty.
QString readCheckedOptions(const QCommandLineParser& parser, const QProcessEnvironment& environment,
                           AppSettings& settings) {
    if (!settings.platform.isEmpty() && !AppSettings::platforms().contains(settings.platform)) {
        return u"Unknown platform \"%1\"; use one of: %2"_s.arg(settings.platform,
                                                                AppSettings::platforms().join(u", "));
    }
    const QString levelText = valueOf(parser, environment, u"log-level"_s, u"QUIREVO_LOG"_s).value_or(QString());
    if (!levelText.isEmpty()) {
        const auto level = parseLogLevel(levelText);
        if (!level) {
            return u"Unknown log level \"%1\""_s.arg(levelText);
        }
        settings.logLevel = *level;
    }
    const QString limitText =
        valueOf(parser, environment, u"upload-limit"_s, u"QUIREVO_UPLOAD_LIMIT"_s).value_or(QString());
    if (!limitText.isEmpty()) {
        bool ok = false;
        const qint64 mib = limitText.toLongLong(&ok);
        // Up to 1 TiB: beyond that nothing is read whole into memory anyway.
        if (!ok || mib < 1 || mib > 1024 * 1024) {
            return u"Upload limit \"%1\" is no number of MiB from 1 to 1048576"_s.arg(limitText);
        }
        settings.uploadLimit = mib * 1024 * 1024;
    }
    const QString hostsText =
        valueOf(parser, environment, u"payment-hosts"_s, u"QUIREVO_PAYMENT_HOSTS"_s).value_or(QString());
    for (const QString& host : hostsText.split(u',', Qt::SkipEmptyParts)) {
        if (!isHostAndPort(host.trimmed())) {
            return u"Payment host \"%1\" is no host with an optional :port"_s.arg(host.trimmed());
        }
        settings.paymentHosts.append(host.trimmed());
    }
    return {};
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

SettingsOrExit parseAppSettings(const QStringList& allArguments, const QProcessEnvironment& environment) {
    const WithoutQtOptions ours = withoutQtOptions(allArguments);
    if (!ours.error.isEmpty()) {
        return {std::nullopt, ours.error, 2};
    }
    const QStringList& arguments = ours.arguments;
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        return {std::nullopt, parser.errorText(), 2};
    }
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (parser.isSet(u"help"_s)) {
        return {std::nullopt, helpText(parser, program), 0};
    }
    if (parser.isSet(u"help-all"_s)) {
        return {std::nullopt, helpText(parser, program) + qtOptionsHelp(), 0};
    }
    if (parser.isSet(u"version"_s)) {
        return {std::nullopt, program + u' ' + QStringLiteral(QUIREVO_VERSION), 0};
    }

    AppSettings settings;
    settings.spoolDir = AppSettings::defaultSpoolDir();
    for (const Option& o : options()) {
        settings.*o.field = valueOf(parser, environment, o.name, o.environment).value_or(settings.*o.field);
    }
    if (const QString refusal = readCheckedOptions(parser, environment, settings); !refusal.isEmpty()) {
        return {std::nullopt, refusal, 2};
    }
    settings.hidden = parser.isSet(u"hidden"_s);
    for (const QString& argument : parser.positionalArguments()) {
        // File managers may pass file: addresses; a path is taken as it is, relative to here.
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        settings.files.append(QFileInfo(path).absoluteFilePath());
    }
    return {settings, QString(), 0};
}

} // namespace quirevo
