#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include "eventually.h"
#include "platform/desktop/single_instance.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using Role = SingleInstance::Role;

// A later start claims from another thread: its hand-over waits for an answer that the running
// program's event loop, on this thread, gives.
Role claimElsewhere(const QString& folder, const QString& key, const QStringList& files,
                    const ActivationTokens& tokens = {}) {
    QFuture<Role> later = QtConcurrent::run([=] { return SingleInstance(folder, key).claim(files, tokens); });
    EXPECT_TRUE(test::eventually([&] { return later.isFinished(); }, std::chrono::seconds(20)));
    return later.result();
}

class SingleInstanceTest : public testing::Test {
protected:
    // Each test gets its own empty folder, so the tests can all use the key "k" without meeting
    // each other's lock or socket.
    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheRunningProgram) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claim({u"/tmp/erste.pdf"_s}), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    // A blank and a line break inside the names show that the list arrives with its boundaries
    // intact: two files, not three.
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {u"/tmp/a b.pdf"_s, u"/tmp/zeile\nzwei.txt"_s}), Role::HandedOver);
    // A start without files is handed over too and still raises the signal, with an empty list.
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {}), Role::HandedOver);

    ASSERT_TRUE(test::eventually([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0][0].toStringList(), (QStringList{u"/tmp/a b.pdf"_s, u"/tmp/zeile\nzwei.txt"_s}));
    EXPECT_EQ(received[1][0].toStringList(), QStringList());
    // Only this user can reach the socket.
    EXPECT_EQ(QFile::permissions(runtime.filePath(u"orbel-quirevo-k.socket"_s)) & 0077, 0);
}

TEST_F(SingleInstanceTest, ALaterStartsActivationTokensComeWithItsFiles) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claim({}), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    const ActivationTokens wayland{u"gnome-shell/Orbel Quirevo/1234-5-host_TIME42"_s, {}};
    const ActivationTokens x11{{}, u"xfce4-panel-17-host_TIME987654"_s};
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {u"/tmp/a.pdf"_s}, wayland), Role::HandedOver);
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {}, x11), Role::HandedOver);
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {}), Role::HandedOver);

    ASSERT_TRUE(test::eventually([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{u"/tmp/a.pdf"_s});
    EXPECT_EQ(received[0][1].value<ActivationTokens>(), wayland);
    EXPECT_EQ(received[1][1].value<ActivationTokens>(), x11);
    EXPECT_EQ(received[2][1].value<ActivationTokens>(), ActivationTokens{});
}

// The hidden start at the desktop login finds the program running: its window stays as it is.
TEST_F(SingleInstanceTest, AStartUnlessRunningLeavesTheRunningProgramAlone) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claimUnlessRunning(), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    QFuture<Role> quiet =
        QtConcurrent::run([&] { return SingleInstance(runtime.path(), u"k"_s).claimUnlessRunning(); });
    ASSERT_TRUE(test::eventually([&] { return quiet.isFinished(); }));
    EXPECT_EQ(quiet.result(), Role::Running);
    // A hand-over after it arrives alone: the quiet start sent nothing before it.
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {u"/tmp/a.pdf"_s}), Role::HandedOver);
    ASSERT_TRUE(test::eventually([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{u"/tmp/a.pdf"_s});
}

TEST_F(SingleInstanceTest, TheHandOverOfAnEarlierVersionStillBringsItsFiles) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claim({}), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    // What a start of the version before sent: its mark and the files, nothing more.
    QLocalSocket earlier;
    earlier.connectToServer(runtime.filePath(u"orbel-quirevo-k.socket"_s));
    ASSERT_TRUE(earlier.waitForConnected(5000)) << earlier.errorString().toStdString();
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x4f515331) << QStringList{u"/tmp/alt.pdf"_s};
    earlier.write(message);

    ASSERT_TRUE(test::eventually([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{u"/tmp/alt.pdf"_s});
    EXPECT_EQ(received[0][1].value<ActivationTokens>(), ActivationTokens{});
    ASSERT_TRUE(test::eventually([&] { return earlier.bytesAvailable() > 0; }));
    EXPECT_EQ(earlier.read(1), QByteArray("k"));
}

TEST_F(SingleInstanceTest, ProgramsOfOtherDataFoldersRunSideBySide) {
    SingleInstance one(runtime.path(), SingleInstance::keyOf(u"/home/a/daten"_s));
    SingleInstance two(runtime.path(), SingleInstance::keyOf(u"/home/a/andere"_s));
    EXPECT_EQ(one.claim({}), Role::First);
    EXPECT_EQ(two.claim({}), Role::First);
    // A trailing slash does not change the key, so both spellings of a folder lead to the same
    // instance.
    EXPECT_EQ(SingleInstance::keyOf(u"/home/a/daten"_s), SingleInstance::keyOf(u"/home/a/daten/"_s));
}

TEST_F(SingleInstanceTest, TheNextProgramTakesOverWhatAnEndedOneLeft) {
    {
        // The inner scope ends this instance before the next one claims the same key.
        SingleInstance ended(runtime.path(), u"k"_s);
        ASSERT_EQ(ended.claim({}), Role::First);
    }
    // A socket file left behind by a program that was killed.
    QFile left(runtime.filePath(u"orbel-quirevo-k.socket"_s));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();

    SingleInstance next(runtime.path(), u"k"_s);
    ASSERT_EQ(next.claim({}), Role::First);
    ASSERT_TRUE(next.listen()) << next.errorText().toStdString();
    QSignalSpy received(&next, &SingleInstance::filesReceived);
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, {u"/tmp/x.pdf"_s}), Role::HandedOver);
    EXPECT_TRUE(test::eventually([&] { return received.size() == 1; }));
}

