#include "support/RecognitionCorpus.h"

#include "core/TextRecognizer.h"
#include "pagetext/PageText.h"
#include "platform/StringTables.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;
using platform::TextLine;

namespace {

// A mark the layout pass takes for a line of text: `strokes` thin upright strokes side by side,
// 12 pixels tall at scale 1.
void drawMark(QImage &page, QPoint at, int strokes, int scale = 1) {
    QPainter p(&page);
    for (int i = 0; i < strokes; ++i) p.fillRect(at.x() + 5 * scale * i, at.y(), 2 * scale, 12 * scale, Qt::black);
}

QImage blankPage(QSize size = QSize(1000, 1000)) {
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    return page;
}

// Reads a line image as the number of strokes across its middle, so that tests can tell the lines
// apart; or waits to be stopped, or fails, or stops on its own as an engine shutting down does. With
// `meet` set, no read ends before that many have run at once (or are stopped): how many the recognizer
// lets run side by side then shows however the machine schedules its threads.
std::chrono::nanoseconds threadProcessorTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

class FakeEngine : public platform::TextEngine {
public:
    bool runUntilCancelled = false;
    bool fail = false;
    bool stopsOnItsOwn = false;
    std::atomic<int> meet{0};
    std::chrono::milliseconds work{0};
    // Processor time spent at every step of the work, as an engine given a small share of a busy
    // machine's processor spends it.
    std::chrono::microseconds sips{0};
    QHash<int, QString> texts; // stroke count → text read, when not the count itself
    std::atomic<int> calls{0}, running{0}, mostRunning{0}, stopped{0};
    // As Tesseract does, each read leaves its scratch memory behind holding what it last wrote there,
    // different from one read to the next: the pictures made after it may be given those bytes.
    bool littering = false;

    platform::TextReadResult readLine(const QImage &line, qreal, const platform::CancelCheck &cancelled) override {
        const int call = ++calls;
        if (littering) {
            std::vector<std::unique_ptr<uchar[]>> scratch;
            for (int i = 0; i < 8; ++i) {
                const size_t size = size_t(line.sizeInBytes()) * size_t(i + 1) / 4 + 64;
                scratch.emplace_back(new uchar[size]);
                std::fill_n(scratch.back().get(), size, uchar(37 * call + i));
            }
        }
        const int now = ++running;
        for (int m = mostRunning; now > m && !mostRunning.compare_exchange_weak(m, now);) {}
        const auto done = qScopeGuard([this] { --running; });
        if (fail) throw platform::TextEngineError(QStringLiteral("broken"), platform::TextEngineError::Kind::failed);
        QElapsedTimer t;
        t.start();
        while (runUntilCancelled || t.elapsed() < work.count() || mostRunning < meet) {
            if (cancelled && cancelled()) {
                ++stopped;
                return {{}, true};
            }
            // They never all ran at once: the reads end, and the test says so.
            if (mostRunning < meet && t.elapsed() > testsupport::patienceMs) meet = 0;
            if (sips.count() > 0) {
                const auto from = threadProcessorTime();
                while (threadProcessorTime() - from < sips) {}
            }
            // A stuck or starved engine barely wakes: looking every 2 ms would be a share of the processor.
            QThread::msleep(runUntilCancelled || sips.count() > 0 ? 20 : 2);
        }
        if (stopsOnItsOwn) return {{}, true};
        const QImage grey = line.convertToFormat(QImage::Format_Grayscale8);
        const uchar *row = grey.constScanLine(grey.height() / 2);
        int strokes = 0, left = -1, right = -1;
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] >= 128) continue;
            if (x == 0 || row[x - 1] >= 128) ++strokes;
            left = left < 0 ? x : left;
            right = x;
        }
        const QString text = texts.value(strokes, QString::number(strokes));
        const QRectF box(left, 0, right - left + 1, grey.height());
        TextLine l{text, box, {}};
        for (qsizetype i = 0; i < text.size(); ++i)
            l.glyphs.append(
                {i, 1, QRectF(box.x() + box.width() * i / text.size(), 0, box.width() / text.size(), box.height())});
        return {{l}, false, 90};
    }
    int maxConcurrentReads() const override { return 3; }
    QByteArray identity() const override { return model; }
    QByteArray model = QByteArrayLiteral("strokes 1");
};

class TextRecognizerFakeTest : public ::testing::Test {
protected:
    void SetUp() override { TextRecognizer::setEngine(&engine); }
    void TearDown() override {
        engine.runUntilCancelled = false;
        engine.meet = 0;
        EXPECT_TRUE(testsupport::becomes([this] { return engine.running == 0; }));
        TextRecognizer::setEngine(nullptr);
    }
    QString read(const QImage &image) { return TextRecognizer::joinedText(TextRecognizer::readLines(image)); }
    FakeEngine engine;
};

template <typename T>
bool finishes(QFuture<T> &f) {
    return testsupport::becomes([&f] { return f.isFinished(); });
}

template <typename Error, typename T>
std::optional<Error> failureOf(QFuture<T> &f) {
    try {
        f.waitForFinished();
    } catch (const Error &e) {
        return e;
    } catch (...) {}
    return std::nullopt;
}

