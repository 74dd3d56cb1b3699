#include <QAbstractButton>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "joblist/joblist_bloc.h"
#include "quit_guard.h"
#include "session_screen_fixture.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Quitting by the window (Ctrl+Q closes it) while work would be lost.
class QuitGuardTest : public test::SessionScreenTest {
protected:
    QuitGuardTest() {
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        backend.on(u"POST"_s, u"/jobs/queue"_s, 202, "\"u-1\"");
        backend.on(u"PUT"_s, u"/jobs/7/options"_s, 205);
    }
    ~QuitGuardTest() override {
        backend.release();
        closeSession();
    }

    void SetUp() override {
        startSession();
        new QuitGuard(window, *session, clock);
    }

    QDialog* question() const {
        const auto dialogs = window.findChildren<QDialog*>();
        for (QDialog* d : dialogs) {
            if (d->isVisible()) {
                return d;
            }
        }
        return nullptr;
    }
    void pressCtrlQ() { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); }
    void closeWindow() { window.close(); }
};

TEST_F(QuitGuardTest, NothingOnItsWayClosesAtOnce) {
    closeWindow();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(QuitGuardTest, AnUploadOnItsWayIsLeftOnlyWhenTheUserSaysSo) {
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    units().upload.onUpload("%PDF-1.4", u"brief.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=brief.pdf"_s) == 1; }));

    closeWindow();
    ASSERT_TRUE(test::eventually([&] { return question() != nullptr; }));
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(question(), Qt::Key_Escape); // the safe answer: go on uploading
    ASSERT_TRUE(test::eventually([&] { return question() == nullptr; }));
    EXPECT_TRUE(window.isVisible());

    closeWindow();
    ASSERT_TRUE(test::eventually([&] { return question() != nullptr; }));
    QAbstractButton* leave = nullptr;
    for (auto* button : question()->findChildren<QAbstractButton*>()) {
        if (button->text() == u"Trotzdem beenden"_s) {
            leave = button;
        }
    }
    ASSERT_TRUE(leave);
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_TRUE(test::eventually([&] { return !window.isVisible(); }));
}

TEST_F(QuitGuardTest, AnEditOnItsWayIsGivenItsMomentToArrive) {
    backend.hold(u"PUT"_s, u"/jobs/7/options"_s);
    JobOptions options = JobOptions::fresh();
    options.copies = 2;
    units().joblist.onUpdateOptionsById(7, options);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"PUT /jobs/7/options"_s) == 1; }));

    closeWindow();
    EXPECT_TRUE(window.isVisible()) << "waits for the answer";
    backend.release();
    EXPECT_TRUE(test::eventually([&] {
        clock.advance(100ms);
        return !window.isVisible();
    })) << "and then ends";
}

TEST_F(QuitGuardTest, AnEditWithoutAnAnswerEndsAfterItsMoment) {
    backend.hold(u"PUT"_s, u"/jobs/7/options"_s);
    units().joblist.onUpdateOptionsById(7, JobOptions::fresh());
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"PUT /jobs/7/options"_s) == 1; }));
    closeWindow();
    clock.advance(QuitGuard::kEditWait - 200ms);
    EXPECT_TRUE(window.isVisible());
    clock.advance(400ms);
    EXPECT_TRUE(test::eventually([&] { return !window.isVisible(); }));
}

} // namespace
} // namespace quirevo
