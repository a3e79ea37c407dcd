#include "platform/AppPaths.h"
#include "platform/BuildKind.h"
#include "platform/ReadingJournal.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Journal = platform::ReadingJournal;

namespace {

// A fault the compiler cannot see coming (a store through a pointer it knows to be null may become a
// trap instruction instead).
volatile std::uintptr_t g_nowhere = 0;
[[noreturn]] void crash() {
    *reinterpret_cast<volatile int *>(g_nowhere) = 1;
    std::abort();
}

// How a process of its own that opens the journal in `folder` as the resident does, then runs `body`,
// ended (waitpid's status). It leaves no core file.
int endOfRun(const QString &folder, const std::function<void()> &body) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        Journal::open(folder);
        body();
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return status;
}

bool endedBy(int status, int signalNumber) {
    // The address sanitizer's own handler comes after the journal's: it reports the fault and exits.
    if (signalNumber == SIGSEGV && platform::BuildKind::addressSanitized && WIFEXITED(status))
        return WEXITSTATUS(status) != 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

bool endedInOrder(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

class ReadingJournalTest : public ::testing::Test {
protected:
    void SetUp() override { emptyOurs(); }
    void TearDown() override {
        if (!m_ours.isEmpty()) QDir(m_ours).removeRecursively();
    }

    void emptyOurs() {
        if (!m_ours.isEmpty()) QDir(m_ours).removeRecursively();
        m_ours = platform::AppPaths::documentsSubfolder(QStringLiteral("Recentes"));
        ASSERT_FALSE(m_ours.isEmpty());
    }

    // A picture file in our recents folder.
    QString ours(const QString &name) const {
        const QString path = m_ours + QLatin1Char('/') + name;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("picture") == 7 ? path : QString();
    }
    QString journal() const { return m_journal.file(QStringLiteral("pelicarta-_0.reading")); }

    testsupport::TempFolder m_journal;
    QString m_ours;
};

} // namespace

// A file whose read crashed the process (a fault in a decoder, an abort in a library) is set aside at the
// next start, once, and alone; the crash still ends the process as it would have.
TEST_F(ReadingJournalTest, AFileWhoseReadCrashedIsSetAsideAtTheNextStart) {
    for (const int signalNumber : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signalNumber);
        const QString bad = ours(QStringLiteral("Pelicarta 2026-12-01 10.00.00.heic"));
        const QString good = ours(QStringLiteral("Pelicarta 2026-12-01 10.00.01.png"));
        const int status = endOfRun(journal(), [&] {
            { const Journal::Reading read(good); }
            const Journal::Reading read(bad);
            if (signalNumber == SIGSEGV) crash();
            std::abort();
        });
        EXPECT_TRUE(endedBy(status, signalNumber)) << status;

        const QList<Journal::SetAside> setAside = Journal::recover(journal());
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_EQ(setAside[0].path, bad);
        EXPECT_EQ(setAside[0].keptAs, m_ours + QStringLiteral("/Ilegíveis/Pelicarta 2026-12-01 10.00.00.heic"));
        EXPECT_TRUE(QFile::exists(setAside[0].keptAs));
        EXPECT_FALSE(QFile::exists(bad));
        EXPECT_TRUE(QFile::exists(good));
        EXPECT_TRUE(Journal::recover(journal()).isEmpty());
        emptyOurs();
    }
}

// A read under way when the process was killed (SIGKILL, the out-of-memory killer) or crashed on another
// thread may have been sound: its file stays, unless the end before was unclean during its read too.
TEST_F(ReadingJournalTest, AFileLeftBeingReadWithoutACrashOfItsOwnGoesOnlyAtTheSecondUncleanEndInARow) {
    const QString file = ours(QStringLiteral("Pelicarta 2026-12-01 10.00.00.heic"));
    int status = endOfRun(journal(), [&] {
        const Journal::Reading read(file);
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(endedBy(status, SIGKILL)) << status;

    // The next start keeps it, reads it again and crashes elsewhere meanwhile.
    status = endOfRun(journal(), [&] {
        const Journal::Reading read(file);
        std::thread([] { crash(); }).join();
    });
    EXPECT_TRUE(endedBy(status, SIGSEGV)) << status;
    EXPECT_TRUE(QFile::exists(file));

    const QList<Journal::SetAside> setAside = Journal::recover(journal());
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_EQ(setAside[0].path, file);
    EXPECT_FALSE(QFile::exists(file));
}

// However often the process ended in order before (the signals of a logout, --quit, a lost display all end
// it so), what a kill leaves afterwards is its first unclean end.
TEST_F(ReadingJournalTest, AnOrderlyEndLeavesNothingForTheNextStart) {
    const QString file = ours(QStringLiteral("Pelicarta 2026-12-01 10.00.00.heic"));
    const auto killedWhileReading = [&] {
        const Journal::Reading read(file);
        ::raise(SIGKILL);
    };
    ASSERT_TRUE(endedBy(endOfRun(journal(), killedWhileReading), SIGKILL));
    const int status = endOfRun(journal(), [&] {
        { const Journal::Reading read(file); }
        Journal::close();
    });
    ASSERT_TRUE(endedInOrder(status)) << status;
    EXPECT_EQ(QDir(journal()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());

    ASSERT_TRUE(endedBy(endOfRun(journal(), killedWhileReading), SIGKILL));
    EXPECT_TRUE(Journal::recover(journal()).isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

// Only files of our own folders are moved: not a file elsewhere, nor one reached through a link in ours.
TEST_F(ReadingJournalTest, FilesOutsideOurFoldersAreNeverMoved) {
    testsupport::TempFolder elsewhere;
    ASSERT_TRUE(elsewhere.write(QStringLiteral("Pelicarta 2026-12-01 10.00.00.png"), "picture"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), m_ours + QStringLiteral("/Elsewhere")));
    for (const QString &path : {elsewhere.file(QStringLiteral("Pelicarta 2026-12-01 10.00.00.png")),
                                m_ours + QStringLiteral("/Elsewhere/Pelicarta 2026-12-01 10.00.00.png")}) {
        SCOPED_TRACE(path.toStdString());
        const int status = endOfRun(journal(), [&] {
            const Journal::Reading read(path);
            crash();
        });
        ASSERT_TRUE(endedBy(status, SIGSEGV)) << status;
        EXPECT_TRUE(Journal::recover(journal()).isEmpty());
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFileInfo::exists(elsewhere.file(QStringLiteral("Ilegíveis"))));
    }
}
