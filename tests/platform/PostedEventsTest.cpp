#include "support/Waiting.h"

#include <QProcess>

#include <gtest/gtest.h>

// A process whose event loop ended with a future's continuation still queued ends, rather than waiting
// for itself as Qt deletes that event.
TEST(PostedEventsTest, AContinuationLeftInTheQueueDoesNotHoldTheEndingProcess) {
    QProcess probe;
    probe.start(QStringLiteral(PELICARTA_ENDING_PROBE), {QStringLiteral("--discard")});
    ASSERT_TRUE(probe.waitForStarted());
    const bool ended = testsupport::becomes([&] { return probe.state() == QProcess::NotRunning; });
    if (!ended) {
        probe.kill();
        probe.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the process never ended";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
}