// 2,200 long names are more than the running program takes in one message: they go in parts.
TEST_F(SingleInstanceTest, AVeryLongListOfFilesArrivesWholeInItsOrder) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claim({}), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);
    QStringList files;
    for (int i = 0; i < 2200; ++i) {
        files.append(u"/home/anna/Dokumente/"_s + QString(260, u'x') + QString::number(i) + u".pdf"_s);
    }
    EXPECT_EQ(claimElsewhere(runtime.path(), u"k"_s, files), Role::HandedOver);
    QStringList arrived;
    EXPECT_TRUE(test::eventually([&] {
        arrived.clear();
        for (const auto& part : received) {
            arrived += part[0].toStringList();
        }
        return arrived.size() >= files.size();
    }));
    EXPECT_EQ(arrived, files);
    EXPECT_GT(received.size(), 1) << "in parts";
}

// A running program that is stopped (SIGSTOP) takes the files once it runs on: the later start
// says so instead of "does not answer", which would make the user start again and get them twice.
TEST_F(SingleInstanceTest, FilesHandedToAStoppedProgramAreReportedAsNotYetConfirmed) {
    SingleInstance running(runtime.path(), u"k"_s);
    ASSERT_EQ(running.claim({}), Role::First);
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &SingleInstance::filesReceived);
    // On this thread, which the running program's event loop shares: it cannot answer meanwhile.
    SingleInstance later(runtime.path(), u"k"_s, std::chrono::milliseconds(300));
    EXPECT_EQ(later.claim({u"/tmp/x.pdf"_s}), Role::Unconfirmed);
    EXPECT_TRUE(later.errorText().contains(u"not confirmed"_s)) << later.errorText().toStdString();
    ASSERT_TRUE(test::eventually([&] { return received.size() == 1; })) << "it takes them once it runs on";
    EXPECT_EQ(received[0][0].toStringList(), QStringList{u"/tmp/x.pdf"_s});
}

TEST_F(SingleInstanceTest, AProgramThatHoldsTheLockButDoesNotAnswerIsReported) {
    // It claims but never listens, so the later start finds the key taken and nobody to talk to.
    SingleInstance silent(runtime.path(), u"k"_s);
    ASSERT_EQ(silent.claim({}), Role::First);
    QFuture<QString> later = QtConcurrent::run([folder = runtime.path()] {
        // The short limit of 300 ms ends the wait. Any role other than Unanswered gives an empty
        // string, which fails the text check below.
        SingleInstance instance(folder, u"k"_s, std::chrono::milliseconds(300));
        return instance.claim({u"/tmp/x.pdf"_s}) == Role::Unanswered ? instance.errorText() : QString();
    });
    ASSERT_TRUE(test::eventually([&] { return later.isFinished(); }));
    EXPECT_TRUE(later.result().contains(u"does not answer"_s)) << later.result().toStdString();
}

// A program that cannot listen keeps no lock: later starts would wait for an answer that never comes.
TEST_F(SingleInstanceTest, AProgramThatCannotListenLetsGoOfTheLock) {
    SingleInstance first(runtime.path(), u"k"_s);
    ASSERT_EQ(first.claim({}), Role::First);
    // Something in the socket's place that is not a socket left by an ended program.
    ASSERT_TRUE(QDir(runtime.path()).mkdir(u"orbel-quirevo-k.socket"_s));
    ASSERT_FALSE(first.listen());
    EXPECT_FALSE(first.errorText().isEmpty());

    QFuture<Role> later = QtConcurrent::run([folder = runtime.path()] {
        return SingleInstance(folder, u"k"_s, std::chrono::milliseconds(300)).claim({u"/tmp/x.pdf"_s});
    });
    ASSERT_TRUE(test::eventually([&] { return later.isFinished(); }));
    EXPECT_EQ(later.result(), Role::First);
}

// A socket's address holds about a hundred bytes; a deeper runtime folder takes no socket.
TEST_F(SingleInstanceTest, InARuntimeFolderTooDeepForASocketEveryStartRunsAlone) {
    QString deep = runtime.path();
    while (deep.size() < 103) {
        deep += u"/ordner"_s;
    }
    deep = deep.left(103);
    ASSERT_TRUE(QDir().mkpath(deep));
    SingleInstance first(deep, SingleInstance::keyOf(u"/home/a/daten"_s));
    EXPECT_EQ(first.claim({}), Role::Alone);
    EXPECT_FALSE(first.errorText().isEmpty());

    QFuture<Role> later = QtConcurrent::run([deep] {
        return SingleInstance(deep, SingleInstance::keyOf(u"/home/a/daten"_s), std::chrono::milliseconds(300))
            .claim({u"/tmp/x.pdf"_s});
    });
    ASSERT_TRUE(test::eventually([&] { return later.isFinished(); }));
    EXPECT_EQ(later.result(), Role::Alone);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheProgramRunsAlone) {
    // The folder is never created, so the role is Alone rather than First.
    SingleInstance instance(runtime.filePath(u"fehlt"_s), u"k"_s);
    EXPECT_EQ(instance.claim({}), Role::Alone);
}

} // namespace
} // namespace quirevo
