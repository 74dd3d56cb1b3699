#include "printer_choice.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app_scope.h"
#include "blocs/camera_bloc.h"
#include "common/clock.h"
#include "console.h"
#include "platform/plugin_registry.h"
#include "platform/qr_scanner.h"
#include "widgets/dialog_result.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString invalidCodeText() {
    return QCoreApplication::translate(
        "PrinterChoice",
        "Es wurde kein gültiger QR-Code gescannt. Bitte nutze die QR Codes auf den Displays der Drucker.");
}
QString noPermissionText() {
    return QCoreApplication::translate("PrinterChoice",
                                       "Keine Berechtigung zum Nutzen der Kamera. Bitte erlaube dies in den "
                                       "Einstellungen um den Druck per QR-Code zu nutzen.");
}
QString cancelledText() {
    return QCoreApplication::translate("PrinterChoice", "QR-Code Scan wurde abgebrochen");
}

QString orNull(const std::optional<QString>& text) {
    return text.value_or(u"null"_s);
}

// Digits with an optional sign and nothing else: no blanks, no other bases.
std::optional<int> parseWholeNumber(const QString& text) {
    static const QRegularExpression wholeNumber(u"^[+-]?[0-9]+$"_s);
    if (!wholeNumber.match(text).hasMatch()) {
        return std::nullopt;
    }
    // The pattern sets no limit on the length, so toInt() has to catch overflow: "99999999999"
    // matches but gives none. A sign is accepted, "+12" being 12.
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QString describe(const QrScanPlatformError& e) {
    return u"PlatformException(%1, %2, %3, null)"_s.arg(e.code, orNull(e.message), orNull(e.details));
}

QString describe(const QrScanFormatError& e) {
    return u"FormatException: "_s + e.message;
}

// The invalid-code message, shown after the permission message has had its time.
void showInvalidCodeAfter(SnackBar* permission, QWidget* window, Clock& clock) {
    // Bound to the window, not to the screen, so the message still comes when the screen has
    // closed by then. `clock` is captured by reference and has to outlive the wait.
    QObject::connect(permission, &SnackBar::dismissed, window, [window, &clock] {
        // Waits for the old message to be gone; a message shown by someone else meanwhile wins.
        QMetaObject::invokeMethod(
            window,
            [window, &clock] {
                const auto shown = window->findChildren<SnackBar*>(u"snackBar"_s, Qt::FindDirectChildrenOnly);
                if (shown.isEmpty()) {
                    showSnackBar(window, clock, invalidCodeText(), 5s);
                }
            },
            Qt::QueuedConnection);
    });
}

// A scan's device number; `noCamera` when there was nothing to scan with, and no message shown.
struct DeviceScan {
    std::optional<int> number;
    bool noCamera = false;
};

QCoro::Task<DeviceScan> scanDeviceId(QWidget* screen, const AppScope& app) {
    QPointer<QWidget> guard(screen);
    Clock& clock = app.clock;
    writeConsole(u"scanning qr code"_s);
    QrScanner* scanner = app.plugins.find<QrScanner>();
    // GCC 12: see docs/logic_units.md, coroutine checklist (co_await inside ?:).
    QrScanResult result = QrScanNoCamera{u"no QR scanner on this system"_s};
    if (scanner) {
        result = co_await scanner->scan();
    }
    if (!guard) {
        co_return DeviceScan{};
    }
    if (const auto* none = std::get_if<QrScanNoCamera>(&result)) {
        writeConsole(u"no camera: "_s + none->reason);
        co_return DeviceScan{.noCamera = true};
    }

    std::optional<QString> text;
    SnackBar* permissionMessage = nullptr;
    if (const auto* scanned = std::get_if<QrScanText>(&result)) {
        text = scanned->text;
        writeConsole(u"qr code scanned: "_s + scanned->text);
    } else if (const auto* platform = std::get_if<QrScanPlatformError>(&result)) {
        writeConsole(u"exception while scanning barcode: "_s + describe(*platform));
        writeConsole(u"PlatformException: "_s + platform->code + u' ' + orNull(platform->details) + u' ' +
                     orNull(platform->message));
        if (platform->code == u"PERMISSION_NOT_GRANTED"_s) {
            permissionMessage = showSnackBar(screen, clock, noPermissionText(), 5s);
        }
    } else if (const auto* format = std::get_if<QrScanFormatError>(&result)) {
        writeConsole(u"exception while scanning barcode: "_s + describe(*format));
        writeConsole(u"FormatException: "_s + format->message + u' ' +
                     (format->offset ? QString::number(*format->offset) : u"null"_s) + u' ' + orNull(format->source));
        if (format->message == u"Invalid envelope"_s) {
            showSnackBar(screen, clock, cancelledText(), 3s);
        } else {
            showSnackBar(screen, clock, invalidCodeText(), 5s);
        }
        co_return DeviceScan{};
    } else {
        writeConsole(u"exception while scanning barcode: "_s + std::get<QrScanOtherError>(result).description);
    }

    std::optional<int> number;
    if (text && text->size() == 5) {
        number = parseWholeNumber(*text);
    }
    if (!number) {
        if (permissionMessage) {
            showInvalidCodeAfter(permissionMessage, screen->window(), clock);
        } else {
            showSnackBar(screen, clock, invalidCodeText(), 5s);
        }
    }
    co_return DeviceScan{.number = number};
}

} // namespace