// Reader processes of one login started one after the other, each taking over what the last one
// remembered in their file (TextReaderChild); the last one's memory goes with this.
struct ReaderProcesses {
    testsupport::TempFolder temp;
    const QString file = temp.file(QStringLiteral("lines"));
    ~ReaderProcesses() { TextRecognizer::rememberBackgroundLines(0); }
    void startAgain() const {
        TextRecognizer::rememberBackgroundLines(0);
        TextRecognizer::rememberBackgroundLines(100, file);
    }
    // What the reader process answers for `page`.
    static QString text(const QImage &page) {
        return TextRecognizer::recognize(page, 1h, TextRecognizer::Priority::background).result();
    }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST_F(TextRecognizerFakeTest, MergesLinesInRowsLeftToRightHigherRowsFirstWithoutBlankOnes) {
    // Pieces of a row on one baseline are one line, left to right, though the longer right one is
    // read first.
    QImage page = blankPage();
    drawMark(page, {100, 100}, 3);
    drawMark(page, {600, 100}, 7);
    EXPECT_EQ(read(page), QStringLiteral("3 7"));
    // A pixel off is still one row.
    page = blankPage();
    drawMark(page, {600, 494}, 4);
    drawMark(page, {100, 495}, 5);
    EXPECT_EQ(read(page), QStringLiteral("5 4"));
    // One under the other: the higher one first, wherever it starts.
    page = blankPage();
    drawMark(page, {100, 530}, 5);
    drawMark(page, {100, 490}, 4);
    EXPECT_EQ(read(page), QStringLiteral("4\n5"));
    // Apart, on rows of their own: blocks side by side, the left one first.
    page = blankPage();
    drawMark(page, {100, 510}, 5);
    drawMark(page, {600, 490}, 4);
    EXPECT_EQ(read(page), QStringLiteral("5\n4"));
    // A line read as nothing but spaces is no line.
    engine.texts[6] = QStringLiteral("   ");
    page = blankPage();
    drawMark(page, {100, 100}, 3);
    drawMark(page, {100, 300}, 6);
    drawMark(page, {100, 500}, 8);
    EXPECT_EQ(read(page), QStringLiteral("3\n8"));
}

TEST_F(TextRecognizerFakeTest, CopiesLabelValueRowsAsLinesAndBlocksSideBySideOneAfterTheOther) {
    // A form: labels and their values on shared baselines, the values further right than any
    // label's end; a title over both.
    QImage page = blankPage();
    drawMark(page, {100, 60}, 9);
    for (int i = 0; i < 4; ++i) {
        drawMark(page, {100, 120 + 40 * i}, 2 + i);
        drawMark(page, {400, 120 + 40 * i}, 12 + i);
    }
    EXPECT_EQ(read(page), QStringLiteral("9\n2 12\n3 13\n4 14\n5 15"));
    // Two windows side by side whose lines lie between each other's, though their titles are level: the
    // left one whole, then the right one.
    page = blankPage();
    drawMark(page, {60, 40}, 2);
    drawMark(page, {560, 40}, 3);
    for (int i = 0; i < 5; ++i) drawMark(page, {60, 100 + 30 * i}, 4 + i);
    for (int i = 0; i < 4; ++i) drawMark(page, {560, 115 + 30 * i}, 12 + i);
    EXPECT_EQ(read(page), QStringLiteral("2\n4\n5\n6\n7\n8\n3\n12\n13\n14\n15"));
    // The lines come back in that order too, each with its own box.
    const QList<TextLine> lines = TextRecognizer::readLines(page);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[6].text, QStringLiteral("3"));
    EXPECT_NEAR(lines[6].box.left(), 560, 3);
}

TEST_F(TextRecognizerFakeTest, ReadsAtMost3000PixelsAndAnswersInThePixelsGiven) {
    const auto marked = [](int w, int h) {
        QImage image = blankPage(QSize(w, h));
        drawMark(image, {200, 100}, 6, 2);
        return image;
    };
    EXPECT_EQ(TextRecognizer::downscaled(marked(6000, 4000), 3000).size(), QSize(3000, 2000));
    EXPECT_EQ(TextRecognizer::downscaled(marked(4000, 1001), 3000).size(), QSize(3000, 750));
    const QImage exact = marked(3000, 1200);
    EXPECT_EQ(TextRecognizer::downscaled(exact, 3000).cacheKey(), exact.cacheKey());

    // Read at half size, the mark's line comes back where it is in the image given.
    const QList<TextLine> lines = TextRecognizer::readLines(marked(6000, 4000));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NEAR(lines[0].box.left(), 200, 3);
    EXPECT_NEAR(lines[0].box.right(), 200 + 10 * 5 + 4, 4);
}

