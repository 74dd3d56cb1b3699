#include "open_externally.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include "app_scope.h"
#include "platform/file_opener.h"
#include "platform/url_opener.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace std::chrono_literals;

namespace {

// Long enough to reach for the button.
constexpr auto kOfferTime = 10s;

// Says that nothing opened `what` and offers to copy it, if the window is still there.
void offerCopy(const QPointer<QWidget>& place, Clock& clock, const QString& text, const QString& copyLabel,
               const QString& what) {
    if (!place) {
        return;
    }
    showSnackBar(place, clock, text, kOfferTime, copyLabel, [place, &clock, what] {
        QGuiApplication::clipboard()->setText(what);
        if (place) {
            showSnackBar(place, clock, QCoreApplication::translate("OpenExternally", "In die Zwischenablage kopiert"),
                         3s);
        }
    });
}

} // namespace

void sayFileNotOpened(QWidget* place, Clock& clock, const QString& path) {
    offerCopy(place, clock,
              QCoreApplication::translate("OpenExternally", "Kein Programm konnte die Datei %1 öffnen.").arg(path),
              QCoreApplication::translate("OpenExternally", "Pfad kopieren"), path);
}

void sayAddressNotOpened(QWidget* place, Clock& clock, const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    offerCopy(place, clock,
              QCoreApplication::translate("OpenExternally", "Kein Programm konnte die Adresse %1 öffnen.").arg(address),
              QCoreApplication::translate("OpenExternally", "Adresse kopieren"), address);
}

void openUrlExternally(QWidget* place, const AppScope& app, const QUrl& url) {
    auto failed = [place = QPointer(place), &clock = app.clock, url] { sayAddressNotOpened(place, clock, url); };
    if (UrlOpener* opener = app.plugins.find<UrlOpener>()) {
        opener->openUrlWatched(url, failed);
    } else {
        failed();
    }
}

void openFileExternally(QWidget* place, const AppScope& app, const QString& path) {
    auto failed = [place = QPointer(place), &clock = app.clock, path] { sayFileNotOpened(place, clock, path); };
    if (FileOpener* opener = app.plugins.find<FileOpener>()) {
        opener->openFileWatched(path, failed);
    } else {
        failed();
    }
}

} // namespace quirevo
