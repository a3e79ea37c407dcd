#pragma once

#include "core/ExportSettings.h"
#include "platform/PrivateFolder.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <limits>
#include <list>
#include <memory>

class ReadingCopies;
class ThumbnailFolder;

// The queue of captures on their way to their recents files: encoded in the order they came, one fewer
// at once than the process has processors, at least one and at most `mostEncodingsAtOnce`
// (`encodingsAtOnce`), each on one thread; taken in (`TakeIn`)
// and answered in that order whichever encoding ends first. A capture that has to wait for its turn
// is written at once as a quickly made PNG into the waiting folder ("Pendentes"), so that a burst
// holds at most `heldWaiting` waiting pictures in memory, and a crash leaves the rest there: the
// next start writes what it finds in it, oldest first (`resumeWaiting`).
//
// Work the user waits for goes first (`beginUrgentWork`): while a copy is on its way to the
// clipboard, no encoding starts, and the newest captures wait in memory. A capture handed in is the
// writer's from then on, whatever becomes of the display: `saveHeld` puts what it holds on disk with
// no event loop. Main thread only, except where said.
class CaptureWriter : public QObject {
    Q_OBJECT
public:
    // Whether an encoding writes its file, read and set under CaptureNames' lock only.
    struct Turn {
        bool left = false;  // quitting left it: its capture waits in the waiting folder
        bool taken = false; // its file is being written, or has been
    };
    // How and where one capture is written.
    struct Pending {
        QDateTime time; // when the capture was taken
        ExportSettings settings;
        QString extension;
        qint64 keepLimit = std::numeric_limits<qint64>::max(); // files the folder keeps, the new one among them
        QString name; // the file's path, reserved when its encoding started in turn (empty: the first free)
        // Where the history card's picture of the file goes, made from the capture while it is in
        // memory (none: made later from the file).
        std::shared_ptr<ThumbnailFolder> cards;
        QSize cardBox;
        // Where a lossless copy for the text reader goes when the file is lossy (none: it reads the file).
        std::shared_ptr<ReadingCopies> readingCopies;
        // Whether its encoding may still write the file (none: always): quitting leaves an encoding that
        // has not ended in time, whose capture then waits in the waiting folder (`waitForPending`).
        std::shared_ptr<Turn> turn;
    };
    // Under CaptureNames' lock, just before a `Write` writes the capture's file: whether it may (and
    // from then on quitting waits for it), false once quitting has left its encoding. Any thread.
    static bool takeTurn(const Pending &pending);
    // What became of it.
    struct Written {
        QString path; // empty when encoding failed, or when the folder refused it and no copy was kept
        QDateTime taken;
        QImage thumbnail;
        QString readingCopy; // the lossless copy the text reader reads instead of the file, if any
        platform::PrivateFolder::Problem problem = platform::PrivateFolder::Problem::none; // the folder's, at writing
        bool refused = false; // the file is not in the folder: `path` is the copy kept elsewhere, if any
        QString error;        // why writing failed, when the folder itself was fine
        QString keptIn;       // the folder of the copy
        QString setAside;     // where its waiting file went because it could not be read
        // Tidying after the write: the files pruned beyond the keep limit, and the folder's usage then
        // (with the listing's turn, so that an older figure never replaces a newer one).
        QStringList pruned;
        qint64 usedBytes = -1;
        quint64 listedAt = 0;
    };
    // Encodes and writes one capture: any thread, off the main thread here.
    using Write = std::function<Written(const QImage &, const Pending &)>;
    // Takes a written capture in, on the main thread, in the order taken; the path its `done` learns.
    using TakeIn = std::function<QString(const Written &)>;

    // `folder`: the recents folder (empty: nothing is written); the waiting folder is "Pendentes" beside it.
    CaptureWriter(const QString &folder, Write write, TakeIn takeIn, QObject *parent = nullptr);
    ~CaptureWriter() override;

    // Queues the capture; `done` gets its path, or an empty one, and is not called once the writer is gone.
    void add(const QImage &image, const Pending &pending, std::function<void(const QString &)> done = {});
    // Queues the captures a previous run left in the waiting folder, oldest first; `pendingAt` says how
    // each is written, from the moment it was taken.
    void resumeWaiting(const std::function<Pending(const QDateTime &)> &pendingAt);

    // An encoding holds far more than its picture (a 1080p capture's HEIC encoder some 50 MB), and a burst
    // keeps every processor it is given busy: one processor is left to the capture the user waits for
    // (its grab, its beautifying, its copy), and the rest wait on disk.
    static constexpr int mostEncodingsAtOnce = 3;
    int encodingsAtOnce() const;
    // Tests and benchmarks fix how many captures are encoded at once; 0 restores the processors' rule.
    void setEncodingsAtOnce(int count) { m_encodingsAtOnce = count; }
    // How many captures waiting for their turn keep their picture in memory besides their waiting file.
    static constexpr int heldWaiting = 2;
    const QString &waitingFolder() const { return m_waitingFolder; }
    // Captures not finished yet (encoding or waiting), and how many of the waiting ones the writer holds
    // the picture of, whoever else holds it too (what a burst costs in memory beyond the encodings).
    int pendingCount() const { return int(m_jobs.size()); }
    int picturesHeld() const;

    // Work the user waits for has started (a copy to the clipboard), or has ended: while any is under
    // way, no encoding starts.
    void beginUrgentWork();
    void endUrgentWork();

    // Finishes the captures now (at quit, so that none is lost), urgent work or not. Captures that wait
    // as files are left for the next start once `budgetMs` has passed (they are safe on disk), and those
    // only in memory then go to the waiting folder. The ones being encoded are finished unless
    // `encodingsMs` passes first: a capture whose encoder has not begun writing its file by then waits
    // in the waiting folder too (written there from memory now if it is not there yet), and its encoder
    // writes nothing when it ends. On a busy machine an encoder below the interface may get a sliver
    // of a processor, so the end never waits on one for long. Gives up, saying so in the log and
    // returning false, once none has ended for half a minute.
    bool waitForPending(int budgetMs = 5000, int encodingsMs = 6000);
    // The display has gone and the event loop with it: every capture held only in memory is written to
    // the waiting folder now, on this thread, and the waiting files being written are waited for.
    // Encodings under way finish on their own threads (their files need nothing of this one). Nothing
    // is taken in or announced; the next start writes the waiting files.
    void saveHeld();

private:
    struct Job;
    void complete(Job *job);
    // Takes in the oldest encodings that have ended, up to the first still running.
    void completeInOrder();
    // Starts the next encodings, and sends the captures waiting behind them to the waiting folder,
    // letting go of their pictures beyond the first `heldWaiting`.
    void pump();
    void startWriting(Job *job);
    void startWaiting(Job *job);
    void waitingWritten(Job *job, const QString &path);
    // Quitting: the encodings still under way are left to the waiting folder where they can be.
    void leaveEncodings();

    QString m_folder;
    QString m_waitingFolder;
    Write m_write;
    TakeIn m_takeIn;
    std::list<std::unique_ptr<Job>> m_jobs;
    bool m_stopWaiting = false; // quitting: captures waiting as files stay there for the next start
    bool m_finishing = false;   // quitting: urgent work no longer holds encodings back
    int m_urgent = 0;
    int m_encodingsAtOnce = 0;
    QThreadPool m_waitingThreads;
};