TEST_F(TextRecognizerFakeTest, ImagesWithoutTextNeverReachTheEngine) {
    QImage blank(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    blank.fill(QColor(0x20, 0x22, 0x26));
    EXPECT_TRUE(TextRecognizer::readLines(blank).isEmpty());
    QImage transparent(800, 600, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    EXPECT_TRUE(TextRecognizer::readLines(transparent).isEmpty());
    // Shapes and a gradient, no letters: the layout pass finds no line.
    QImage shapes(1200, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&shapes);
        QLinearGradient g(0, 0, 1200, 800);
        g.setColorAt(0, QColor(40, 40, 40));
        g.setColorAt(1, QColor(230, 230, 230));
        p.fillRect(shapes.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(600, 400), 300, 200);
        p.fillRect(100, 600, 200, 120, QColor(0x2563eb));
    }
    EXPECT_TRUE(TextRecognizer::readLines(shapes).isEmpty());
    EXPECT_EQ(engine.calls, 0);
}

// The reader process remembers lines: in a burst of captures of one screen, a line drawn as before,
// wherever it now lies, is not read again, and comes back where it lies now; reads a person waits
// for never take from what background reads remembered.
TEST_F(TextRecognizerFakeTest, BackgroundReadsThatRememberLinesReadALineDrawnAsBeforeOnce) {
    TextRecognizer::rememberBackgroundLines(100);
    const auto forget = qScopeGuard([] { TextRecognizer::rememberBackgroundLines(0); });
    const auto text = [](const QImage &page, TextRecognizer::Priority priority) {
        QFuture<QString> read = TextRecognizer::recognize(page, 1h, priority);
        return read.result();
    };
    QImage first = blankPage();
    drawMark(first, {100, 100}, 3);
    drawMark(first, {100, 300}, 5);
    EXPECT_EQ(text(first, TextRecognizer::Priority::background), QStringLiteral("3\n5"));
    EXPECT_EQ(engine.calls, 2);

    QImage next = blankPage();
    drawMark(next, {100, 300}, 7);
    drawMark(next, {400, 500}, 3);
    EXPECT_EQ(text(next, TextRecognizer::Priority::background), QStringLiteral("7\n3"));
    EXPECT_EQ(engine.calls, 3);
    EXPECT_EQ(text(next, TextRecognizer::Priority::userInitiated), QStringLiteral("7\n3"));
    EXPECT_EQ(engine.calls, 5);
}

// A reader process started anew takes over what the ones before it read in the login: of a screen
// captured again with one line changed only that line is read, and each line gets its own text. What
// was read with other models, or a damaged memory, never gives a line a text it does not read as now.
TEST_F(TextRecognizerFakeTest, ALaterReaderProcessReadsOnlyTheLinesThatChanged) {
    ReaderProcesses processes;
    const auto startAgain = [&] { processes.startAgain(); };
    const auto text = ReaderProcesses::text;
    QImage first = blankPage();
    for (const auto &[y, strokes] : {std::pair(100, 3), std::pair(300, 5), std::pair(500, 4)})
        drawMark(first, {100, y}, strokes);
    startAgain();
    EXPECT_EQ(text(first), QStringLiteral("3\n5\n4"));
    EXPECT_EQ(engine.calls, 3);
    ASSERT_TRUE(TextRecognizer::saveRememberedLines());

    startAgain();
    QImage next = first;
    QPainter(&next).fillRect(90, 290, 100, 40, Qt::white);
    drawMark(next, {100, 300}, 6);
    EXPECT_EQ(text(next), QStringLiteral("3\n6\n4"));
    EXPECT_EQ(engine.calls, 4);
    ASSERT_TRUE(TextRecognizer::saveRememberedLines());

    // Other models read three strokes otherwise: nothing read before counts.
    engine.model = QByteArrayLiteral("strokes 2");
    engine.texts[3] = QStringLiteral("three");
    startAgain();
    EXPECT_EQ(text(next), QStringLiteral("three\n6\n4"));
    EXPECT_EQ(engine.calls, 7);
    ASSERT_TRUE(TextRecognizer::saveRememberedLines());

    // One byte of the memory changed: it is not taken at all.
    QByteArray bytes = processes.temp.read(QStringLiteral("lines"));
    ASSERT_GT(bytes.size(), 200);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    ASSERT_TRUE(processes.temp.write(QStringLiteral("lines"), bytes));
    engine.texts[3] = QStringLiteral("III");
    startAgain();
    EXPECT_EQ(text(next), QStringLiteral("III\n6\n4"));
    EXPECT_EQ(engine.calls, 10);
}

// Lines tall enough to be read at their size, on a log's striped rows: a later reader process, whose
// memory holds other bytes than the last one's, reads the same page again without the engine and,
// with one line changed, that line alone.
TEST_F(TextRecognizerFakeTest, ALaterReaderProcessReadsOnlyTheChangedLineOfAStripedLog) {
    ReaderProcesses processes;
    const auto text = ReaderProcesses::text;
    const auto log = [](int changedRow) {
        QImage page = blankPage(QSize(700, 720));
        {
            QPainter p(&page);
            for (int row = 1; row < 12; row += 2) p.fillRect(0, 60 * row, 700, 60, QColor(0xe8eef4));
        }
        // Marks 24 pixels tall, of widths that leave each row of their pictures unaligned or aligned.
        for (int row = 0; row < 12; ++row)
            drawMark(page, {40 + 3 * row, 60 * row + 18}, row == changedRow ? 20 : row + 2, 2);
        return page;
    };
    engine.littering = true;
    processes.startAgain();
    const QString first = text(log(-1));
    EXPECT_EQ(first, QStringLiteral("2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13"));
    EXPECT_EQ(engine.calls, 12);
    ASSERT_TRUE(TextRecognizer::saveRememberedLines());

    processes.startAgain();
    EXPECT_EQ(text(log(-1)), first);
    EXPECT_EQ(engine.calls, 12);
    processes.startAgain();
    EXPECT_EQ(text(log(5)), QStringLiteral("2\n3\n4\n5\n6\n20\n8\n9\n10\n11\n12\n13"));
    EXPECT_EQ(engine.calls, 13);
}

// A log's levels and a table's repeated values are drawn alike on every row, whatever the row's
// colour: the engine reads each such picture once, and every row gets its text where it lies.
TEST_F(TextRecognizerFakeTest, LinesDrawnAlikeOnOnePageAreReadOnce) {
    engine.work = 20ms; // several engines at work while the rows alike are handed out
    QImage page = blankPage(QSize(600, 720));
    QStringList expected;
    {
        QPainter p(&page);
        for (int row = 0; row < 12; ++row) p.fillRect(0, 60 * row, 600, 60, row % 2 ? QColor(0xe8eef4) : Qt::white);
    }
    for (int row = 0; row < 12; ++row) {
        const int strokes = row % 4 == 3 ? 5 : 3;
        drawMark(page, {40 + 30 * (row % 3), 60 * row + 24}, strokes);
        expected << QString::number(strokes);
    }
    const QList<TextLine> lines = TextRecognizer::readLines(page);
    EXPECT_EQ(TextRecognizer::joinedText(lines), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(engine.calls, 2);
    for (qsizetype row = 0; row < lines.size(); ++row) {
        EXPECT_NEAR(lines[row].box.left(), 40 + 30 * (row % 3), 2) << row;
        EXPECT_NEAR(lines[row].box.center().y(), 60 * row + 30, 2) << row;
    }
}

TEST_F(TextRecognizerFakeTest, TimeLimitEndsTheCallAndStopsEveryLineItStarted) {
    platform::StringTables::setCurrentLanguage(QStringLiteral("pt-BR"));
    engine.runUntilCancelled = true;
    QImage page = blankPage();
    for (int i = 0; i < 6; ++i) drawMark(page, {100, 100 + 100 * i}, 3 + i);
    QElapsedTimer t;
    t.start();
    // The limit leaves room for the page's layout on a loaded machine: every line starts before it ends.
    QFuture<QString> f = TextRecognizer::recognize(page, 3s, TextRecognizer::Priority::utility);
    // The engine reads until it is stopped: only the limit ends the call, and never before its time.
    ASSERT_TRUE(finishes(f));
    EXPECT_GE(t.elapsed(), 2990);
    const auto error = failureOf<TextRecognizerError>(f);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TextRecognizerError(TextRecognizerError::Code::timeout));
    EXPECT_EQ(error->message(), QStringLiteral("A leitura demorou demais. Tente capturar um trecho menor."));
    // The lines ran at once, as many as the engine allows, and each was told to stop.
    EXPECT_TRUE(testsupport::becomes([this] { return engine.running == 0; }));
    EXPECT_EQ(engine.mostRunning, engine.maxConcurrentReads());
    EXPECT_EQ(engine.stopped, engine.calls);
    QThread::msleep(100);
    EXPECT_EQ(engine.calls, engine.maxConcurrentReads()) << "no line starts after the limit";

    // Cancelling the future stops the run the same way.
    engine.calls = 0;
    engine.stopped = 0;
    QFuture<QString> g = TextRecognizer::recognize(page, 10s, TextRecognizer::Priority::utility);
    ASSERT_TRUE(testsupport::becomes([this] { return engine.running > 0; }));
    g.cancel();
    EXPECT_TRUE(testsupport::becomes([this] { return engine.running == 0; }));
    EXPECT_EQ(engine.stopped, engine.calls);
}

// The history's reader process counts its limits in the processor time it had: the fake engine's
// reads sleep, as a reader waiting for a processor on a busy machine does.
TEST_F(TextRecognizerFakeTest, ALimitInProcessorTimeWaitsOutAStarvedReaderAndEndsAStuckOne) {
    TextRecognizer::countLimitsInProcessorTime(true);
    const auto counted = qScopeGuard([] { TextRecognizer::countLimitsInProcessorTime(false); });
    // A small page: the limits count all of the process's processor time, and the layout of a large one
    // costs a loaded machine a good part of them in page faults before the engine reads anything.
    QImage page = blankPage(QSize(320, 200));
    drawMark(page, {100, 100}, 3);
    engine.work = 2500ms;
    QFuture<QString> read = TextRecognizer::recognize(page, 1s, TextRecognizer::Priority::background);
    ASSERT_TRUE(finishes(read));
    EXPECT_EQ(read.result(), QStringLiteral("3")) << "more than its limit went by, little of it reading";

    // Past its limit gone by limitStretch times, a read that keeps getting a small share of the
    // processor goes on to its end...
    engine.work = 3500ms;
    engine.sips = 1ms; // about 5 %
    QElapsedTimer t;
    t.start();
    QFuture<QString> starved = TextRecognizer::recognize(page, 400ms, TextRecognizer::Priority::background);
    ASSERT_TRUE(finishes(starved));
    EXPECT_GT(t.elapsed(), 400 * TextRecognizer::limitStretch);
    EXPECT_EQ(starved.result(), QStringLiteral("3"));

    // ...while one stuck without the processor ends, once its limit has gone by limitStretch times.
    engine.work = 0ms;
    engine.sips = 0us;
    engine.runUntilCancelled = true;
    t.restart();
    QFuture<QString> hung = TextRecognizer::recognize(page, 300ms, TextRecognizer::Priority::background);
    ASSERT_TRUE(finishes(hung));
    EXPECT_GE(t.elapsed(), 300 * TextRecognizer::limitStretch - 10);
    const auto error = failureOf<TextRecognizerError>(hung);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TextRecognizerError(TextRecognizerError::Code::timeout));
}

