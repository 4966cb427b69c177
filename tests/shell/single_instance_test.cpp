// One running program per user: a second start raises the first and ends with 0.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>

#include "shell/single_instance.h"
#include "tests/shell/shell_test_support.h"

namespace {

TEST(SingleInstance, SecondClaimRaisesTheFirst) {
    SingleInstance first("r730-test-instance");
    ASSERT_TRUE(first.Claim());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
    {
        SingleInstance second("r730-test-instance");
        EXPECT_FALSE(second.Claim());
        EXPECT_TRUE(second.Answered());
    }
    EXPECT_TRUE(WaitFor([&] { return raised == 1; }));
    // The socket is the user's own, beside the lock, not in a shared folder.
    const QString socket = InstanceSocketPath("r730-test-instance");
    EXPECT_TRUE(socket.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + "/"))
        << socket.toStdString();
    EXPECT_TRUE(QFileInfo::exists(socket));
}

// A lock held by an instance that does not answer: the second start says so.
TEST(SingleInstance, ALockWhoseHolderDoesNotAnswerIsReported) {
    QLockFile held(QFileInfo(InstanceSocketPath("r730-test-silent")).path() +
                   "/r730-test-silent.lock");
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance second("r730-test-silent");
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.Answered());
}

TEST(SingleInstance, SecondProgramExitsWithZeroAndTheFirstKeepsRunning) {
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(R730CFG, {"--simulate=mouse"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first is up once its socket answers.
    ASSERT_TRUE(WaitFor(
        [] {
            QLocalSocket probe;
            probe.connectToServer(InstanceSocketPath(DefaultInstanceKey()));
            return probe.waitForConnected(100);
        },
        10000));

    QProcess second;
    second.start(R730CFG, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

}  // namespace