QCoro::Task<std::optional<int>> getDeviceId(QWidget* screen, const AppScope& app) {
    // GCC 12: see docs/logic_units.md (temporaries in a co_await).
    QCoro::Task<DeviceScan> scanning = scanDeviceId(screen, app);
    const DeviceScan scan = co_await std::move(scanning);
    co_return scan.number;
}

QCoro::Task<std::optional<QString>> selectPrinterDialog(QWidget* screen) {
    // The dialog belongs to the screen's window and is destroyed with it, even during the wait
    // below; the QPointer then turns null.
    QPointer<QDialog> dialog = new QDialog(screen ? screen->window() : nullptr);
    dialog->setObjectName(u"printerDialog"_s);
    dialog->setWindowTitle(QCoreApplication::translate("PrinterChoice", "Drucker manuell eingeben"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(300);

    auto* heading = new QLabel(QCoreApplication::translate("PrinterChoice", "Drucker manuell eingeben"), dialog);
    heading->setObjectName(u"printerDialogHeading"_s);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);

    auto* field = new QLineEdit(dialog);
    field->setObjectName(u"printerNumber"_s);
    field->setPlaceholderText(QCoreApplication::translate("PrinterChoice", "z.B. 44332"));
    field->setAccessibleName(QCoreApplication::translate("PrinterChoice", "Drucker manuell eingeben"));
    field->setFrame(false);
    // Only a hint to on-screen keyboards; letters from a real keyboard still get in, so callers
    // that need a number must parse the text.
    field->setInputMethodHints(Qt::ImhDigitsOnly);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading);
    layout->addWidget(field);

    // Shared with the connections, which may outlive this frame when the dialog is dismissed.
    auto typed = std::make_shared<std::optional<QString>>();
    // textEdited reports the user's edits only. Without one the value stays none, while typing and
    // then deleting leaves an empty string.
    QObject::connect(field, &QLineEdit::textEdited, dialog, [typed](const QString& text) { *typed = text; });
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [d = dialog.data()] { d->accept(); });

    dialog->open();
    field->setFocus();
    // open() returns at once; the coroutine waits here until the dialog has an outcome.
    const int outcome = co_await DialogResult(dialog.data());
    if (!dialog) {
        co_return std::nullopt;
    }
    // Deferred, because the dialog may still be handling the event that ended it. The typed text
    // lives in its own shared storage and is not affected.
    dialog->deleteLater();
    if (outcome != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *typed;
}

QCoro::Task<std::optional<QString>> choosePrintDeviceId(QWidget* screen, const AppScope& app) {
    QPointer<QWidget> guard(screen);
    if (!app.cameraBloc.state()->cameraDisabled) {
        QCoro::Task<DeviceScan> scanning = scanDeviceId(screen, app); // GCC 12: as in getDeviceId
        const DeviceScan scan = co_await std::move(scanning);
        if (!scan.noCamera || !guard) {
            co_return scan.number ? std::optional<QString>(QString::number(*scan.number)) : std::nullopt;
        }
    }
    // Without a camera, as with the camera switched off.
    std::optional<QString> typed = co_await selectPrinterDialog(screen);
    if (!typed || typed->isEmpty()) {
        co_return std::nullopt;
    }
    co_return typed;
}

QCoro::Task<std::optional<int>> chooseDeviceNumber(QWidget* screen, const AppScope& app) {
    QPointer<QWidget> guard(screen);
    if (!app.cameraBloc.state()->cameraDisabled) {
        QCoro::Task<DeviceScan> scanning = scanDeviceId(screen, app); // GCC 12: as in getDeviceId
        const DeviceScan scan = co_await std::move(scanning);
        if (!scan.noCamera || !guard) {
            co_return scan.number;
        }
    }
    const std::optional<QString> typed = co_await selectPrinterDialog(screen);
    co_return typed ? parseWholeNumber(*typed) : std::nullopt;
}

} // namespace quirevo
