#include "core/Exporter.h"
#include "core/Settings.h"
#include "history/CaptureWriter.h"
#include "history/RecentsStore.h"
#include "platform/ThreadPriority.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>

#include <gtest/gtest.h>

namespace {

QImage picture(int w, int h, QColor color = QColor(40, 120, 220)) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class CaptureWriterTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    platform::UserDefaults defaults{temp.file(QStringLiteral("defaults.json"))};
    QString folder = temp.file(QStringLiteral("Recentes"));
    std::atomic<int> encodings{0};

    // PNG files, counting the encodings.
    std::unique_ptr<RecentsStore> makeStore() {
        defaults.setBool(Settings::historyCompact.key(), false);
        return std::make_unique<RecentsStore>(defaults, folder, [this](const QImage &image, const ExportSettings &s) {
            ++encodings;
            return Exporter::encode(image, s);
        });
    }
    static int waitingFiles(const CaptureWriter &writer) {
        return int(QDir(writer.waitingFolder()).entryList(QDir::Files).size());
    }
};

} // namespace

// While a copy is on its way to the clipboard no encoding starts: the oldest captures wait in memory, the
// rest as files. Once the copy is done they are all written; quitting never waits for a copy.
TEST_F(CaptureWriterTest, UrgentWorkHoldsEncodingsBackUntilItEndsOrTheApplicationQuits) {
    auto store = makeStore();
    CaptureWriter &writer = store->writer();
    writer.beginUrgentWork();
    const QDateTime first(QDate(2026, 3, 14), QTime(9, 5, 27));
    for (int i = 0; i < 4; ++i) store->addInBackground(picture(40, 30), first.addSecs(i));
    ASSERT_TRUE(testsupport::becomes([&] { return waitingFiles(writer) == 4 - CaptureWriter::heldWaiting; }));
    testsupport::settle();
    EXPECT_EQ(encodings, 0);
    EXPECT_EQ(writer.pendingCount(), 4);
    EXPECT_EQ(store->fileCount(), 0);

    writer.endUrgentWork();
    ASSERT_TRUE(testsupport::becomes([&] { return writer.pendingCount() == 0; }));
    EXPECT_EQ(store->fileCount(), 4);
    EXPECT_EQ(waitingFiles(writer), 0);

    // The end of the application does not wait for a copy that will never reach the clipboard.
    writer.beginUrgentWork();
    store->addInBackground(picture(40, 30), first.addSecs(10));
    EXPECT_TRUE(writer.waitForPending());
    EXPECT_EQ(store->fileCount(), 5);
    writer.endUrgentWork();
}

// The display going away takes the event loop with it: what the writer holds only in memory goes to the
// waiting folder at once, and the next start writes every capture, in order.
TEST_F(CaptureWriterTest, WhatIsHeldInMemoryIsSavedWithoutTheEventLoopAndWrittenAtTheNextStart) {
    auto store = makeStore();
    store->writer().beginUrgentWork();
    const QDateTime first(QDate(2026, 3, 14), QTime(9, 5, 27));
    for (int i = 0; i < CaptureWriter::heldWaiting; ++i) store->addInBackground(picture(40, 30), first.addSecs(i));
    EXPECT_EQ(waitingFiles(store->writer()), 0);
    store->writer().saveHeld();
    EXPECT_EQ(waitingFiles(store->writer()), CaptureWriter::heldWaiting);
    EXPECT_EQ(encodings, 0);

    store.reset(); // the process ends here
    auto next = makeStore();
    ASSERT_TRUE(testsupport::becomes([&] { return next->writer().pendingCount() == 0; }));
    EXPECT_EQ(next->fileCount(), CaptureWriter::heldWaiting);
    EXPECT_EQ(waitingFiles(next->writer()), 0);
}

// Quitting on a machine whose processors are taken: an encoder that has not ended by the deadline is not
// waited for. Its capture waits in the waiting folder with the others (written there from memory at
// once) and the encoder, when it ends, writes nothing; the next start writes every capture once.
TEST_F(CaptureWriterTest, QuittingLeavesAnEncodingThatRunsPastItsDeadlineToTheWaitingFolder) {
    QSemaphore release;
    std::atomic<bool> held{false};
    const auto unblock = qScopeGuard([&] { release.release(); }); // whatever the test found
    defaults.setBool(Settings::historyCompact.key(), false);
    auto store = std::make_unique<RecentsStore>(defaults, folder, [&](const QImage &image, const ExportSettings &s) {
        held = true;
        release.acquire();
        return Exporter::encode(image, s);
    });
    CaptureWriter &writer = store->writer();
    writer.setEncodingsAtOnce(1);
    const QDateTime first(QDate(2026, 3, 14), QTime(9, 5, 27));
    // The first is encoded from memory, the second waits for it as a file.
    for (int i = 0; i < 2; ++i) store->addInBackground(picture(40, 30), first.addSecs(i));
    ASSERT_TRUE(testsupport::becomes([&] { return held && waitingFiles(writer) == 1; }));

    EXPECT_TRUE(writer.waitForPending(0, 0));
    EXPECT_EQ(waitingFiles(writer), 2);
    EXPECT_EQ(store->fileCount(), 0);

    release.release();
    platform::bulkThreads().waitForDone();
    testsupport::settle();
    EXPECT_EQ(store->fileCount(), 0);
    EXPECT_EQ(waitingFiles(writer), 2);

    store.reset(); // the process ends here
    auto next = makeStore();
    ASSERT_TRUE(testsupport::becomes([&] { return next->writer().pendingCount() == 0; }));
    EXPECT_EQ(next->fileCount(), 2);
    EXPECT_EQ(waitingFiles(next->writer()), 0);
}
