#include "core/TextReaderProcess.h"
#include "core/TextRecognizer.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Outcome = BackgroundTextReader::Outcome;
const QString reader = QStringLiteral(PELICARTA_TEST_READER);

qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size();
}

// Waits for one read's result, running the event loop; `readerId` gets the id of the process the read went
// to, taken as it is sent (once answered, an idle reader may end before anyone looks).
std::optional<BackgroundTextReader::Result> readWith(TextReaderProcess &process, const QString &path,
                                                     std::chrono::milliseconds limit = 60s,
                                                     qint64 *readerId = nullptr) {
    std::optional<BackgroundTextReader::Result> result;
    process.read(path, limit, [&result](const BackgroundTextReader::Result &r) { result = r; });
    if (readerId) *readerId = process.processId();
    EXPECT_FALSE(result) << "a read is answered later, never inside read()";
    EXPECT_TRUE(testsupport::becomes([&result] { return result.has_value(); })) << path.toStdString();
    return result;
}

TextReaderProcess::Options shell(const QString &script, std::chrono::milliseconds margin = 15s) {
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, margin};
}

class TextReaderProcessTest : public ::testing::Test {
protected:
    // The capture's file, its picture deflated `quality` (0 most, 100 least) as PNG's writer takes it.
    QString writeCapture(int quality = -1, const QString &name = QStringLiteral("captura.png")) {
        QImage page(700, 140, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(36);
        painter.setFont(font);
        painter.drawText(30, 80, QStringLiteral("Relatório trimestral 2026"));
        painter.end();
        image = page;
        const QString file = temp.file(name);
        EXPECT_TRUE(page.save(file, "png", quality));
        return file;
    }

    testsupport::TempFolder temp;
    QImage image;
};

} // namespace

TEST_F(TextReaderProcessTest, ReadsTheSameTextAsThisProcessGoesWhenIdleAndComesBackWithoutLeaking) {
    writeCapture();
    const QString here = TextRecognizer::recognize(image, 60s, TextRecognizer::Priority::background).result();
    ASSERT_FALSE(here.isEmpty());
    // The memory trim after each reader's end runs on a shared worker, whose thread holds a
    // descriptor while it lives: one is there already.
    QSemaphore started;
    QThreadPool::globalInstance()->start([&started] { started.release(); });
    started.acquire();
    const qsizetype descriptors = openDescriptors();
    {
        TextReaderProcess process({reader, {QStringLiteral("--read-text"), QStringLiteral("--idle-ms=300")}});
        qint64 lastPid = 0;
        for (int round = 0; round < 3; ++round) {
            // The same picture in a file of other bytes, each time: a reader reads it.
            const QString file = writeCapture(50 * round, QStringLiteral("captura-%1.png").arg(round));
            qint64 pid = 0;
            const auto result = readWith(process, file, 60s, &pid);
            ASSERT_TRUE(result) << "round " << round;
            EXPECT_EQ(result->outcome, Outcome::text);
            EXPECT_EQ(result->text, here);
            EXPECT_EQ(result->size, image.size());
            EXPECT_NE(pid, 0);
            EXPECT_NE(pid, lastPid) << "a new reader each round";
            lastPid = pid;
            // Idle, it ends by itself.
            EXPECT_TRUE(testsupport::becomes([&process] { return process.processId() == 0; })) << "round " << round;
        }
        const auto junk = temp.file(QStringLiteral("lixo.png"));
        QFile(junk).open(QIODevice::WriteOnly);
        EXPECT_EQ(readWith(process, junk).value().outcome, Outcome::notAPicture);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(TextReaderProcessTest, AReaderThatDiesHangsOrTalksNonsenseEndsThatReadCrashedAndIsStartedAnew) {
    const QString file = writeCapture();
    // Dies on its first read; the next reader started is a real one.
    const QString marker = temp.file(QStringLiteral("crashed-once"));
    TextReaderProcess flaky(
        shell(QStringLiteral("[ -e '%1' ] && exec '%2' --read-text; touch '%1'; head -c 1 >/dev/null; kill -KILL $$")
                  .arg(marker, reader)));
    EXPECT_EQ(readWith(flaky, file).value().outcome, Outcome::crashed);
    EXPECT_EQ(readWith(flaky, file).value().outcome, Outcome::text);

    const QStringList broken = {
        QStringLiteral("head -c 1 >/dev/null; printf 'HTTP/1.1 200 OK\\r\\n\\r\\n'; exec sleep 30"),
        // A well-formed header claiming a 2 GB answer.
        QStringLiteral(
            "head -c 1 >/dev/null; printf 'PTR1\\002\\001\\000\\000\\000\\377\\377\\377\\177'; exec sleep 30"),
        QStringLiteral("exec sleep 30"), // never answers: killed at its deadline
        QStringLiteral("head -c 1 >/dev/null; exit 3"),
    };
    for (const QString &script : broken) {
        TextReaderProcess process(shell(script, 300ms));
        QElapsedTimer clock;
        clock.start();
        const auto result = readWith(process, file, 100ms);
        ASSERT_TRUE(result) << script.toStdString();
        EXPECT_EQ(result->outcome, Outcome::crashed) << script.toStdString();
        EXPECT_EQ(process.processId(), 0) << script.toStdString();
        // Waiting for the reader's own end would have taken its 30 s sleep.
        EXPECT_LT(clock.elapsed(), 30'000) << "no read waits for a broken reader's own end: " << script.toStdString();
    }

    TextReaderProcess missing({QStringLiteral("/nonexistent/pelicarta"), {}});
    EXPECT_EQ(readWith(missing, file).value().outcome, Outcome::notStarted);
}

TEST_F(TextReaderProcessTest, AReaderThatHadNoProcessorIsWaitedForPastItsLimitAndMargin) {
    const QString file = writeCapture();
    // Its answer comes after the limit and the margin went by, all of which it spent asleep, as a reader
    // waiting for a processor behind the user's work does.
    const QString answer = temp.file(QStringLiteral("resposta"));
    QFile frame(answer);
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly));
    frame.write(TextReaderFrames::encode(
        TextReaderFrames::Response{1, quint8(Outcome::text), 700, 140, QStringLiteral("Relatório")}));
    frame.close();
    TextReaderProcess starved(
        shell(QStringLiteral("head -c 1 >/dev/null; sleep 1.2; cat '%1'; exec sleep 30").arg(answer), 300ms));
    const auto result = readWith(starved, file, 300ms);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::text);
    EXPECT_EQ(result->text, QStringLiteral("Relatório"));
}