TEST_F(TextRecognizerFakeTest, OneCaptureUsesEveryEngineAndManyStayWithinTheBound) {
    engine.work = 40ms;
    engine.meet = engine.maxConcurrentReads();
    QImage page = blankPage();
    for (int i = 0; i < 9; ++i) drawMark(page, {100, 100 + 90 * i}, 2 + i);
    EXPECT_EQ(read(page), QStringLiteral("2\n3\n4\n5\n6\n7\n8\n9\n10"));
    EXPECT_EQ(engine.mostRunning, engine.maxConcurrentReads());

    engine.mostRunning = 0;
    QList<QFuture<QString>> futures;
    // Limits no loaded machine reaches: what is checked is how many engines work at once.
    for (int i = 0; i < 5; ++i) futures << TextRecognizer::recognize(page, 120s, TextRecognizer::Priority::utility);
    for (auto &f : futures) {
        ASSERT_TRUE(finishes(f));
        EXPECT_EQ(f.result(), QStringLiteral("2\n3\n4\n5\n6\n7\n8\n9\n10"));
    }
    EXPECT_EQ(engine.mostRunning, engine.maxConcurrentReads());

    // Background work keeps to one engine, one recognition and one line at a time.
    engine.meet = 0;
    engine.mostRunning = 0;
    futures.clear();
    for (int i = 0; i < 3; ++i) futures << TextRecognizer::recognize(page, 120s, TextRecognizer::Priority::background);
    for (auto &f : futures) {
        ASSERT_TRUE(finishes(f));
        EXPECT_EQ(f.result(), QStringLiteral("2\n3\n4\n5\n6\n7\n8\n9\n10"));
    }
    EXPECT_EQ(engine.mostRunning, 1);
}

TEST_F(TextRecognizerFakeTest, FailuresReachTheCallerAsErrorsNeverAsNoText) {
    platform::StringTables::setCurrentLanguage(QStringLiteral("pt-BR"));
    QImage page = blankPage();
    drawMark(page, {100, 100}, 3);

    // No image to read.
    QFuture<QString> none = TextRecognizer::recognize(QImage(), 10s, TextRecognizer::Priority::userInitiated);
    ASSERT_TRUE(finishes(none));
    const auto unreadable = failureOf<TextRecognizerError>(none);
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->code(), TextRecognizerError::Code::unreadableImage);

    // The engine stops on its own, as it does when the application quits.
    engine.stopsOnItsOwn = true;
    QFuture<QString> quitting = TextRecognizer::recognize(page, 10s, TextRecognizer::Priority::userInitiated);
    ASSERT_TRUE(finishes(quitting));
    const auto interrupted = failureOf<TextRecognizerError>(quitting);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->code(), TextRecognizerError::Code::interrupted);
    EXPECT_EQ(TextRecognizer::describe(*interrupted), QStringLiteral("A leitura foi interrompida."));

    // The engine fails: its error, for the sensitive-data finder too.
    engine.stopsOnItsOwn = false;
    engine.fail = true;
    QFuture<QList<QRectF>> broken = TextRecognizer::sensitiveRegions(page, 10s);
    ASSERT_TRUE(finishes(broken));
    const auto failed = failureOf<platform::TextEngineError>(broken);
    ASSERT_TRUE(failed);
    EXPECT_EQ(TextRecognizer::describe(*failed), QStringLiteral("A leitura de texto falhou."));
}

namespace {

// `text` read as one line at `y`, ten pixels per character: rectangles can be computed by hand.
TextLine evenLine(const QString &text, qreal y = 0) {
    TextLine l{text, QRectF(0, y, 10.0 * text.size(), 20), {}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(' ')) l.glyphs.append({i, 1, QRectF(10.0 * i, y, 10, 20)});
    }
    return l;
}

} // namespace

TEST(TextRecognizerPatternsTest, SensitiveRegionsFollowLinePatternAndMatchOrder) {
    const auto line = evenLine;
    const QList<TextLine> lines = {line(QStringLiteral("ana@x.com 123.456.789-09"), 100),
                                   line(QStringLiteral("12345678909 sk-abcdefghijk"), 200)};
    // e-mail, then the CPF; then the bare CPF (CPF pattern), the same digits (phone pattern) and
    // "sk-" with eleven characters, which the key pattern accepts.
    const QList<QRectF> expected = {QRectF(-4, 97, 98, 26), QRectF(96, 97, 148, 26), QRectF(-4, 197, 118, 26),
                                    QRectF(-4, 197, 118, 26), QRectF(116, 197, 148, 26)};
    EXPECT_EQ(TextRecognizer::sensitiveRegions(lines), expected);
    EXPECT_TRUE(
        TextRecognizer::sensitiveRegions({line(QStringLiteral("venceu em 10/05/2024, 1234 itens"), 0)}).isEmpty());
}

