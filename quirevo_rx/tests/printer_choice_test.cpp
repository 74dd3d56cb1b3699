#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app_scope.h"
#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_qr_scanner.h"
#include "pages/printer_choice.h"
#include "platform/plugin_registry.h"
#include "run_task.h"
#include "snack_bar_log.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The expected texts are compared exactly. This one also covers failures that have no message of
// their own, and it follows the permission message.
const QString kInvalid =
    u"Es wurde kein gültiger QR-Code gescannt. Bitte nutze die QR Codes auf den Displays der Drucker."_s;
const QString kPermission = u"Keine Berechtigung zum Nutzen der Kamera. Bitte erlaube dies in den Einstellungen um "
                            "den Druck per QR-Code zu nutzen."_s;
const QString kCancelled = u"QR-Code Scan wurde abgebrochen"_s;

class PrinterChoiceTest : public ::testing::Test {
protected:
    PrinterChoiceTest() {
        auto plugin = std::make_unique<test::FakeQrScanner>();
        // The registry takes ownership in the next line, so the plain pointer is kept to set
        // results and count scans while the registry lives.
        scanner = plugin.get();
        plugins.add(u"QrScannerPlugin"_s, std::move(plugin));
        // The window becomes the owner of the screen, which is why the member is a plain pointer
        // that is not deleted here.
        window.setCentralWidget(screen);
        window.resize(600, 700);
        window.show();
        window.activateWindow();
        // Needed for keyboard focus: openDialog() waits until the field has it, which cannot
        // happen in an inactive window. EXPECT is used because ASSERT does not compile in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QDialog* openDialog() const {
        QDialog* dialog = nullptr;
        // The dialog may open some time after the task starts, so it is searched for again on each
        // try. Waiting for the focus as well makes sure that the dialog is ready for keys.
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = window.findChild<QDialog*>(u"printerDialog"_s);
                return dialog && dialog->isVisible() && QApplication::focusWidget() == field(dialog);
            },
            3000);
        EXPECT_TRUE(shown) << "the dialog opens with its field focused";
        // Null after a timeout, so callers have to check before they use the dialog.
        return shown ? dialog : nullptr;
    }

    static QLineEdit* field(QDialog* dialog) { return dialog->findChild<QLineEdit*>(u"printerNumber"_s); }

    // Types `text` into the open dialog (a backspace for each '\b') and ends with `key`.
    void answerDialog(const QString& text, Qt::Key key) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        for (const QChar c : text) {
            // A real key press lets the dialog notice an edit that ends in an empty field, which
            // is not the same as an untouched one.
            if (c == u'\b') {
                QTest::keyClick(field(dialog), Qt::Key_Backspace);
            } else {
                QTest::keyClicks(field(dialog), QString(c));
            }
        }
        QTest::keyClick(field(dialog), key);
    }

    void disableCamera() {
        camera->onDisable();
        // The new setting is in force once the unit has published it, so a choice started earlier
        // could still see the camera enabled.
        ASSERT_TRUE(test::eventually([&] { return camera->state()->cameraDisabled; }));
    }

    // The order of these members matters. The units refer to the store, and the scope refers to
    // the settings, plugins, units and clock, so each is declared after what it uses and destroyed
    // before it.
    test::FakeClock clock;
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    test::FakeQrScanner* scanner = nullptr;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"de"_s});
    AppScope app{settings, TargetPlatform::Android, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
    QMainWindow window;
    QWidget* screen = new QWidget;
    test::SnackBarLog messages{window};
};

struct ScanCase {
    const char* name;
    // Holds either the scanned text or one of three kinds of error: format, platform or other.
    QrScanResult scan;
    std::optional<int> number;
    // Each message with its time on screen, in the order they appear.
    QList<std::pair<QString, std::chrono::milliseconds>> messages;
    // Compared together with the line break, so the console line has to end exactly where this
    // text ends.
    const char16_t* consoleLine;
};

class GetDeviceId : public PrinterChoiceTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(GetDeviceId, GivesTheNumberOrNoneWithTheMessages) {
    const ScanCase& c = GetParam();
    scanner->setResult(c.scan);

