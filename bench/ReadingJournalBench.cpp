// What naming a file in the journal of reads costs each decode of a picture file of ours, beside the
// cheapest such decode the resident makes (a recents tile from a small capture). The journal is opened in a
// temporary folder the first time a benchmark here needs it, and stays open for the rest of the run.
#include "BusyDesktop.h"
#include "platform/ImageFile.h"
#include "platform/ReadingJournal.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kPath =
    QStringLiteral("/home/someone/.local/share/Pelicarta/Recentes/Pelicarta 2026-12-01 10.00.00.heic");

QTemporaryDir &journalFolder() {
    static QTemporaryDir folder;
    return folder;
}

void openJournal() {
    static const bool opened = [] {
        platform::ReadingJournal::open(journalFolder().filePath(QStringLiteral("pelicarta-_0.reading")));
        return true;
    }();
    (void)opened;
}

// Before the journal is opened (tests, the helper processes): run it alone, or first.
void BM_ReadingNotRecorded(benchmark::State &state) {
    for (auto _ : state) {
        const platform::ReadingJournal::Reading reading(kPath);
        benchmark::DoNotOptimize(&reading);
    }
}
BENCHMARK(BM_ReadingNotRecorded);

// The resident's: a slot of the mapped table taken and given back; on several threads at once, as the
// pools read.
void BM_ReadingRecorded(benchmark::State &state) {
    openJournal();
    for (auto _ : state) {
        const platform::ReadingJournal::Reading reading(kPath);
        benchmark::DoNotOptimize(&reading);
    }
}
BENCHMARK(BM_ReadingRecorded)->Threads(1)->Threads(8);

// A recents tile read from a 640 × 360 PNG capture, with its read recorded.
void BM_SmallTileRead(benchmark::State &state) {
    openJournal();
    const QString file = journalFolder().filePath(QStringLiteral("Pelicarta 2026-12-01 10.00.00.png"));
    static const bool written = busyDesktop(QSize(640, 360)).save(file, "png");
    if (!written) return state.SkipWithError("no capture written");
    for (auto _ : state) benchmark::DoNotOptimize(platform::ImageFile::readScaled(file, QSize(120, 80)));
}
BENCHMARK(BM_SmallTileRead)->Unit(benchmark::kMicrosecond);

} // namespace