TEST(TextRecognizerPatternsTest, FindsWholeKeysAsTheyReadAfterCommonMisreads) {
    // Ten pixels per character, 20 tall; "~" stands for a space read where the ink has no gap (the
    // characters either side touch).
    const auto line = [](const QString &shown) {
        TextLine l{
            QString(shown).replace(QLatin1Char('~'), QLatin1Char(' ')), QRectF(0, 0, 10.0 * shown.size(), 20), {}};
        qreal x = 0;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i) == QLatin1Char('~')) continue;
            if (shown.at(i) != QLatin1Char(' ')) l.glyphs.append({i, 1, QRectF(x, 0, 10, 20)});
            x += 10;
        }
        return l;
    };
    // The one rectangle found in `shown`, from its character `from` to `to` (excluded).
    const auto covers = [&](const QString &shown, qsizetype from, qsizetype to) {
        const QList<QRectF> found = TextRecognizer::sensitiveRegions({line(shown)});
        const std::optional<QRectF> key = line(shown).boxOf(from, to - from);
        return found.size() == 1 && key && found[0] == key->adjusted(-4, -3, 4, 3);
    };
    for (const QString &key :
         {QStringLiteral("sk live _51HxYz8Kq2LmN0p"), QStringLiteral("sk_live 51HxYz8Kq2LmN0p"),
          QStringLiteral("sk live 51HxYz8Kq2LmN0p"), QStringLiteral("sk-live_51HxYz8Kq2LmN0p"),
          QStringLiteral("ghp _a1B2c3D4e5F6g7H8i9J0"), QStringLiteral("ghp a1B2c3D4e5F6g7H8i9J0"),
          QStringLiteral("pk_test _51HxYz8Kq2LmN0p"), QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
          // A letter read as a symbol, an underscore as a period and a space.
          QStringLiteral("sk_live_51Hx¥z8Kq2LmN0p"), QStringLiteral("sk-live. 51HxYz8Kq2LmN0p"),
          // A piece read again and put back with the space before it kept, and an
          // underscore read as a space where the letters touch.
          QStringLiteral("sk_live_51HxYz8Kq2L _mN0pQ"), QStringLiteral("sk_live_51HxYz8Kq2L~mN0pQ"),
          QStringLiteral("sk live _51HxYz8Kq2L_ mN0p"),
          // A space read inside the key's random letters, their "0" read "O".
          QStringLiteral("ghp_a1B2c3D4e5F6g7H8i9 JOkLmMNoPqRsTuV"), QStringLiteral("sk_live_51HxYz8K q2Lm4N0p7Q"),
          // "live" read twice, a hyphen read for the underscore, a "g" read as "9/".
          QStringLiteral("sk-live Live_51HxYz8Kq2LmNOpQr7Tu"), QStringLiteral("pk test -TYooMQauvdEDgS4NiTphi7jx"),
          QStringLiteral("ghp_a1B2c3D4e5F69/7H8i9JOkLmNoPgRsTuV"),
          QStringLiteral("ghs_16C7e42F292c6912E7710c838347Ae178B4a")}) {
        const QString shown = QStringLiteral("chave: ") + key + QStringLiteral(" copiada");
        EXPECT_TRUE(covers(shown, 7, 7 + key.size())) << key.toStdString();
    }
    // Words after a key stay visible; prefixes in words, and short or digitless pieces after a
    // space, are no key.
    EXPECT_TRUE(covers(QStringLiteral("sk_live_51HxYz8Kq2LmN0p copiada"), 0, 23));
    EXPECT_TRUE(covers(QStringLiteral("sk_live_51HxYz8Kq2LmN0p JavaScript"), 0, 23));
    // Nor what follows a dot, slash or comma after it.
    EXPECT_TRUE(covers(QStringLiteral("sk_live_51HxYz8Kq2LmN0p, copiada"), 0, 23));
    EXPECT_TRUE(covers(QStringLiteral("sk_live_51HxYz8Kq2LmN0p/v1/charges"), 0, 23));
    EXPECT_TRUE(covers(QStringLiteral("sk_live_51HxYz8Kq2LmN0p."), 0, 23));
    for (const QString &text : {QStringLiteral("task list 20240105 ok"), QStringLiteral("sk live streaming amanhã"),
                                QStringLiteral("ghp _ nada 123"), QStringLiteral("o pk test do cliente 12")})
        EXPECT_TRUE(TextRecognizer::sensitiveRegions({line(text)}).isEmpty()) << text.toStdString();
}

// Words, domains, file names and commands that merely begin like a key: of these, the finder hides what
// the plain key pattern "\b(sk|pk|rk|ghp|gho|xox[abp]|AKIA)[-_]?[A-Za-z0-9_-]{12,}" takes, and nothing else.
TEST(TextRecognizerPatternsTest, HidesNoWordDomainOrFileNameThatOnlyBeginsLikeAKey) {
    QFile file(QFINDTESTDATA("core/KeyPrefixWords.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList words;
    for (const QString &w : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!w.startsWith(QLatin1Char('#'))) words.append(w);
    }
    ASSERT_GT(words.size(), 800);
    QStringList texts = {QStringLiteral("skills.example.com"),
                         QStringLiteral("visite skyscanner.com.br hoje"),
                         QStringLiteral("skateboarding."),
                         QStringLiteral("sk-abcdefghij."),
                         QStringLiteral("pkg-config --libs Qt6Core"),
                         QStringLiteral("github.com/x/y"),
                         QStringLiteral("rk3399.dtb"),
                         QStringLiteral("git clone github.com/skia/sk2024")};
    for (const QString &w : words) {
        const QString low = w.toLower();
        texts << w << w + QLatin1Char('.') << QStringLiteral("visite %1.com.br hoje").arg(low)
              << low + QStringLiteral(".example.com/v2/docs") << QStringLiteral("https://%1.io/2024/05/intro").arg(low)
              << QStringLiteral("baixe %1_v2.3.1-final.tar.gz, por favor").arg(low)
              << QStringLiteral("./%1.sh --dry-run 20240105").arg(low)
              << QStringLiteral("/usr/share/%1/%1-1234567.png").arg(low) << low + QStringLiteral("-abcdefghij.")
              << low + QStringLiteral("3399.dtb");
    }
    static const QRegularExpression plain(
        QStringLiteral(R"(\b(?:sk|pk|rk|ghp|gho|xox[abp]|AKIA)[-_]?[A-Za-z0-9_-]{12,})"),
        QRegularExpression::CaseInsensitiveOption);
    int plainKeys = 0;
    QStringList hidden, uncovered;
    for (const QString &text : texts) {
        const QList<QRectF> found = TextRecognizer::sensitiveRegions({evenLine(text)});
        const QRegularExpressionMatch m = plain.match(text);
        if (!m.hasMatch()) {
            if (!found.isEmpty()) hidden.append(text);
            continue;
        }
        ++plainKeys;
        const QRectF key = evenLine(text).boxOf(m.capturedStart(), m.capturedLength())->adjusted(-4, -3, 4, 3);
        if (std::none_of(found.begin(), found.end(), [&](const QRectF &r) { return r.contains(key); }))
            uncovered.append(text);
    }
    EXPECT_GT(texts.size() - plainKeys, 7000);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << ": "
                                  << hidden.mid(0, 40).join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(uncovered.isEmpty()) << uncovered.join(QLatin1String(" | ")).toStdString();
}

// --- The real engine on real interface screenshots ---

class TextRecognizerCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        screens = new QList<corpus::Screen>(corpus::widgetScreens());
        read = new QList<QList<TextLine>>();
        for (const corpus::Screen &s : *screens) read->append(TextRecognizer::readLines(s.image));
    }
    static void TearDownTestSuite() {
        delete screens;
        delete read;
    }
    static QList<corpus::Screen> *screens;
    static QList<QList<TextLine>> *read;
};
QList<corpus::Screen> *TextRecognizerCorpusTest::screens = nullptr;
QList<QList<TextLine>> *TextRecognizerCorpusTest::read = nullptr;