    // Starts before the task, since the lines are printed while it runs.
    testing::internal::CaptureStdout();
    const std::optional<int> number = test::runTask(getDeviceId(screen, app));
    // A second message waits for the first to have had its time.
    clock.advance(5s);
    // Gives the event loop a turn, in which the due message is shown.
    QTest::qWait(0);
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    EXPECT_EQ(number, c.number);
    QList<std::pair<QString, std::chrono::milliseconds>> shown;
    for (const test::SnackBarLog::Entry& entry : messages.entries()) {
        shown.append({entry.text, entry.duration});
    }
    EXPECT_EQ(shown, c.messages);
    EXPECT_TRUE(console.startsWith(u"scanning qr code\n"_s)) << console.toStdString();
    EXPECT_TRUE(console.contains(QString::fromUtf16(c.consoleLine) + u'\n')) << console.toStdString();
}

// A scan counts only with exactly five digits: "44332" gives 44332, while "443321" is too long and
// " 4433" has five characters but one is a blank. An empty text is treated as invalid, yet the
// "Invalid envelope" error is reported as cancelled, for 3 s and without the invalid message.
// Refused permission is the one case with two messages. Absent error details are printed as
// "null".
INSTANTIATE_TEST_SUITE_P(
    Cases, GetDeviceId,
    ::testing::Values(
        ScanCase{"FiveDigits", QrScanText{u"44332"_s}, 44332, {}, u"qr code scanned: 44332"},
        ScanCase{"SixDigits", QrScanText{u"443321"_s}, std::nullopt, {{kInvalid, 5s}}, u"qr code scanned: 443321"},
        ScanCase{"FiveNonDigits", QrScanText{u"4a33x"_s}, std::nullopt, {{kInvalid, 5s}}, u"qr code scanned: 4a33x"},
        ScanCase{
            "BlanksAreNoNumber", QrScanText{u" 4433"_s}, std::nullopt, {{kInvalid, 5s}}, u"qr code scanned:  4433"},
        ScanCase{"CancelledAsEmptyText", QrScanText{u""_s}, std::nullopt, {{kInvalid, 5s}}, u"qr code scanned: "},
        ScanCase{"CancelledAsFormatError",
                 QrScanFormatError{u"Invalid envelope"_s, std::nullopt, std::nullopt},
                 std::nullopt,
                 {{kCancelled, 3s}},
                 u"FormatException: Invalid envelope null null"},
        ScanCase{"OtherFormatError",
                 QrScanFormatError{u"Unexpected end"_s, 3, u"abc"_s},
                 std::nullopt,
                 {{kInvalid, 5s}},
                 u"FormatException: Unexpected end 3 abc"},
        ScanCase{"PermissionRefused",
                 QrScanPlatformError{u"PERMISSION_NOT_GRANTED"_s, u"no camera found"_s, u"refused"_s},
                 std::nullopt,
                 {{kPermission, 5s}, {kInvalid, 5s}},
                 u"PlatformException: PERMISSION_NOT_GRANTED no camera found refused"},
        ScanCase{"OtherPlatformError",
                 QrScanPlatformError{u"CAMERA_BUSY"_s, std::nullopt, std::nullopt},
                 std::nullopt,
                 {{kInvalid, 5s}},
                 u"PlatformException: CAMERA_BUSY null null"},
        ScanCase{"OtherError",
                 QrScanOtherError{u"bad state"_s},
                 std::nullopt,
                 {{kInvalid, 5s}},
                 u"exception while scanning barcode: bad state"}),
    test::CaseName());

TEST_F(PrinterChoiceTest, RefusedPermissionShowsTheInvalidCodeMessageOnlyAfterItsOwn) {
    scanner->setResult(QrScanPlatformError{u"PERMISSION_NOT_GRANTED"_s, std::nullopt, std::nullopt});
    // The task ends with no number before the second message is due; that message comes later,
    // driven by the clock.
    EXPECT_EQ(test::runTask(getDeviceId(screen, app)), std::nullopt);
    // One millisecond short of the 5 s, so this step and the next pin the exact moment of the
    // change.
    clock.advance(4999ms);
    QTest::qWait(0);
    EXPECT_EQ(messages.texts(), QStringList{kPermission}) << "the permission message stays readable";

    clock.advance(1ms);
    ASSERT_TRUE(test::becomes([&] { return messages.texts(); }, QStringList{kPermission, kInvalid}));
    // The recorder lists both messages, so the label itself is checked to see which one is on
    // screen.
    auto* shown = window.findChild<QLabel*>(u"snackBar"_s);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), kInvalid);
}

