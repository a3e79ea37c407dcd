/*
 * Tests StoredCapture's open and copy against real files in a temporary folder. The fixture
 * installs a recording pasteboard as the shared one and writes two files: a 64 × 48 PNG, and one
 * that starts like a PNG but holds no picture. Results come back after the call returns, so each
 * check waits with testsupport::becomes for a callback, a recorded notice or a counter. One test
 * keeps captures through RecentsStore to check the content rectangle noted with a HEIC file, and
 * that the note is dropped once the file's bytes are replaced.
 */
#include "history/RecentsStore.h"
#include "history/StoredCapture.h"
#include "platform/AtomicFile.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "support/PlatformFakes.h"
#include "support/RecordingNotifier.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

class StoredCaptureTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    testsupport::RecordingNotifier notices;
    testsupport::RecordingPasteboard pasteboard;
    QString readable;
    QString unreadable;

    void SetUp() override {
        // StoredCapture::copy writes to the shared pasteboard, so pointing it at the recording one
        // lets the test read back items and the write count; TearDown clears it so nothing later
        // reaches this fixture's member after it is destroyed.
        platform::Pasteboard::setSharedForTesting(&pasteboard);
        readable = temp.file(QStringLiteral("inteira.png"));
        ASSERT_TRUE(testsupport::filledImage(64, 48, Qt::darkGreen).save(readable));
        unreadable = temp.file(QStringLiteral("estragada.png"));
        // The file exists and begins like a PNG header but cannot be decoded, which drives the
        // "cannot be read" path rather than the "gone" one.
        ASSERT_TRUE(platform::writeFileAtomically(unreadable, "\x89PNG not really"));
    }
    void TearDown() override { platform::Pasteboard::setSharedForTesting(nullptr); }
};

} // namespace

TEST_F(StoredCaptureTest, OpeningReadsOffTheMainThreadAndTellsAFileThatIsGoneFromOneThatCannotBeRead) {
    QObject context;
    std::optional<QImage> opened;
    std::optional<QRect> content;
    int gone = 0;
    // The first callback receives the decoded image and the optional content rectangle; the second
    // runs only when the file is absent.
    const auto open = [&](const QString &path) {
        StoredCapture::open(
            path, &context,
            [&](const QImage &image, const std::optional<QRect> &noted) {
                opened = image;
                content = noted;
            },
            [&] { ++gone; });
    };
    open(readable);
    EXPECT_FALSE(opened); // the main thread does not wait for the decoding
    ASSERT_TRUE(testsupport::becomes([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->size(), QSize(64, 48));
    EXPECT_FALSE(content); // a file without a note: balanced by its own pixels
    EXPECT_TRUE(notices.told.isEmpty());

    // A file that went away is the caller's to forget; nothing is shown.
    open(temp.file(QStringLiteral("ausente.png")));
    // A missing file only bumps `gone` and records no notice.
    ASSERT_TRUE(testsupport::becomes([&] { return gone == 1; }));
    EXPECT_TRUE(notices.told.isEmpty());

    // One that is there but no picture says so, as a copy of it does.
    opened.reset();
    open(unreadable);
    ASSERT_TRUE(testsupport::becomes([&] { return !notices.told.isEmpty(); }));
    EXPECT_EQ(notices.last(), QStringLiteral("Não foi possível abrir — O arquivo da captura não pôde ser lido."));
    EXPECT_EQ(notices.lastKind(), ToastKind::failure);
    EXPECT_FALSE(opened);
    // The unreadable file reported a failure notice instead, so `gone` is still 1 from the missing
    // file.
    EXPECT_EQ(gone, 1);
}

// A capture kept as HEIC is opened with the content its exact pixels showed, noted with its file; once
// something rewrote the file, the note says nothing of its picture.
TEST_F(StoredCaptureTest, AKeptHeicIsOpenedWithTheContentItsExactPixelsShowed) {
    platform::UserDefaults defaults(temp.file(QStringLiteral("defaults.json")));
    RecentsStore store(defaults, temp.file(QStringLiteral("Recentes")));
    ASSERT_TRUE(store.isCompact());
    // Each capture is a blue screen with a light window; the content noted with the kept file is
    // expected to equal that window's rectangle.
    const auto capture = [](QRect window) {
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(QColor(0x2E, 0x5E, 0x8C));
        QPainter(&screen).fillRect(window, QColor(0xFA, 0xFA, 0xFA));
        return screen;
    };
    const QString kept = store.add(capture({61, 41, 251, 181}));
    ASSERT_TRUE(kept.endsWith(QStringLiteral(".heic"))) << kept.toStdString();
    QObject context;
    const auto opened = [&](const QString &path) {
        // The outer optional stays empty until the callback runs; the inner one is nullopt when
        // the file carries no note.
        std::optional<std::optional<QRect>> content;
        StoredCapture::open(
            path, &context, [&](const QImage &, const std::optional<QRect> &noted) { content = noted; }, [] {});
        EXPECT_TRUE(testsupport::becomes([&] { return content.has_value(); }));
        // If the wait times out, this yields nullopt instead of throwing, and the failed EXPECT
        // above reports it.
        return content.value_or(std::nullopt);
    };
    EXPECT_EQ(opened(kept), QRect(61, 41, 251, 181));

    // Another capture's bytes written into the same file, which keeps its note.
    const QString other = store.add(capture({11, 21, 301, 201}));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    // The two files differ in size, so writing one's bytes over the other is a visible change to
    // the kept file.
    ASSERT_NE(otherFile.size(), QFileInfo(kept).size());
    QFile rewritten(kept);
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(rewritten.write(otherFile.readAll()), otherFile.size());
    rewritten.close();
    // The kept file now holds another picture's bytes, so its note no longer describes them and no
    // content comes back; the other file still opens with its own rectangle.
    EXPECT_EQ(opened(kept), std::nullopt);
    EXPECT_EQ(opened(other), QRect(11, 21, 301, 201));
}

TEST_F(StoredCaptureTest, CopyingPutsTheOriginalOnTheClipboardOrSaysItCannotBeRead) {
    const QImage thumbnail = testsupport::filledImage(8, 6, Qt::darkGreen);
    // The thumbnail only illustrates the notice; the clipboard must receive the original 64 × 48
    // PNG.
    StoredCapture::copy(readable, thumbnail);
    ASSERT_TRUE(testsupport::becomes([&] { return !notices.told.isEmpty(); }));
    EXPECT_EQ(notices.last(), QStringLiteral("Copiado — Cole com Ctrl+V em qualquer app"));
    EXPECT_EQ(notices.told.last().picture.size(), thumbnail.size());
    ASSERT_FALSE(pasteboard.items.isEmpty());
    EXPECT_EQ(pasteboard.items.first().first, QStringLiteral("image/png"));
    EXPECT_EQ(QImage::fromData(pasteboard.items.first().second).size(), QSize(64, 48));

    // Not a picture, or gone: the clipboard keeps what it held.
    const int writes = pasteboard.writes;
    for (const QString &path : {unreadable, temp.file(QStringLiteral("ausente.png"))}) {
        notices.told.clear();
        StoredCapture::copy(path, thumbnail);
        ASSERT_TRUE(testsupport::becomes([&] { return !notices.told.isEmpty(); }));
        EXPECT_EQ(notices.last(), QStringLiteral("Não foi possível copiar — O arquivo da captura não pôde ser lido."));
        EXPECT_EQ(notices.lastKind(), ToastKind::failure);
    }
    EXPECT_EQ(pasteboard.writes, writes);
}