TEST_F(TextRecognizerCorpusTest, ReadsInterfaceScreenshotsLikeAPerson) {
    corpus::Score marks;
    for (qsizetype i = 0; i < screens->size(); ++i) {
        const corpus::Screen &s = screens->at(i);
        const QList<corpus::Word> words = corpus::wordsOf(read->at(i));
        const corpus::Score all = corpus::score(s, words);
        marks += all;
        EXPECT_GE(all.recall(), s.smallText ? 0.85 : 0.97)
            << s.name.toStdString() << " missed: " << all.missed.join(QLatin1String(" | ")).toStdString();
        // Light text on buttons, badges, selected rows and bars; the name beside the avatar.
        for (const corpus::Role role : {corpus::Role::onFill, corpus::Role::avatarName}) {
            const corpus::Score some = corpus::score(s, words, role);
            EXPECT_EQ(some.found, some.words)
                << s.name.toStdString() << " missed: " << some.missed.join(QLatin1String(" | ")).toStdString();
        }
        for (const TextLine &line : read->at(i)) EXPECT_FALSE(line.text.trimmed().isEmpty()) << s.name.toStdString();
    }
    // The characters the sensitive-data finder depends on survive.
    EXPECT_GE(marks.markRecall(), 0.98);
}

TEST_F(TextRecognizerCorpusTest, FindsEverySensitiveValueWholeAndNothingElse) {
    int values = 0;
    for (qsizetype i = 0; i < screens->size(); ++i) {
        const corpus::Screen &s = screens->at(i);
        const QList<QRectF> regions = TextRecognizer::sensitiveRegions(read->at(i));
        for (const corpus::TruthLine &line : s.lines) {
            const QRectF value = line.ink.isNull() ? line.box : line.ink;
            if (line.role == corpus::Role::sensitive) {
                ++values;
                EXPECT_TRUE(
                    std::any_of(regions.begin(), regions.end(), [&](const QRectF &r) { return r.contains(value); }))
                    << s.name.toStdString() << ": " << line.text.toStdString();
            } else if (line.role == corpus::Role::notSensitive) {
                EXPECT_FALSE(
                    std::any_of(regions.begin(), regions.end(), [&](const QRectF &r) { return r.intersects(value); }))
                    << s.name.toStdString() << ": " << line.text.toStdString();
            }
        }
    }
    EXPECT_EQ(values, 9) << "e-mail, CPF, CNPJ, two phones, card, three keys";
}

TEST_F(TextRecognizerCorpusTest, AbandonedRunStopsUsingTheProcessor) {
    const auto log =
        std::find_if(screens->begin(), screens->end(), [](const corpus::Screen &s) { return s.smallText; });
    ASSERT_NE(log, screens->end());
    // Four logs side by side and one under the other: several seconds of reading on any machine.
    QImage dense(log->image.size() * 2, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&dense);
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            p.drawImage(at.x() * log->image.width(), at.y() * log->image.height(), log->image);
    }
    QFuture<QString> f = TextRecognizer::recognize(dense, 200ms, TextRecognizer::Priority::utility);
    ASSERT_TRUE(finishes(f));
    EXPECT_THROW(f.waitForFinished(), TextRecognizerError); // abandoned at the limit, not read to the end
    // Every line being read stops at its next word: the process soon uses no processor at all, having
    // spent a fraction of the seconds the rest of the read would take. Counted in processor time, which a
    // busy machine only spreads over longer.
    const double abandoned = cpuSeconds();
    bool idle = false;
    for (int i = 0; i < 60 && !idle; ++i) {
        const double before = cpuSeconds();
        QThread::msleep(500);
        idle = cpuSeconds() - before < 0.1;
    }
    EXPECT_TRUE(idle);
    // Under the sanitizers every instruction costs several times as much.
    EXPECT_LT(cpuSeconds() - abandoned, testsupport::usesSystemAllocator() ? 1.0 : 4.0);
}

// --- Numbers beside words that begin like keys ---

namespace {

// The numbers of `text` as written: dates, amounts, versions, times.
QStringList numbersOf(const QString &text) {
    static const QRegularExpression number(QStringLiteral("\\d(?:[\\d/.,:]*\\d)?"));
    QStringList found;
    for (auto it = number.globalMatch(text); it.hasNext();) found.append(it.next().captured());
    return found;
}

// Each line of `copied` holds the numbers of the line of `expected` in its place.
QStringList wrongNumbers(const QString &copied, const QStringList &expected) {
    const QStringList lines = copied.split(QLatin1Char('\n'));
    QStringList wrong;
    if (lines.size() != expected.size()) return {copied};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (numbersOf(lines[i]) != numbersOf(expected[i])) wrong.append(lines[i]);
    }
    return wrong;
}

} // namespace

// Words that begin like keys ("skelly", "pkoch") are read again by the second model; the numbers
// beside them are read by both alike, and neither reading turns one digit into another: in lines with
// accents above the capitals and descenders below, at the small sizes read unenlarged and enlarged.
TEST(TextRecognizerNumbersTest, DatesAmountsAndVersionsBesideKeyLikeWordsKeepTheirDigits) {
    const QStringList painted = {
        QStringLiteral("Atualizado em 12/03/2025 por skelly.tavares, skopje-2024 e pkoch."),
        QStringLiteral("Fatura de R$ 1.203,03 paga em 03/12/2025 por sknunes_dev e pk-lima."),
        QStringLiteral("Versão 3.0.3 publicada em 23/03/2023 por skyler.moura, pkg-2023 e sk8."),
        QStringLiteral("Pedido 12/03 enviado por skopje.log às 14:03 para pkoch_ops."),
        QStringLiteral("Total de 2.303,32 em 30/03/2025 (sk_teste, pk.lima-2025)."),
        QStringLiteral("Última revisão: 13/02/2024 por skelly.tavares, skopje-2024 e pkoch."),
        QStringLiteral("Ágil 2.3.0 lançada em 03/12/2025 por pkg-lima às 12:30.")};
    for (const auto &[pixels, scale] : {std::pair{13, 1.0}, {14, 1.0}, {16, 1.0}, {14, 2.0}}) {
        const qreal pitch = 2 * pixels + 2;
        QImage page((QSizeF(800, 40 + pitch * painted.size()) * scale).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(scale, scale);
            QFont font(QStringLiteral("Inter"));
            font.setPixelSize(pixels);
            p.setFont(font);
            p.setPen(QColor(0x1f2937));
            for (qsizetype i = 0; i < painted.size(); ++i)
                p.drawText(QRectF(40, 20 + pitch * i, 740, pitch), Qt::AlignLeft | Qt::AlignVCenter, painted[i]);
        }
        const QString read = TextRecognizer::joinedText(TextRecognizer::readLines(page));
        EXPECT_TRUE(wrongNumbers(read, painted).isEmpty()) << pixels << " px, " << scale << "x:\n" << read.toStdString();
    }
}