TEST_F(PrinterChoiceTest, AMessageShownMeanwhileIsNotReplacedByTheLateOne) {
    scanner->setResult(QrScanPlatformError{u"PERMISSION_NOT_GRANTED"_s, std::nullopt, std::nullopt});
    EXPECT_EQ(test::runTask(getDeviceId(screen, app)), std::nullopt);
    // Replaces the permission message and is to last 10 s. At 6 s the late message would have been
    // due for a second, but this one is still showing, so the late one is dropped.
    showSnackBar(screen, clock, u"Gedruckt"_s, 10s);
    clock.advance(6s);
    QTest::qWait(0);
    EXPECT_EQ(messages.texts(), (QStringList{kPermission, u"Gedruckt"_s}));
}

struct DialogCase {
    const char* name;
    QString typed; // '\b' is a backspace
    Qt::Key key;
    // No value means dismissed or never edited; an empty text means that the user typed and then
    // erased it.
    std::optional<QString> text;
};

class SelectPrinterDialog : public PrinterChoiceTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SelectPrinterDialog, GivesTheTypedTextOnEnterOnly) {
    const DialogCase& c = GetParam();
    // Started but not run to its end, because the dialog has to be answered while the task is
    // waiting for it.
    auto task = test::startTask(selectPrinterDialog(screen));
    answerDialog(c.typed, c.key);
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(task.result(), c.text);
    // The dialog must be gone from the window, not just hidden; this may happen a little after the
    // result is there.
    EXPECT_TRUE(test::eventually([&] { return !window.findChild<QDialog*>(u"printerDialog"_s); }));
}

// Both Enter keys accept, and the text is passed on unchecked, as "A-12" shows. "4\b" gives an
// empty text, while Enter on the untouched field gives none. Escape drops even a complete number.
INSTANTIATE_TEST_SUITE_P(Cases, SelectPrinterDialog,
                         ::testing::Values(DialogCase{"TypedAndEnter", u"44332"_s, Qt::Key_Return, u"44332"_s},
                                           DialogCase{"KeypadEnter", u"44332"_s, Qt::Key_Enter, u"44332"_s},
                                           DialogCase{"TypedAsItIs", u"A-12"_s, Qt::Key_Return, u"A-12"_s},
                                           DialogCase{"NeverEdited", u""_s, Qt::Key_Return, std::nullopt},
                                           DialogCase{"EditedToEmpty", u"4\b"_s, Qt::Key_Return, u""_s},
                                           DialogCase{"DismissedUntouched", u""_s, Qt::Key_Escape, std::nullopt},
                                           DialogCase{"DismissedAfterTyping", u"44332"_s, Qt::Key_Escape,
                                                      std::nullopt}),
                         test::CaseName());

