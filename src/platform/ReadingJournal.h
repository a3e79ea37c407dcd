#pragma once

#include <QList>
#include <QString>

namespace platform {

// Which of our files the resident program was reading when it ended without ending in order, so that a
// file that crashes a decoder (ours or a library's) is set aside at the next start instead of ending the
// program again at every start, a few seconds in, when the recents and the history read it.
//
// While a picture file is read (Reading, below), a slot of a small table mapped from a file in the
// journal's folder names it; a crash signal on the reading thread marks that slot before the signal goes
// on to the handler that was there before (a sanitizer's report, a core dump, status 139). The next start
// finds the table of the process that is gone:
// - a file whose read a crash marked is set aside at once;
// - a file left being read with no such mark (killed, out of memory, a crash on another thread) is set
//   aside only when the end before was unclean with that same file being read too: a kill during a sound
//   read costs nothing, and a file that ends the program at every start goes at the second restart.
// An orderly end leaves nothing behind. Only files in our own folders (AppPaths::ownFolders) are moved,
// into "Ilegíveis" beside them (KeptPicture::setAside); any other is forgotten.
//
// Nothing is recorded until open(): the resident opens it once it holds the single-instance lock, so that
// what it finds there is its dead predecessor's. Tests and the helper processes never open it.
namespace ReadingJournal {

// The journal of the instance listening at `socketPath` (SingleInstance::socketPath, one per display),
// beside it in the login's private folder, which is cleared at logout and at reboot: a power cut leaves
// nothing to set aside. "pelicarta-:0.socket" keeps its journal in "pelicarta-:0.reading".
QString folderFor(const QString &socketPath);

struct SetAside {
    QString path;   // where the file was
    QString keptAs; // where it is now
};

// Deals with what the last process that recorded in `folder` left there (above), once: the files set
// aside, each logged. Records nothing. GUI thread, before anything reads our files.
QList<SetAside> recover(const QString &folder);

// recover(), then records this process's reads in `folder` until close(). Once a process; the later calls
// do nothing. Without a table to record in (a folder that cannot be made private), reads go unrecorded.
QList<SetAside> open(const QString &folder);

// The process ends in order: with no read under way, nothing is left for the next start (a read still
// going counts as one a kill ended). Reads are no longer recorded.
void close();

// Names `path` in the journal for as long as it lives, on the thread that made it: put one around each
// decoding of a picture file of ours. Costs some ten nanoseconds when open, nothing otherwise; one
// made while the thread already has one does nothing.
class Reading {
public:
    explicit Reading(const QString &path);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

private:
    void *m_slot = nullptr;
};

} // namespace ReadingJournal
} // namespace platform