// The screenshot's first line, 18 pixels tall, is read unenlarged, and its letters are 8 pixels high:
// the engine puts the band it reads from its floor of 10 pixels, beyond the letters, they come out small
// in its input, and it reads the date as "12/02/2025", sure of it. The line is read again enlarged
// twice, which reads "12/03/2025", and its numbers take their digits from that reading, on the whole
// page and on any part of it holding that line.
TEST(TextRecognizerNumbersTest, TheDateBesideHandlesOnAScreenshotIsReadAsDrawn) {
    QFile truth(QFINDTESTDATA("core/DatesBesideHandles.txt"));
    ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(truth.readAll()).trimmed().split(QLatin1Char('\n'));
    const QImage shot(QFINDTESTDATA("core/DatesBesideHandles.png"));
    ASSERT_FALSE(shot.isNull());
    const QString copied = TextRecognizer::joinedText(TextRecognizer::readLines(shot));
    EXPECT_TRUE(wrongNumbers(copied, expected).isEmpty()) << copied.toStdString();
    // The first line alone, and with the line below it.
    for (const QRect part : {QRect(110, 50, 500, 30), QRect(100, 40, 700, 60)}) {
        const QString line =
            TextRecognizer::joinedText(TextRecognizer::readLines(shot.copy(part))).split(QLatin1Char('\n')).first();
        EXPECT_EQ(numbersOf(line).join(QLatin1Char(' ')).toStdString(),
                  numbersOf(expected.first()).join(QLatin1Char(' ')).toStdString());
    }
}

// --- Pages laid out as mail clients, records, tiled windows and settings pages draw them ---

class TextRecognizerLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        screens = new QList<corpus::Screen>(corpus::layoutScreens());
        read = new QList<QList<TextLine>>();
        for (const corpus::Screen &s : *screens) read->append(TextRecognizer::readLines(s.image));
    }
    static void TearDownTestSuite() {
        delete screens;
        delete read;
    }
    // The pages of `kind` with what was read of each.
    static QList<std::pair<const corpus::Screen *, const QList<TextLine> *>> pagesOf(const QString &kind) {
        QList<std::pair<const corpus::Screen *, const QList<TextLine> *>> pages;
        for (qsizetype i = 0; i < screens->size(); ++i) {
            if (screens->at(i).kind == kind) pages.append({&screens->at(i), &read->at(i)});
        }
        return pages;
    }
    static QList<corpus::Screen> *screens;
    static QList<QList<TextLine>> *read;
};
QList<corpus::Screen> *TextRecognizerLayoutTest::screens = nullptr;
QList<QList<TextLine>> *TextRecognizerLayoutTest::read = nullptr;

TEST_F(TextRecognizerLayoutTest, OutlinedButtonsChipsAndSwitchesAreReadOnceWithoutScraps) {
    const auto pages = pagesOf(QStringLiteral("botoes"));
    ASSERT_EQ(pages.size(), 4) << "light and dark, 1x and 2x";
    for (const auto &[screen, lines] : pages) {
        const std::string name = screen->name.toStdString();
        const std::string copy = TextRecognizer::joinedText(*lines).toStdString();
        EXPECT_EQ(corpus::duplicatedLines(*lines), 0) << name << ":\n" << copy;
        EXPECT_EQ(corpus::phantomLines(*screen, *lines), 0) << name << ":\n" << copy;
        // Each button's text once in the copy.
        const QStringList copied = TextRecognizer::joinedText(*lines).split(QLatin1Char('\n'));
        EXPECT_EQ(copied.filter(QStringLiteral("Encaminhar")).size(), 1) << name;
        const corpus::Score score = corpus::score(*screen, corpus::wordsOf(*lines));
        EXPECT_GE(score.recall(), 0.96) << name << " missed: " << score.missed.join(QLatin1String(" | ")).toStdString();
    }
}

TEST_F(TextRecognizerLayoutTest, CopiedTextKeepsRowsWholeAndBlocksSideBySideApart) {
    for (const QString &kind : {QStringLiteral("linhas"), QStringLiteral("janelas"), QStringLiteral("barra")}) {
        const auto pages = pagesOf(kind);
        ASSERT_EQ(pages.size(), 2) << kind.toStdString();
        for (const auto &[screen, lines] : pages) {
            const QString copied = TextRecognizer::joinedText(*lines);
            const corpus::Order order = corpus::orderOf(*screen, copied);
            // A word misread here and there may cost a line; none comes split, run into another or
            // out of its place.
            EXPECT_GE(order.whole, order.lines - 1) << screen->name.toStdString() << ":\n" << copied.toStdString();
            EXPECT_EQ(order.inOrder, order.whole) << screen->name.toStdString() << ":\n" << copied.toStdString();
            EXPECT_EQ(corpus::duplicatedLines(*lines), 0) << screen->name.toStdString();
        }
    }
    // A label and its value on one line, as a person pastes them.
    const auto record = pagesOf(QStringLiteral("linhas"));
    const QStringList rows = TextRecognizer::joinedText(*record[0].second).split(QLatin1Char('\n'));
    EXPECT_TRUE(rows.contains(QStringLiteral("Telefone: (11) 98765-4321")));
    // The values' boxes stay their own: hiding covers each sensitive value whole and nothing else.
    for (const auto &[screen, lines] : record) {
        const QList<QRectF> regions = TextRecognizer::sensitiveRegions(*lines);
        QStringList wrong;
        for (const corpus::TruthLine &line : screen->lines) {
            const auto covers = [&](const QRectF &r) { return r.contains(line.ink); };
            const auto touches = [&](const QRectF &r) { return r.intersects(line.ink); };
            if (line.role == corpus::Role::sensitive && std::none_of(regions.begin(), regions.end(), covers))
                wrong << line.text;
            if (line.role == corpus::Role::notSensitive && std::any_of(regions.begin(), regions.end(), touches))
                wrong << line.text;
        }
        EXPECT_TRUE(wrong.isEmpty()) << screen->name.toStdString() << ": "
                                     << wrong.join(QLatin1String(" | ")).toStdString();
    }
}

namespace {

// Lines of the pages of `kind` that the copy splits, runs into another or puts out of place, as a
// message: "" when every page is copied as a person reads it.
std::string copyFaults(const QList<std::pair<const corpus::Screen *, const QList<TextLine> *>> &pages) {
    std::string faults;
    for (const auto &[screen, lines] : pages) {
        const QString copied = TextRecognizer::joinedText(*lines);
        const corpus::Order order = corpus::orderOf(*screen, copied);
        if (order.whole < order.lines - 1 || order.inOrder < order.whole)
            faults += screen->name.toStdString() + " (" + std::to_string(order.whole) + " of " +
                      std::to_string(order.lines) + " whole, " + std::to_string(order.inOrder) + " in order):\n" +
                      copied.toStdString() + "\n";
    }
    return faults;
}

} // namespace

// Switches and check boxes read as symbols ("@") beside a form's options leave the sidebar a column of
// its own: no copied line runs a section's name into an option, 1x or 2x.
TEST_F(TextRecognizerLayoutTest, SwitchesBesideOptionsLeaveTheSidebarAColumnOfItsOwn) {
    const auto pages = pagesOf(QStringLiteral("interruptores"));
    ASSERT_EQ(pages.size(), 2) << "1x and 2x";
    EXPECT_EQ(copyFaults(pages), "");
}

