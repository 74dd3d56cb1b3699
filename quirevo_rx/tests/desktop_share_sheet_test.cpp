#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "platform/desktop/dbus_notifier.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/desktop/share_sheet_dialog.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The blank in the folder and the colons in the name show whether the path reaches each action
// unchanged. Only the path is used; no file is created here.
const QString kFile = u"/tmp/Quirevo test/DOC_2026-03-04 05:06:07.089.pdf"_s;

class DesktopShareSheetTest : public ::testing::Test {
protected:
    DesktopShareSheetTest() {
        window.resize(600, 500);
        window.show();
        window.activateWindow();
        // Key events and focusWidget() depend on an active window, so the keyboard tests need this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The clipboard belongs to the application and outlives a test. Clearing it lets an empty
        // clipboard mean that nothing was copied.
        QApplication::clipboard()->clear();
    }

    // Records what the sheet hands on; with `refused`, every program then reports that it could
    // not take it, as after the sheet has gone.
    ShareSheetActions recording() {
        return ShareSheetActions{
            [this](const QUrl& url, const ShareSheetActions::Failed& failed) {
                opened.append(url);
                refuseLater(failed);
            },
            [this](const QString& program, const QStringList& arguments, const ShareSheetActions::Failed& failed) {
                started.append(QStringList{program} + arguments);
                refuseLater(failed);
            },
        };
    }
    void refuseLater(const ShareSheetActions::Failed& failed) {
        if (refused) {
            QMetaObject::invokeMethod(
                &window, [failed] { failed(); }, Qt::QueuedConnection);
        }
    }

    ShareSheetDialog* openSheet(const QString& text) {
        DesktopShareSheet sheet(window, recording());
        EXPECT_TRUE(sheet.share(ShareRequest{
            .paths = {kFile},
            .mimeTypes = {u"application/pdf"_s},
            .subject = u"Quirevo Download"_s,
            .text = text,
            .finished = [this](ShareOutcome outcome) { outcomes.append(outcome); },
            .notTaken = [this](const QString& path) { notTaken.append(path); },
        }));
        ShareSheetDialog* dialog = nullptr;
        EXPECT_TRUE(test::eventually([&] {
            dialog = window.findChild<ShareSheetDialog*>(u"shareSheet"_s);
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    QMainWindow window;
    QList<QUrl> opened;
    QList<QStringList> started;
    QList<ShareOutcome> outcomes;
    bool refused = false;
    QStringList notTaken;
};

// What a button is found by, how it is labelled, and what it must leave behind. The fields left
// empty are compared too, so a button that also did something else would fail.
struct ActionCase {
    const char* name;
    const char16_t* button;
    const char16_t* label;
    QList<QUrl> opened;
    QList<QStringList> started;
    QString clipboard;
};

class DesktopShareSheetAction : public DesktopShareSheetTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(DesktopShareSheetAction, EachButtonActsOnTheFileAndClosesTheSheet) {
    const ActionCase& c = GetParam();
    ShareSheetDialog* dialog = openSheet(u"report.pdf"_s);
    ASSERT_NE(dialog, nullptr);
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromUtf16(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf16(c.label));
    EXPECT_EQ(button->accessibleName(), QString::fromUtf16(c.label));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    EXPECT_TRUE(test::eventually([&] { return !window.findChild<ShareSheetDialog*>(); })) << "closed and gone";
    EXPECT_EQ(outcomes, QList{ShareOutcome::HandedOn}) << "the file must outlive the sheet";
    EXPECT_TRUE(notTaken.isEmpty());
}

// A program that reports back that it could not take the file is heard of after the sheet has
// gone, with the file's path, so that the window can say so.
TEST_P(DesktopShareSheetAction, AProgramThatCouldNotTakeTheFileIsHeardOf) {
    const ActionCase& c = GetParam();
    refused = true;
    ShareSheetDialog* dialog = openSheet(u"report.pdf"_s);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromUtf16(c.button)), Qt::LeftButton);
    const QStringList expected = c.clipboard.isEmpty() ? QStringList{kFile} : QStringList{};
    EXPECT_TRUE(test::eventually([&] { return !window.findChild<ShareSheetDialog*>() && notTaken == expected; }))
        << notTaken.join(u", ").toStdString();
}

// ShowFolder must open the parent folder and not the file. Mail takes its subject from the title
// of the request, "Quirevo Download", although the sheet itself is titled with the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopShareSheetAction,
    ::testing::Values(ActionCase{"Open", u"shareOpen", u"Öffnen", {QUrl::fromLocalFile(kFile)}, {}, {}},
                      ActionCase{"ShowFolder",
                                 u"shareShowFolder",
                                 u"Im Ordner zeigen",
                                 {QUrl::fromLocalFile(u"/tmp/Quirevo test"_s)},
                                 {},
                                 {}},
                      ActionCase{"CopyPath", u"shareCopyPath", u"Pfad kopieren", {}, {}, kFile},
                      ActionCase{"Mail",
                                 u"shareMail",
                                 u"Per E-Mail senden",
                                 {},
                                 {{u"xdg-email"_s, u"--subject"_s, u"Quirevo Download"_s, u"--attach"_s, kFile}},
                                 {}}),
    test::CaseName());

TEST_F(DesktopShareSheetTest, IsTitledWithTheNameAndWorksFromTheKeyboard) {
    ShareSheetDialog* dialog = openSheet(u"report.pdf"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"report.pdf"_s);

    // Tab reaches every action in turn; Enter presses the one that has the focus.
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        // The key goes to whatever has the focus at that moment, so the round follows the real tab
        // order. Stops that are not buttons are passed over.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
            reached.append(button->objectName());
        }
    }
    EXPECT_TRUE(reached.contains(u"shareCopyPath"_s)) << reached.join(u", ").toStdString();
    auto* copy = dialog->findChild<QAbstractButton*>(u"shareCopyPath"_s);
    // The focus is set directly here, so that the check of Enter does not depend on where the tab
    // round ended.
    copy->setFocus();
    QTest::keyClick(copy, Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), kFile);
}

