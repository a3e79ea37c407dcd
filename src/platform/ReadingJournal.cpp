#include "platform/ReadingJournal.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/KeptPicture.h"
#include "platform/Log.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ReadingJournal {

namespace {

const QString kTableName = QStringLiteral("reads");
// The files left being read, with no crash mark, at the last unclean end.
const QString kLeftOverName = QStringLiteral("left-over");
constexpr char kMagic[8] = {'P', 'C', 'R', 'J', 0, 0, 0, 1};

// A slot names one file being read, as the QString holds it (no encoding to pay for on every read).
enum State : std::uint32_t { freeSlot = 0, filling = 1, reading = 2, crashed = 3 };
struct Slot {
    std::uint32_t state;
    std::uint32_t length; // UTF-16 units in `path`
    char16_t path[2044];
};
constexpr size_t kPathUnits = std::size(Slot{}.path);
static_assert(sizeof(Slot) == 4096);
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free, "marked from a signal handler");

// Far more than the decodes that run at once (the pools' threads and the GUI thread); a read that finds
// every slot taken goes unrecorded.
constexpr int kSlots = 64;
struct Header {
    char magic[8];
    char boot[56]; // the machine's boot id: a table left by an earlier boot is none of this one's
};
constexpr qint64 kHeaderBytes = 4096;
constexpr qint64 kTableBytes = kHeaderBytes + kSlots * qint64(sizeof(Slot));

struct Table {
    Slot *entries = nullptr;
    QString folder;
};
// What reads are recorded in, null once closed. Never freed: a worker may still finish a read as the
// process ends.
std::atomic<Table *> g_table{nullptr};
Table *g_made = nullptr; // the same, also once closed
std::atomic<bool> g_opened{false};
std::atomic<unsigned> g_nextHint{0};

// The slot this thread's read holds, for the crash handler: plain thread-local data of the program
// itself, which a signal handler may read.
thread_local Slot *t_current = nullptr;
thread_local unsigned t_hint = 0;

std::uint32_t load(const Slot &slot) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t &>(slot.state)).load(std::memory_order_acquire);
}

QByteArray bootId() {
    const RegularFile::Read read = RegularFile::read(QStringLiteral("/proc/sys/kernel/random/boot_id"), 64);
    return read.status == RegularFile::Status::ok ? read.bytes.trimmed().left(int(sizeof(Header::boot)) - 1)
                                                  : QByteArray();
}

// --- The crash signals -------------------------------------------------------------------------------

constexpr std::array<int, 5> kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[kCrashSignals.size()] = {};

// Async-signal-safe: a store into the mapped table, sigaction(2) and raise(3).
void onCrash(int number, siginfo_t *info, void *context) {
    if (Slot *slot = t_current) std::atomic_ref<std::uint32_t>(slot->state).store(crashed, std::memory_order_relaxed);
    size_t i = 0;
    while (i + 1 < kCrashSignals.size() && kCrashSignals[i] != number) ++i;
    const struct sigaction &previous = g_previous[i];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) return previous.sa_sigaction(number, info, context);
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        return previous.sa_handler(number);
    // The earlier disposition is put back and meets the signal again once this returns: a fault repeats
    // its instruction, and a signal that was sent (abort, kill) is raised again, held until then.
    ::sigaction(number, &previous, nullptr);
    if (previous.sa_handler == SIG_DFL && (!info || info->si_code <= 0)) ::raise(number);
}

void installCrashHandlers() {
    struct sigaction action {};
    action.sa_sigaction = &onCrash;
    sigemptyset(&action.sa_mask);
    // On the thread's alternate stack where it has one (a stack overflow has no room for a handler).
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < kCrashSignals.size(); ++i) ::sigaction(kCrashSignals[i], &action, &g_previous[i]);
}

// --- What a table holds ------------------------------------------------------------------------------

struct Left {
    bool present = false; // a table of this boot was there
    QStringList crashed;  // reads a crash marked
    QStringList reading;  // reads under way at the end, with no mark
};

