#include <QAbstractButton>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "drain_events.h"
#include "joblist/joblist_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "quit_guard.h"
#include "session_screen_fixture.h"
#include "session_settled.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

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
        // Answers held on their way end before the session does, or their calls outlive the test.
        backend.release();
        if (session) {
            EXPECT_TRUE(test::sessionSettled(units()));
        }
        closeSession();
    }

    void SetUp() override {
        startSession();
        guard = new QuitGuard(window, *session, clock);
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
    // Reserves printer 44332 as an open scan or copy list has it.
    void reservePrinter() {
        backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202, "\"r-1\"");
        backend.on(u"DELETE"_s, u"/printers/44332/queue"_s, 205);
        units().printQueue.onSetDeviceId(u"44332"_s);
        units().printQueue.onLockDevice();
        ASSERT_TRUE(test::settled(units().printQueue));
        ASSERT_TRUE(units().printQueue.state()->isLocked);
    }

    QuitGuard* guard = nullptr;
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

// The guard ends with its session while its question is still open: the answer then closes nothing.
TEST_F(QuitGuardTest, AnAnswerAfterTheGuardIsGoneDoesNothing) {
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    units().upload.onUpload("%PDF-1.4", u"brief.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=brief.pdf"_s) == 1; }));
    closeWindow();
    ASSERT_TRUE(test::eventually([&] { return question() != nullptr; }));
    delete guard;
    guard = nullptr;
    QAbstractButton* leave = nullptr;
    for (auto* button : question()->findChildren<QAbstractButton*>()) {
        if (button->text() == u"Trotzdem beenden"_s) {
            leave = button;
        }
    }
    ASSERT_TRUE(leave);
    QTest::mouseClick(leave, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return question() == nullptr; }));
    test::drainEvents();
    EXPECT_TRUE(window.isVisible());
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

// The ways the program is asked to end: by the window (Ctrl+Q closes it too), or by the system.
enum class Ending { CloseWindow, Terminate };

struct EndingCase {
    const char* name;
    Ending ending;
};

class QuitGuardEndings : public QuitGuardTest, public testing::WithParamInterface<EndingCase> {
protected:
    void end() {
        switch (GetParam().ending) {
        case Ending::CloseWindow:
            closeWindow();
            break;
        case Ending::Terminate:
            guard->endProgram();
            break;
        }
    }
};

TEST_P(QuitGuardEndings, AReservedPrinterIsReleasedBeforeTheProgramEnds) {
    reservePrinter();
    backend.hold(u"DELETE"_s, u"/printers/44332/queue"_s);
    end();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"DELETE /printers/44332/queue"_s) == 1; }));
    EXPECT_TRUE(window.isVisible()) << "waits for the release to be answered";
    backend.release();
    EXPECT_TRUE(test::eventually([&] {
        clock.advance(100ms);
        return !window.isVisible();
    }));
    EXPECT_EQ(backend.count(u"DELETE /printers/44332/queue"_s), 1);
}

TEST_P(QuitGuardEndings, AReleaseWithoutAnAnswerEndsAfterItsMoment) {
    reservePrinter();
    backend.hold(u"DELETE"_s, u"/printers/44332/queue"_s);
    end();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"DELETE /printers/44332/queue"_s) == 1; }));
    clock.advance(QuitGuard::kEditWait - 200ms);
    EXPECT_TRUE(window.isVisible());
    clock.advance(400ms);
    EXPECT_TRUE(test::eventually([&] { return !window.isVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitGuardEndings,
                         testing::Values(EndingCase{"CloseWindow", Ending::CloseWindow},
                                         EndingCase{"Terminate", Ending::Terminate}),
                         test::CaseName());

TEST_F(QuitGuardTest, AReleasedPrinterIsNotReleasedAgain) {
    reservePrinter();
    units().printQueue.onDelete();
    ASSERT_TRUE(test::settled(units().printQueue));
    closeWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(backend.count(u"DELETE /printers/44332/queue"_s), 1);
}

TEST_F(QuitGuardTest, AnUploadLeftAfterTheQuestionStillReleasesThePrinter) {
    reservePrinter();
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    units().upload.onUpload("%PDF-1.4", u"brief.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=brief.pdf"_s) == 1; }));
    closeWindow();
    ASSERT_TRUE(test::eventually([&] { return question() != nullptr; }));
    EXPECT_EQ(backend.count(u"DELETE /printers/44332/queue"_s), 0) << "the user may still stay";
    for (auto* button : question()->findChildren<QAbstractButton*>()) {
        if (button->text() == u"Trotzdem beenden"_s) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"DELETE /printers/44332/queue"_s) == 1; }));
    EXPECT_TRUE(test::eventually([&] {
        clock.advance(100ms);
        return !window.isVisible();
    }));
}

TEST_F(QuitGuardTest, TerminatingLeavesAnUploadWithoutAsking) {
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    units().upload.onUpload("%PDF-1.4", u"brief.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=brief.pdf"_s) == 1; }));
    guard->endProgram();
    EXPECT_TRUE(test::eventually([&] {
        clock.advance(100ms);
        return !window.isVisible();
    }));
    EXPECT_EQ(question(), nullptr) << "nobody is there to answer when the system ends the program";
}

} // namespace
} // namespace quirevo