// A screen captured again, whose lossless copy holds the very bytes of the last one's, is answered
// as that one was without a reader process; a file of other bytes is read by one.
TEST_F(TextReaderProcessTest, AFileHoldingTheBytesOfOneReadBeforeIsAnsweredWithoutAReader) {
    const QString first = writeCapture(0, QStringLiteral("primeira.png"));
    TextReaderProcess process({reader, {QStringLiteral("--read-text"), QStringLiteral("--idle-ms=300")}});
    const auto read = readWith(process, first).value();
    ASSERT_EQ(read.outcome, Outcome::text);
    EXPECT_TRUE(testsupport::becomes([&process] { return process.processId() == 0; }));

    const QString again = temp.file(QStringLiteral("de-novo.png"));
    ASSERT_TRUE(QFile::copy(first, again));
    qint64 pid = -1;
    const auto known = readWith(process, again, 60s, &pid).value();
    EXPECT_EQ(pid, 0) << "no reader was started";
    EXPECT_EQ(known.outcome, Outcome::text);
    EXPECT_EQ(known.text, read.text);
    EXPECT_EQ(known.size, read.size);

    const auto other = readWith(process, writeCapture(100, QStringLiteral("outra.png")), 60s, &pid).value();
    EXPECT_NE(pid, 0);
    EXPECT_EQ(other.text, read.text);
}

TEST_F(TextReaderProcessTest, OnceTheIdleReaderHasEndedTheHeapFreedMeanwhileGoesBackToTheSystem) {
    if (!testsupport::usesSystemAllocator()) GTEST_SKIP() << "the heap's size is the sanitizer allocator's";
    const QString file = writeCapture();
    TextReaderProcess process({reader, {QStringLiteral("--read-text"), QStringLiteral("--idle-ms=300")}});
    ASSERT_EQ(readWith(process, file).value().outcome, Outcome::text);
    // 16 MB freed below a block still held: the allocator keeps it until it is trimmed.
    std::vector<void *> blocks;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(std::malloc(64 * 1024));
        std::memset(blocks.back(), 1, 64 * 1024);
    }
    for (size_t i = 0; i + 1 < blocks.size(); ++i) std::free(blocks[i]);
    const qint64 held = testsupport::anonymousResidentKb();
    ASSERT_GT(held, 16 * 1024);
    EXPECT_TRUE(testsupport::becomes([&process] { return process.processId() == 0; }));
    EXPECT_TRUE(testsupport::becomes([held] { return testsupport::anonymousResidentKb() < held - 8 * 1024; }))
        << held << " kB before, " << testsupport::anonymousResidentKb() << " kB after";
    std::free(blocks.back());
}