Left readTable(const QString &folder, const QByteArray &boot) {
    Left left;
    const RegularFile::Read file = RegularFile::readPrivate(folder + QLatin1Char('/') + kTableName, kTableBytes);
    if (file.status != RegularFile::Status::ok || file.bytes.size() != kTableBytes) return left;
    Header header;
    std::memcpy(&header, file.bytes.constData(), sizeof header);
    const bool thisBoot = std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
                          qstrnlen(header.boot, sizeof header.boot) < sizeof header.boot &&
                          QByteArray(header.boot) == boot;
    if (!thisBoot) return left;
    left.present = true;
    for (int i = 0; i < kSlots; ++i) {
        Slot slot;
        std::memcpy(&slot, file.bytes.constData() + kHeaderBytes + i * qint64(sizeof(Slot)), sizeof slot);
        if ((slot.state != reading && slot.state != crashed) || slot.length == 0 || slot.length > kPathUnits) continue;
        const QString path = QString::fromUtf16(slot.path, slot.length);
        QStringList &into = slot.state == crashed ? left.crashed : left.reading;
        if (!into.contains(path)) into.append(path);
    }
    return left;
}

QStringList readLeftOver(const QString &folder, const QByteArray &boot) {
    const RegularFile::Read file = RegularFile::readPrivate(folder + QLatin1Char('/') + kLeftOverName, 1 << 20);
    if (file.status != RegularFile::Status::ok) return {};
    QList<QByteArray> lines = file.bytes.split('\0');
    if (lines.isEmpty() || lines.takeFirst() != boot) return {};
    QStringList paths;
    for (const QByteArray &line : std::as_const(lines))
        if (!line.isEmpty()) paths.append(QString::fromUtf8(line));
    return paths;
}

void writeLeftOver(const QString &folder, const QByteArray &boot, const QStringList &paths) {
    if (paths.isEmpty()) {
        PrivateFolder::removeFile(folder, kLeftOverName);
        return;
    }
    QByteArray bytes = boot;
    for (const QString &path : paths) bytes += '\0' + path.toUtf8();
    QString error;
    if (!writePrivateFileAtomically(folder + QLatin1Char('/') + kLeftOverName, bytes, &error))
        qCWarning(lcPlatform,
                  "the reads left over are not kept in %s (%s): a file that ends Pelicarta at every start "
                  "is not set aside",
                  qPrintable(folder), qPrintable(error));
}

// Whether `path` lies in one of our own folders, each folder on the way to it a private folder of ours:
// never through a link to a folder elsewhere.
bool inOurFolders(const QString &path) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return false;
    for (const QString &root : AppPaths::ownFolders()) {
        if (!path.startsWith(root + QLatin1Char('/'))) continue;
        for (QString folder = QFileInfo(path).path();; folder = QFileInfo(folder).path()) {
            if (PrivateFolder::check(folder) != PrivateFolder::Problem::none) return false;
            if (folder == root) return true;
            if (folder.size() <= root.size()) return false;
        }
    }
    return false;
}

std::optional<SetAside> setAside(const QString &path) {
    if (!inOurFolders(path)) {
        qCInfo(lcPlatform, "%s was being read when Pelicarta last ended; not one of its folders, left where it is",
               qPrintable(path));
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt; // gone meanwhile
    const QString keptAs = KeptPicture::setAside(path);
    if (keptAs.isEmpty()) {
        qCWarning(lcPlatform, "%s ended Pelicarta while it was being read, and cannot be set aside", qPrintable(path));
        return std::nullopt;
    }
    qCWarning(lcPlatform, "%s ended Pelicarta while it was being read; set aside as %s", qPrintable(path),
              qPrintable(keptAs));
    return SetAside{path, keptAs};
}

// A table of empty slots in `folder`, mapped for this process; null when it cannot be made.
Table *makeTable(const QString &folder, const QByteArray &boot) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kTableName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    std::memcpy(header.boot, boot.constData(), size_t(boot.size()));
    void *mapped = MAP_FAILED;
    if (::ftruncate(fd, kTableBytes) == 0 && ::pwrite(fd, &header, sizeof header, 0) == ssize_t(sizeof header))
        mapped = ::mmap(nullptr, size_t(kTableBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        ::unlink(path.constData());
        return nullptr;
    }
    return new Table{reinterpret_cast<Slot *>(static_cast<char *>(mapped) + kHeaderBytes), folder};
}

} // namespace