// A help card beside a form is copied right after the form, before the card across the page below
// both and the footer; the user's name at the top bar's right end with the top bar.
TEST_F(TextRecognizerLayoutTest, ACardBesideAFormIsCopiedRightAfterItAndTheTopBarAsOneLine) {
    const auto pages = pagesOf(QStringLiteral("cartao"));
    ASSERT_EQ(pages.size(), 2) << "light 1x and dark 2x";
    EXPECT_EQ(copyFaults(pages), "");
}

// Icons before a list's items and at the right end of rows and fields, read as symbols, take no part
// in telling the columns apart either: two columns side by side at 2x and a form of personal data
// beside its steps are copied column by column.
TEST_F(TextRecognizerLayoutTest, IconsBesideTwoColumnsAndAFormsFieldsKeepTheColumnsApart) {
    for (const QString &kind : {QStringLiteral("colunas"), QStringLiteral("cadastro")}) {
        const auto pages = pagesOf(kind);
        ASSERT_EQ(pages.size(), 2) << kind.toStdString();
        EXPECT_EQ(copyFaults(pages), "");
    }
}

// --- Logs, file lists and spreadsheets of small text on striped rows ---

class TextRecognizerTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        screens = new QList<corpus::Screen>(corpus::tableScreens());
        read = new QList<QList<TextLine>>();
        for (const corpus::Screen &s : *screens) read->append(TextRecognizer::readLines(s.image));
    }
    static void TearDownTestSuite() {
        delete screens;
        delete read;
    }
    // What was read of the pages whose names begin with `prefix`, all together.
    static corpus::Score scoreOf(const QString &prefix) {
        corpus::Score total;
        for (qsizetype i = 0; i < screens->size(); ++i) {
            if (screens->at(i).name.startsWith(prefix))
                total += corpus::score(screens->at(i), corpus::wordsOf(read->at(i)));
        }
        return total;
    }
    static QList<corpus::Screen> *screens;
    static QList<QList<TextLine>> *read;
};
QList<corpus::Screen> *TextRecognizerTableTest::screens = nullptr;
QList<QList<TextLine>> *TextRecognizerTableTest::read = nullptr;

// Tables, file lists and logs draw rows of small text on alternating colours, with and without grid
// lines: each is read as well as the same page painted on one colour.
TEST_F(TextRecognizerTableTest, SmallTextOnStripedRowsIsReadAsOnPlainPages) {
    const QList<corpus::Screen> plain = corpus::tableScreens(false);
    ASSERT_EQ(screens->size(), plain.size());
    corpus::Score stripedScore, plainScore;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const corpus::Score score = corpus::score(screens->at(i), corpus::wordsOf(read->at(i)));
        const corpus::Score twinScore =
            corpus::score(plain[i], corpus::wordsOf(TextRecognizer::readLines(plain[i].image)));
        EXPECT_GE(score.recall(), twinScore.recall() - 0.05)
            << screens->at(i).name.toStdString()
            << " missed: " << score.missed.join(QLatin1String(" | ")).toStdString();
        stripedScore += score;
        plainScore += twinScore;
    }
    EXPECT_GE(stripedScore.recall(), plainScore.recall() - 0.01);
    EXPECT_GE(stripedScore.recall(), 0.9);
}

// A quantity alone in its cell ("4", "12") is as wide as it is tall, and small anti-aliased digits
// cover most of their box: they are kept for reading, not dropped as a knob or an icon.
TEST_F(TextRecognizerTableTest, SpreadsheetsAreReadWithTheirShortNumbers) {
    const corpus::Score sheets = scoreOf(QStringLiteral("planilha"));
    EXPECT_GE(sheets.recall(), 0.97) << "missed: " << sheets.missed.join(QLatin1String(" | ")).toStdString();
    static const QRegularExpression quantity(QStringLiteral("^\\d{1,2}$"));
    QStringList dropped;
    for (const corpus::Screen &s : *screens) {
        const std::optional<PageText::Page> page = PageText::layOut(s.image);
        ASSERT_TRUE(page) << s.name.toStdString();
        const QList<PageText::FoundLine> &found = page->lines;
        for (const corpus::TruthLine &cell : s.lines) {
            const auto inCell = [&](const PageText::FoundLine &l) { return cell.box.contains(l.box.center()); };
            if (quantity.match(cell.text).hasMatch() && std::none_of(found.begin(), found.end(), inCell))
                dropped.append(s.name + QLatin1Char(' ') + cell.text);
        }
    }
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(QLatin1String(" | ")).toStdString();
}

// File names, sizes and dates on striped lists ("planilha.xlsx", "2,7 MB", "09/12 14:03"). On a dark list
// the comma of a size runs into the digit beside it; it is still read ("2,7 MB").
TEST_F(TextRecognizerTableTest, FileListsAreReadWithTheirNamesSizesAndDates) {
    const corpus::Score files = scoreOf(QStringLiteral("arquivos"));
    EXPECT_GE(files.recall(), 0.975) << "missed: " << files.missed.join(QLatin1String(" | ")).toStdString();
    const QStringList sizes = files.missed.filter(QRegularExpression(QStringLiteral("^\\d+,\\d+$")));
    EXPECT_TRUE(sizes.isEmpty()) << sizes.join(QLatin1String(" | ")).toStdString();
}

// Colons in times, periods in file names and hyphens in small print are never taken for the middle dot
// ("17·20", "julho·pdf") where the letters' anti-aliasing joins them into runs reaching the descenders.
TEST_F(TextRecognizerTableTest, NoMiddleDotIsReadWhereNoneIsDrawn) {
    QStringList dotted;
    for (qsizetype i = 0; i < screens->size(); ++i) {
        for (const TextLine &line : read->at(i)) {
            if (line.text.contains(QChar(0x00b7))) dotted.append(screens->at(i).name + QLatin1Char(' ') + line.text);
        }
    }
    EXPECT_TRUE(dotted.isEmpty()) << dotted.join(QLatin1String(" | ")).toStdString();
}

// "K" and "k" differ in small print only by how high the arms reach: sizes keep the capital of "KB"
// and words their small "k" ("checklist", "Markdown", "backup").
TEST_F(TextRecognizerTableTest, TheCapitalAndTheSmallKAreReadAsDrawn) {
    static const QRegularExpression wrongCase(QStringLiteral("\\bkB\\b|[a-z]K[a-z]"));
    QStringList wrong;
    for (qsizetype i = 0; i < screens->size(); ++i) {
        for (const TextLine &line : read->at(i)) {
            if (wrongCase.match(line.text).hasMatch()) wrong.append(screens->at(i).name + QLatin1Char(' ') + line.text);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1String(" | ")).toStdString();
}
