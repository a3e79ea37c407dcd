#include "core/TextReaderProcess.h"

#include "core/Log.h"
#include "core/TextRecognizer.h"
#include "platform/Memory.h"
#include "platform/ProcessorTime.h"
#include "platform/RegularFile.h"
#include "platform/Tuning.h"

#include <QCryptographicHash>
#include <QProcess>

#include <climits>
#include <csignal>
#include <utility>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int backgroundNice = 10;

QByteArray digestOf(const QString &path) {
    const platform::RegularFile::Read file = platform::RegularFile::read(path, TextReaderProcess::largestDigested);
    if (file.status != platform::RegularFile::Status::ok) return {};
    return QCryptographicHash::hash(file.bytes, QCryptographicHash::Blake2b_256);
}

} // namespace

TextReaderProcess::TextReaderProcess() : TextReaderProcess(Options{}) {}

TextReaderProcess::TextReaderProcess(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &TextReaderProcess::deadlineReached);
}

TextReaderProcess::~TextReaderProcess() {
    m_waiting.clear();
    m_current.reset();
    m_answering.reset();
    discardProcess();
}

quint64 TextReaderProcess::read(const QString &path, std::chrono::milliseconds limit, Done done) {
    if (++m_lastId == 0) ++m_lastId;
    m_waiting.append({m_lastId, path, limit, std::move(done), false, digestOf(path), {}, {}});
    sendNext();
    return m_lastId;
}

void TextReaderProcess::cancel(quint64 id) {
    m_waiting.removeIf([id](const Pending &p) { return p.id == id; });
    // The reader cannot be interrupted; its answer is dropped when it comes.
    if (m_current && m_current->id == id) m_current->done = nullptr;
    if (m_answering && m_answering->id == id) m_answering->done = nullptr;
}

const TextReaderProcess::Result *TextReaderProcess::answerFor(const QByteArray &digest) const {
    if (digest.isEmpty()) return nullptr;
    for (const auto &[kept, result] : m_answers)
        if (kept == digest) return &result;
    return nullptr;
}

void TextReaderProcess::keepAnswer(const QByteArray &digest, const Result &result) {
    if (digest.isEmpty() || result.outcome != Outcome::text) return;
    m_answers.removeIf([&digest](const auto &answer) { return answer.first == digest; });
    m_answers.prepend({digest, result});
    if (m_answers.size() > answersKept) m_answers.removeLast();
}

void TextReaderProcess::stop() {
    if (!m_current) return discardProcess();
    // The read under way is asked again of the next reader.
    m_waiting.prepend(std::move(*m_current));
    m_current.reset();
    m_deadline.stop();
    discardProcess();
}