QString folderFor(const QString &socketPath) {
    if (socketPath.isEmpty()) return {};
    const QString suffix = QStringLiteral(".socket");
    return (socketPath.endsWith(suffix) ? socketPath.chopped(suffix.size()) : socketPath) + QStringLiteral(".reading");
}

QList<SetAside> recover(const QString &folder) {
    if (folder.isEmpty() || PrivateFolder::ensure(folder) != PrivateFolder::Problem::none) return {};
    const QByteArray boot = bootId();
    const Left left = readTable(folder, boot);
    PrivateFolder::removeFile(folder, kTableName);
    // No table: the last process ended in order, or none has run since the login.
    if (!left.present) return {};

    QStringList toSetAside = left.crashed;
    const QStringList before = readLeftOver(folder, boot);
    QStringList once;
    for (const QString &path : left.reading) {
        if (toSetAside.contains(path)) continue;
        if (before.contains(path)) toSetAside.append(path);
        else once.append(path);
    }
    for (const QString &path : std::as_const(once))
        qCInfo(lcPlatform, "%s was being read when Pelicarta last ended; set aside if that happens again",
               qPrintable(path));
    writeLeftOver(folder, boot, once);

    QList<SetAside> done;
    for (const QString &path : std::as_const(toSetAside))
        if (const std::optional<SetAside> moved = setAside(path)) done.append(*moved);
    return done;
}

QList<SetAside> open(const QString &folder) {
    if (g_opened.exchange(true)) return {};
    QList<SetAside> done = recover(folder);
    Table *table = folder.isEmpty() ? nullptr : makeTable(folder, bootId());
    if (!table) {
        qCWarning(lcPlatform, "no journal of reads in %s: a file that ends Pelicarta while it is read is not set aside",
                  qPrintable(folder.isEmpty() ? QStringLiteral("the login's folder") : folder));
        return done;
    }
    installCrashHandlers();
    g_made = table;
    g_table.store(table, std::memory_order_release);
    return done;
}

void close() {
    if (!g_table.exchange(nullptr, std::memory_order_acq_rel)) return;
    const Table *table = g_made;
    for (int i = 0; i < kSlots; ++i)
        if (const std::uint32_t state = load(table->entries[i]); state == reading || state == crashed) return;
    PrivateFolder::removeFile(table->folder, kTableName);
    PrivateFolder::removeFile(table->folder, kLeftOverName);
}

Reading::Reading(const QString &path) {
    Table *table = g_table.load(std::memory_order_acquire);
    if (!table || t_current || path.isEmpty() || size_t(path.size()) > kPathUnits) return;
    if (t_hint == 0) t_hint = g_nextHint.fetch_add(1, std::memory_order_relaxed) + 1;
    for (unsigned n = 0; n < unsigned(kSlots); ++n) {
        Slot &slot = table->entries[(t_hint + n) % kSlots];
        std::uint32_t expected = freeSlot;
        if (!std::atomic_ref<std::uint32_t>(slot.state)
                 .compare_exchange_strong(expected, filling, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        std::memcpy(slot.path, path.constData(), size_t(path.size()) * sizeof(char16_t));
        slot.length = std::uint32_t(path.size());
        std::atomic_ref<std::uint32_t>(slot.state).store(reading, std::memory_order_release);
        // The handler on this thread sees the slot only once it names the file.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        t_current = &slot;
        m_slot = &slot;
        return;
    }
}

Reading::~Reading() {
    if (!m_slot) return;
    t_current = nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_ref<std::uint32_t>(static_cast<Slot *>(m_slot)->state).store(freeSlot, std::memory_order_release);
}

} // namespace platform::ReadingJournal