TEST_F(PrinterChoiceTest, DialogShowsItsHeadingAndHint) {
    auto task = test::startTask(selectPrinterDialog(screen));
    QDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* heading = dialog->findChild<QLabel*>(u"printerDialogHeading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), u"Drucker manuell eingeben"_s);
    // Relative to the dialog font, so it holds for any default size: 10 pt would give 13 pt. The
    // tolerance absorbs rounding.
    EXPECT_NEAR(heading->font().pointSizeF(), dialog->font().pointSizeF() * 1.3, 0.01);
    EXPECT_EQ(field(dialog)->placeholderText(), u"z.B. 44332"_s);
    EXPECT_FALSE(field(dialog)->hasFrame());
    // Ends the waiting task, which gives no text, just as after Escape.
    dialog->reject();
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(task.result(), std::nullopt);
}

struct CallerCase {
    const char* name;
    bool cameraDisabled;
    // Set even when the camera is disabled: the TypedNumber row offers 11111 here and must still
    // give the typed 44332.
    QrScanResult scan;
    QString typed;
    std::optional<QString> printId;
    std::optional<int> number;
};

class ChoosePrinter : public PrinterChoiceTest, public ::testing::WithParamInterface<CallerCase> {};

TEST_P(ChoosePrinter, FollowsTheCameraSetting) {
    const CallerCase& c = GetParam();
    if (c.cameraDisabled) {
        disableCamera();
    }
    scanner->setResult(c.scan);

    auto printId = test::startTask(choosePrintDeviceId(screen, app));
    // With the camera enabled no dialog opens, and answering one would run into the timeout.
    if (c.cameraDisabled) {
        answerDialog(c.typed, Qt::Key_Return);
    }
    ASSERT_TRUE(printId.waitDone());
    EXPECT_EQ(printId.result(), c.printId);

    // The second choice begins after the first is done, since the dialog is looked up by its
    // object name. It gets the same input, which shows how the two functions differ in their
    // results.
    auto number = test::startTask(chooseDeviceNumber(screen, app));
    if (c.cameraDisabled) {
        answerDialog(c.typed, Qt::Key_Return);
    }
    ASSERT_TRUE(number.waitDone());
    EXPECT_EQ(number.result(), c.number);
    // Each of the two choices scans once, and with the camera disabled the scanner is not touched.
    EXPECT_EQ(scanner->scans(), c.cameraDisabled ? 0 : 2);
}

// A scan passes through a number, so "04433" becomes the print id "4433". Typed text is kept for
// the print id, so "0815" stays as it is while the device number is 815, and "A1" is a print id
// but no number. An erased input counts as no choice here, although the dialog itself gives an
// empty text for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePrinter,
    ::testing::Values(CallerCase{"ScannedNumber", false, QrScanText{u"44332"_s}, {}, u"44332"_s, 44332},
                      CallerCase{
                          "ScannedLeadingZeroIsSentAsNumber", false, QrScanText{u"04433"_s}, {}, u"4433"_s, 4433},
                      CallerCase{"ScannedNothingValid", false, QrScanText{u"hello"_s}, {}, std::nullopt, std::nullopt},
                      CallerCase{"TypedNumber", true, QrScanText{u"11111"_s}, u"44332"_s, u"44332"_s, 44332},
                      CallerCase{"TypedTextIsSentUnchecked", true, QrScanText{}, u"0815"_s, u"0815"_s, 815},
                      CallerCase{"TypedNonNumber", true, QrScanText{}, u"A1"_s, u"A1"_s, std::nullopt},
                      CallerCase{"TypedThenErased", true, QrScanText{}, u"4\b"_s, std::nullopt, std::nullopt},
                      CallerCase{"NothingTyped", true, QrScanText{}, u""_s, std::nullopt, std::nullopt}),
    test::CaseName());

// Phones without a camera, or without the camera module, choose the printer by its number.
struct NoCameraCase {
    const char* name;
    bool scannerInstalled;
};

class ChoosePrinterWithoutCamera : public PrinterChoiceTest, public ::testing::WithParamInterface<NoCameraCase> {};

TEST_P(ChoosePrinterWithoutCamera, AsksForTheNumberAsWithTheCameraSwitchedOff) {
    scanner->setResult(QrScanNoCamera{u"no video input"_s});
    PluginRegistry none;
    AppScope without{settings, TargetPlatform::Android, none, DBStoreProvider(store), *theme, *camera, *locale, clock};
    const AppScope& used = GetParam().scannerInstalled ? app : without;

    auto printId = test::startTask(choosePrintDeviceId(screen, used));
    answerDialog(u"44332"_s, Qt::Key_Return);
    ASSERT_TRUE(printId.waitDone());
    EXPECT_EQ(printId.result(), u"44332"_s);

    auto number = test::startTask(chooseDeviceNumber(screen, used));
    answerDialog(u"10001"_s, Qt::Key_Return);
    ASSERT_TRUE(number.waitDone());
    EXPECT_EQ(number.result(), 10001);
    clock.advance(5s);
    QTest::qWait(0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoosePrinterWithoutCamera,
                         ::testing::Values(NoCameraCase{"ScannerFindsNone", true}, NoCameraCase{"NoScanner", false}),
                         test::CaseName());

} // namespace
} // namespace quirevo