qint64 TextReaderProcess::processId() const {
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

void TextReaderProcess::sendNext() {
    if (m_current || m_answering || m_waiting.isEmpty() || m_answeringUnstarted) return;
    if (const Result *known = answerFor(m_waiting.first().digest)) {
        m_answering = m_waiting.takeFirst();
        QMetaObject::invokeMethod(
            this,
            [this, result = *known] {
                if (!m_answering) return;
                const Pending answered = std::move(*m_answering);
                m_answering.reset();
                keepAnswer(answered.digest, result);
                if (answered.done) answered.done(result);
                sendNext();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!ensureStarted()) {
        // Every read waiting is answered, later as promised; a read asked after that tries again.
        m_answeringUnstarted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_answeringUnstarted = false;
                for (const Pending &unstarted : std::exchange(m_waiting, {}))
                    if (unstarted.done) unstarted.done({Outcome::notStarted, {}, {}, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    m_current = m_waiting.takeFirst();
    m_process->write(
        TextReaderFrames::encode(TextReaderFrames::Request{m_current->id, m_current->limit, m_current->path}));
    m_current->sentAt = std::chrono::steady_clock::now();
    m_current->readerTimeAtSend = platform::ProcessorTime::ofProcess(m_process->processId()).value_or(0ns);
    m_deadline.start(m_current->limit + m_options.deadlineMargin);
}

void TextReaderProcess::deadlineReached() {
    if (!m_current) return;
    using std::chrono::duration_cast;
    using std::chrono::nanoseconds;
    // The reader gives a larger picture a longer limit, which is known here only at its answer; the
    // reader's own end at its limit must come first, or the read would count as a crash.
    const auto longest = m_current->limit * TextRecognizer::mostScreens;
    const nanoseconds allowed =
        duration_cast<nanoseconds>(longest) + duration_cast<nanoseconds>(m_options.deadlineMargin);
    const nanoseconds latest = duration_cast<nanoseconds>(longest * TextRecognizer::limitStretch) +
                               duration_cast<nanoseconds>(m_options.deadlineMargin);
    const auto at = std::chrono::steady_clock::now();
    const nanoseconds gone = at - m_current->sentAt;
    if (const auto now = platform::ProcessorTime::ofProcess(processId())) {
        const nanoseconds had = *now - m_current->readerTimeAtSend;
        if (had < allowed && gone < latest) {
            m_deadline.start(duration_cast<std::chrono::milliseconds>(std::min(allowed - had, latest - gone)) + 1ms);
            return;
        }
        // Past its time gone by, a reader that keeps getting the processor is waited for (see
        // TextRecognizer::leastShare); it ends a read it is stuck in itself, before this.
        const auto &last = m_current->lastLook;
        if (had < allowed && (!last || TextRecognizer::stillGetsTheProcessor(*now - last->second, at - last->first))) {
            m_current->lastLook = {at, *now};
            m_deadline.start(duration_cast<std::chrono::milliseconds>(
                                 std::min<nanoseconds>(allowed - had, TextRecognizer::shareLook + m_options.deadlineMargin)) +
                             1ms);
            return;
        }
    }
    abandonProcess("did not answer in time");
}

bool TextReaderProcess::ensureStarted() {
    if (m_process && m_process->state() == QProcess::Running) return true;
    discardProcess();
    m_parser = {};
    m_process = new QProcess(this);
    m_process->setProgram(m_options.program);
    m_process->setArguments(m_options.arguments);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Between fork and exec, in the new process: it dies with this thread, and reads at background
    // priority (raising it again is not allowed to it).
    const bool lower = platform::Tuning::enabled(platform::Tuning::Measure::nice);
    m_process->setChildProcessModifier([parent = ::getpid(), lower] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        if (lower && ::getpriority(PRIO_PROCESS, 0) < backgroundNice) ::setpriority(PRIO_PROCESS, 0, backgroundNice);
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &TextReaderProcess::takeOutput);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (!m_current) {
            // Idle, it ended by itself: its answers are all taken, and what taking them left (freed
            // buffers, the pages of ICU and the image codecs they touched) can go back.
            discardProcess();
            return platform::Memory::releaseFreeMemorySoon();
        }
        // A reader that went idle just as this read was sent ends normally without reading it: that
        // read is asked again of a new reader, once.
        if (status == QProcess::NormalExit && code == 0 && m_parser.pending() == 0 && !m_current->resent) {
            m_deadline.stop();
            Pending again = std::move(*m_current);
            m_current.reset();
            again.resent = true;
            m_waiting.prepend(std::move(again));
            discardProcess();
            return sendNext();
        }
        abandonProcess("ended while reading");
    });
    m_process->start();
    if (m_process->waitForStarted(5000)) return true;
    static bool warned = false;
    if (!std::exchange(warned, true))
        qCWarning(lcCore, "the text reader process could not be started (%s); reading in this process",
                  qPrintable(m_process->errorString()));
    discardProcess();
    return false;
}

void TextReaderProcess::takeOutput() {
    if (!m_process) return;
    m_parser.append(m_process->readAllStandardOutput());
    while (const std::optional<TextReaderFrames::Response> response = m_parser.nextResponse()) {
        if (!m_current || response->id != m_current->id) return abandonProcess("answered out of turn");
        const auto outcome = Outcome(response->outcome);
        Result result{
            outcome,
            {},
            QSize(int(std::min<quint32>(response->width, INT_MAX)), int(std::min<quint32>(response->height, INT_MAX))),
            {}};
        (outcome == Outcome::text ? result.text : result.detail) = response->text;
        finishCurrent(result);
        if (!m_process) return;
    }
    if (m_parser.isBroken()) abandonProcess("answered something that is no answer");
}

void TextReaderProcess::finishCurrent(const Result &result) {
    m_deadline.stop();
    const Pending finished = std::move(*m_current);
    m_current.reset();
    keepAnswer(finished.digest, result);
    if (finished.done) finished.done(result);
    sendNext();
}

void TextReaderProcess::abandonProcess(const char *why) {
    qCWarning(lcCore, "the text reader process %s; it is stopped", why);
    discardProcess();
    if (m_current) finishCurrent({Outcome::crashed, {}, {}, {}});
}

void TextReaderProcess::discardProcess() {
    if (!m_process) return;
    QProcess *process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    // Maybe inside one of its own signals: deleted (its pipes closed) once that has returned.
    process->deleteLater();
}