TEST_F(DesktopShareSheetTest, EscapeClosesWithoutActing) {
    ShareSheetDialog* dialog = openSheet(QString());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"DOC_2026-03-04 05:06:07.089.pdf"_s) << "the file's own name without a text";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(test::eventually([&] { return !window.findChild<ShareSheetDialog*>(); }));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(outcomes, QList{ShareOutcome::Dismissed});
}

TEST_F(DesktopShareSheetTest, NothingToShareShowsNothing) {
    DesktopShareSheet sheet(window, recording());
    // A request without files is turned down with false, and no dialog may be left in the window.
    EXPECT_FALSE(sheet.share(ShareRequest{}));
    EXPECT_EQ(window.findChild<ShareSheetDialog*>(), nullptr);
}

// Notification services read a body as markup: a file name from an options file others may have
// written must stay text.
struct MarkupCase {
    const char* name;
    QString text;
    QString body;
};

class NotificationBodies : public testing::TestWithParam<MarkupCase> {};

TEST_P(NotificationBodies, AreTextForAMarkupReader) {
    EXPECT_EQ(DbusNotifier::bodyMarkup(GetParam().text), GetParam().body);
}

// Angle brackets and ampersands are escaped while quotation marks stay as they are. An entity
// already in the text gets its ampersand escaped as well, so the reader sees the characters of the
// file name and not what they would stand for.
INSTANTIATE_TEST_SUITE_P(Names, NotificationBodies,
                         testing::Values(MarkupCase{"Plain", u"\"Bericht\" wird hochgeladen"_s,
                                                    u"\"Bericht\" wird hochgeladen"_s},
                                         MarkupCase{"Link", u"<a href=\"http://x\">hier</a>"_s,
                                                    u"&lt;a href=\"http://x\"&gt;hier&lt;/a&gt;"_s},
                                         MarkupCase{"Image", u"<img src=\"file:///etc/passwd\"/>"_s,
                                                    u"&lt;img src=\"file:///etc/passwd\"/&gt;"_s},
                                         MarkupCase{"Entity", u"A&amp;B & C"_s, u"A&amp;amp;B &amp; C"_s}),
                         test::CaseName());

} // namespace
} // namespace quirevo
