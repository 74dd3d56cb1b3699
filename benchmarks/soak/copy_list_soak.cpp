// The copy list held open on a printer in phone mode against the stand-in service: resident
// memory and heap in use, sampled while the screen fetches the jobs and the upload queue every
// second and renews the printer's reservation every 50 s. It is the program itself (the runner's platform services,
// startApp, the login, the home screen), only with a QR scanner that reads a fixed code instead
// of the camera's. Figures in docs/benchmarks.md.
//   copy_list_soak [WARM-UP-S [SOAK-S [SAMPLE-S]]] --backend-host HOST:PORT --ca-file CA ...
//   (benchmarks/soak/run.sh; options after the numbers are the program's own)

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QTabBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "generated_plugin_registrant.h"
#include "main.h"
#include "orbel_theme/orbel_fonts.h"
#include "pages/joblist/joblist_page.h"
#include "pages/joblist/joblist_scan_list.h"
#include "pages/joblist/lock_mark.h"
#include "platform/plugin_registry.h"
#include "platform/qr_scanner.h"
#include "quirevo.h"
#include "session.h"

namespace {

using namespace quirevo;
using namespace Qt::StringLiterals;

// A printer of the stand-in's demo data.
const QString kPrinter = u"44332"_s;

// The printer's QR code, read at once.
class FixedQrScanner final : public QrScanner {
public:
    QCoro::Task<QrScanResult> scan() override {
        QrScanResult result = QrScanText{kPrinter};
        co_return result;
    }
};

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 30000) {
    for (int waited = 0; !condition(); waited += 50) {
        if (waited >= timeoutMs) {
            return false;
        }
        runFor(50);
    }
    return true;
}

long residentKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

long heapInUseKb() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

int objectsIn(const QWidget& window) {
    return static_cast<int>(window.findChildren<QObject*>().size());
}

int fail(const char* what) {
    std::fprintf(stderr, "copy_list_soak: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int seconds[] = {60, 600, 30}; // warm-up, soak, sample
    int first = 1;
    for (int& value : seconds) {
        if (first < argc && QByteArray(argv[first]).toInt() > 0) {
            value = QByteArray(argv[first++]).toInt();
        }
    }
    const auto [warmUp, soak, sample] = seconds;

    prepareOrbelFonts();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(u"Orbel Quirevo"_s);

    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    for (int i = first; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const SettingsOrExit parsed = parseAppSettings(arguments, QProcessEnvironment::systemEnvironment());
    if (!parsed.settings) {
        std::fputs(qPrintable(parsed.message + u'\n'), stderr);
        return parsed.exitCode;
    }
    AppSettings settings = *parsed.settings;
    settings.platform = u"android"_s;

    QMainWindow window;
    PluginRegistry plugins;
    // Ahead of the runner's camera scanner, so the lookup finds this one.
    plugins.add(u"QrScannerPlugin"_s, std::make_unique<FixedQrScanner>());
    registerGeneratedPlugins(plugins, window, settings);
    const std::unique_ptr<RunningApp> running = startApp(window, settings, plugins);
    Session& session = running->shell().session();

    if (!waitUntil([&] { return session.isStartCheckDone(); })) {
        return fail("the session did not start");
    }
    session.authBloc().onLogin(u"demo"_s, u"demo1234"_s, false);
    JoblistPage* home = nullptr;
    if (!waitUntil([&] { return (home = window.findChild<JoblistPage*>()) != nullptr; })) {
        return fail("no home screen after the login as demo");
    }
    auto* tabs = home->findChild<QTabBar*>(u"modeTabs"_s);
    if (!tabs) {
        return fail("no mode tabs: not in phone mode");
    }
    tabs->setCurrentIndex(2); // "Kopieren": asks the scanner for the printer
    JoblistScanList* copies = nullptr;
    if (!waitUntil([&] {
            copies = home->findChild<JoblistScanList*>(u"joblistCopyList"_s);
            return copies && copies->lockMark()->isLocked();
        })) {
        return fail("the copy list did not open with the printer reserved");
    }
    std::printf("copy list open on printer %s; warm-up %d s, then %d s sampled every %d s\n", qPrintable(kPrinter),
                warmUp, soak, sample);
    std::fflush(stdout);
    runFor(warmUp * 1000);

    const long rssStart = residentKb();
    const long heapStart = heapInUseKb();
    const int objectsStart = objectsIn(window);
    std::printf("%6s  %12s  %12s  %12s  %8s\n", "s", "resident kB", "growth kB", "heap kB", "objects");
    std::printf("%6d  %12ld  %12d  %12ld  %8d\n", 0, rssStart, 0, heapStart, objectsStart);
    std::fflush(stdout);
    for (int elapsed = sample; elapsed <= soak; elapsed += sample) {
        runFor(sample * 1000);
        if (home->mode() != JoblistMode::copy || !copies->lockMark()->isLocked()) {
            return fail("the copy list closed or lost its printer during the run");
        }
        const long rss = residentKb();
        std::printf("%6d  %12ld  %12ld  %12ld  %8d\n", elapsed, rss, rss - rssStart, heapInUseKb(), objectsIn(window));
        std::fflush(stdout);
    }
    const long growth = residentKb() - rssStart;
    const long heapGrowth = heapInUseKb() - heapStart;
    std::printf("resident memory grew by %ld kB in %d s (%.1f MB an hour); heap in use by %ld kB; objects in the "
                "window %d -> %d\n",
                growth, soak, double(growth) * 3600.0 / soak / 1000.0, heapGrowth, objectsStart, objectsIn(window));
    std::printf("goal under 1 MB (1000 kB) over 600 s: %s\n",
                soak < 600 ? "not judged (shorter run)" : (growth < 1000 ? "met" : "missed"));
    std::fflush(stdout);
    // Ends without tearing the program down: under a heap profiler everything still held at the
    // end, what grew included, then counts as never freed.
    std::_Exit(0);
}
