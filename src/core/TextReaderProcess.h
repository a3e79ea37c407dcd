#pragma once

#include "core/BackgroundTextReader.h"
#include "core/TextReaderFrames.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

// Reads in a short-lived reader process (TextReaderChild): the program itself started again with
// "--read-text" at background priority, so the text engine and everything reading takes never stay in
// the caller's memory. Started on the first read, it ends by itself when idle and is started again
// on the next. A reader that dies, answers nonsense or outlives a read's deadline (its limit and a
// margin for starting the engine) is killed, and that read ends `crashed`; the next read starts a new
// one. The reader counts a read's limit in the processor time it had, and gives a picture larger than
// a 1080p screen a limit as many times longer (TextRecognizer::screensOf); so does the deadline: a
// reader past the longest such limit and the margin, in processor time or limitStretch times over in
// time gone by, is past it. A reader that cannot be started at all answers `notStarted`. Main thread
// only (the reader process follows the thread that starts it: it is killed when that thread ends).
//
// The answers of the last reads are kept by a digest of their file's bytes: a file that holds exactly
// what one of them held (the same screen captured again, whose lossless copy is written alike) is
// answered so, in its turn, without a reader process and without decoding or laying it out again.
class TextReaderProcess : public QObject, public BackgroundTextReader {
    Q_OBJECT
public:
    struct Options {
        // The program and its arguments; by default this very program, even when its file has since
        // been replaced by another version.
        QString program = QStringLiteral("/proc/self/exe");
        QStringList arguments = {QStringLiteral("--read-text")};
        std::chrono::milliseconds deadlineMargin{15000};
    };

    TextReaderProcess();
    explicit TextReaderProcess(Options options, QObject *parent = nullptr);
    // Ends the reader process.
    ~TextReaderProcess() override;

    quint64 read(const QString &path, std::chrono::milliseconds limit, Done done) override;
    void cancel(quint64 id) override;

    // Ends the reader process now (at quit); reads still asked for start a new one.
    void stop();
    // The reader process's id while one runs, else 0.
    qint64 processId() const;

    // How many answers are kept, and the largest file whose bytes are digested for them.
    static constexpr int answersKept = 8;
    static constexpr qint64 largestDigested = 32 * 1024 * 1024;

private:
    struct Pending {
        quint32 id = 0;
        QString path;
        std::chrono::milliseconds limit{0};
        Done done;
        bool resent = false;
        QByteArray digest; // of the file's bytes when it was asked for; empty when they could not be read
        // When it was sent, and the reader's processor time then.
        std::chrono::steady_clock::time_point sentAt;
        std::chrono::nanoseconds readerTimeAtSend{0};
        // Past its time gone by: the last look, and the reader's processor time then.
        std::optional<std::pair<std::chrono::steady_clock::time_point, std::chrono::nanoseconds>> lastLook = std::nullopt;
    };

    void sendNext();
    // The answer kept for a file of `digest`, if any.
    const Result *answerFor(const QByteArray &digest) const;
    void keepAnswer(const QByteArray &digest, const Result &result);
    bool ensureStarted();
    void takeOutput();
    // The deadline's timer ran out: the read is past its deadline, or the deadline is set again.
    void deadlineReached();
    // Ends the read under way with `result` and goes on with the next.
    void finishCurrent(const Result &result);
    // The reader failed: it is killed and the read under way, if any, ends `crashed`.
    void abandonProcess(const char *why);
    void discardProcess();

    Options m_options;
    QProcess *m_process = nullptr;
    TextReaderFrames::Parser m_parser;
    QList<Pending> m_waiting;
    std::optional<Pending> m_current;
    // A read answered from what was kept, on the event loop's next turn.
    std::optional<Pending> m_answering;
    QList<std::pair<QByteArray, Result>> m_answers; // most recent first
    QTimer m_deadline;
    quint32 m_lastId = 0;
    bool m_answeringUnstarted = false;
};
