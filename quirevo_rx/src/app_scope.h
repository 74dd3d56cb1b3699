#pragma once

#include <functional>
#include <vector>

#include "db/db_store_provider.h"
#include "platform/target_platform.h"

namespace quirevo {

class AuthBloc;
class Backend;
class CameraBloc;
class DocumentIntake;
class ExchangeLog;
class Clock;
class JoblistBloc;
class JoblistPolling;
class JournalBloc;
class LocaleBloc;
class LogicUnitBase;
class PdfBloc;
class PdfCreationBloc;
class PluginRegistry;
class PreviewBloc;
class PrintQueueBloc;
class SpoolWatcher;
class ThemeBloc;
class TokensBloc;
class UploadBloc;
class UnitOwner;
class UserBloc;
struct AppSettings;

// What the app shell hands down to every screen; everything lives as long as the app.
struct AppScope {
    const AppSettings& settings;
    TargetPlatform platform;
    PluginRegistry& plugins;
    DBStoreProvider dbStore;
    ThemeBloc& themeBloc;
    CameraBloc& cameraBloc;
    LocaleBloc& localeBloc;
    // Every wait of a screen goes through this clock, so that tests never sleep.
    Clock& clock;
};

// The units of the login session, owned by the session object and handed to the screens after
// login. This is the one list of them: building it makes each unit through the owner, in this
// order; the owner closes them with the session and tells it which of them talk to the service.
// Copies share the units.
struct SessionUnits {
    SessionUnits(UnitOwner& owner, Backend& web);

private:
    UnitOwner* m_owner; // before the units, which are made through it
    template <class Unit>
    Unit& made();

public:
    AuthBloc& auth = made<AuthBloc>();
    JoblistBloc& joblist = made<JoblistBloc>();
    UserBloc& user = made<UserBloc>();
    UploadBloc& upload = made<UploadBloc>();
    JournalBloc& journal = made<JournalBloc>();
    PreviewBloc& preview = made<PreviewBloc>();
    PdfBloc& pdf = made<PdfBloc>();
    PrintQueueBloc& printQueue = made<PrintQueueBloc>();
    TokensBloc& tokens = made<TokensBloc>();
    PdfCreationBloc& pdfCreation = made<PdfCreationBloc>();
    // The service's web site (top-up service, payment pages): the same HTTP client, no API path.
    Backend& webHost;
    // The spool folder's watcher, the session's for all its screens; null without a spool folder.
    SpoolWatcher* spool = nullptr;
    // Ends the login (Session::logout).
    std::function<void()> logout;
    // The print service (its API) and the log of the exchanges with it and the web site, for the
    // diagnostics; null where a test builds units without a session.
    Backend* service = nullptr;
    const ExchangeLog* exchanges = nullptr;
    // Turns the documents handed to the program into uploads, the session's for all its screens.
    DocumentIntake* intake = nullptr;
    // When the job list asks the service again by itself, the session's for whichever list shows.
    JoblistPolling* polling = nullptr;

    // Those of the units above that talk to the service, in their order.
    std::vector<const LogicUnitBase*> serviceUnits() const;
};

} // namespace quirevo
