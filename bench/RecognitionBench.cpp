// Text recognition: our reader against the `tesseract` program on the same drawn pages, the blank
// pre-pass, the sensitive-data finder, and what the OpenMP guard saves. Run it on two cores too:
//     taskset -c 0,1 build/bench/pelicarta_bench --benchmark_filter=Recogn
#include "TextFixtures.h"

#include "core/TextRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

using textfixtures::Look;
using textfixtures::Page;

struct Fixture {
    QString name;
    Page page;
    QString file; // the page as PNG, for the command-line program
};

QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

Fixture makeFixture(const QString &name, const Look &look, quint32 seed) {
    Fixture f{name, textfixtures::renderPage(look, seed), scratch().filePath(name + QStringLiteral(".png"))};
    f.page.image.save(f.file);
    return f;
}

// The dense capture at 1x and the same page at 2x.
const Fixture &dense(int scale) {
    static const Fixture one = makeFixture(QStringLiteral("dense-1x"), Look{}, 7);
    static const Fixture two = makeFixture(QStringLiteral("dense-2x"), Look{.scale = 2}, 7);
    return scale == 1 ? one : two;
}

// Both fonts, 13 to 16 px, light and dark, 1x and 2x.
const QList<Fixture> &allFixtures() {
    static const QList<Fixture> list = [] {
        const QString inter = QStringLiteral("Inter"), dejavu = QStringLiteral("DejaVu Sans");
        QList<Fixture> l;
        l << dense(1) << dense(2);
        l << makeFixture(QStringLiteral("dejavu13-dark"), Look{.family = dejavu, .pixelSize = 13, .dark = true}, 11);
        l << makeFixture(QStringLiteral("inter16-dark"), Look{.family = inter, .pixelSize = 16, .dark = true}, 12);
        l << makeFixture(QStringLiteral("dejavu15-light"), Look{.family = dejavu, .pixelSize = 15}, 13);
        l << makeFixture(QStringLiteral("inter13-light"), Look{.family = inter, .pixelSize = 13}, 14);
        l << makeFixture(QStringLiteral("inter13-dark-2x"), Look{.family = inter, .pixelSize = 13, .dark = true, .scale = 2},
                         15);
        return l;
    }();
    return list;
}

QString ours(const Fixture &f) { return TextRecognizer::joinedText(TextRecognizer::readLines(f.page.image)); }

QString commandLine(const Fixture &f) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program meets the same OpenMP trap; give it the same single thread.
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("tesseract"), {f.file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("por+eng")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void report(benchmark::State &state, const QList<const Fixture *> &fixtures, const QList<QString> &texts,
            double seconds) {
    double cer = 0, recall = 0, order = 0;
    int words = 0;
    for (qsizetype i = 0; i < fixtures.size(); ++i) {
        const auto a = textfixtures::measure(fixtures[i]->page.lines, texts[i]);
        cer += a.characterErrorRate;
        recall += a.wordRecall;
        order += a.orderScore;
        words += fixtures[i]->page.words;
    }
    const double n = double(fixtures.size());
    state.counters["cer"] = cer / n;
    state.counters["word_recall"] = recall / n;
    state.counters["order"] = order / n;
    state.counters["words"] = words;
    state.counters["s_per_1000_words"] = seconds / double(state.iterations()) / words * 1000;
}

template <typename Reader>
void readFixtures(benchmark::State &state, const QList<const Fixture *> &fixtures, Reader reader) {
    QList<QString> texts;
    QElapsedTimer timer;
    double seconds = 0;
    for (auto _ : state) {
        texts.clear();
        timer.start();
        for (const Fixture *f : fixtures) texts.append(reader(*f));
        seconds += timer.nsecsElapsed() / 1e9;
    }
    report(state, fixtures, texts, seconds);
}

void warmUp() {
    // The first call initialises the engine (about 130 ms); the benchmarks time reading only.
    static const bool once = [] {
        TextRecognizer::readLines(textfixtures::renderLines({QStringLiteral("warm")}, Look{}).image);
        return true;
    }();
    (void)once;
}

void BM_RecognizeDense(benchmark::State &state) {
    warmUp();
    readFixtures(state, {&dense(int(state.range(0)))}, ours);
}
BENCHMARK(BM_RecognizeDense)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RecognizeDenseWithTesseractProgram(benchmark::State &state) {
    readFixtures(state, {&dense(int(state.range(0)))}, commandLine);
}
BENCHMARK(BM_RecognizeDenseWithTesseractProgram)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("scale")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

QList<const Fixture *> fixturePointers() {
    QList<const Fixture *> l;
    for (const Fixture &f : allFixtures()) l << &f;
    return l;
}

void BM_RecognizeAllFixtures(benchmark::State &state) {
    warmUp();
    readFixtures(state, fixturePointers(), ours);
}
BENCHMARK(BM_RecognizeAllFixtures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RecognizeAllFixturesWithTesseractProgram(benchmark::State &state) {
    readFixtures(state, fixturePointers(), commandLine);
}
BENCHMARK(BM_RecognizeAllFixturesWithTesseractProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RecognizeBlank(benchmark::State &state) {
    warmUp();
    QImage blank(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    blank.fill(QColor(0xf4, 0xf4, 0xf6));
    for (auto _ : state) benchmark::DoNotOptimize(TextRecognizer::readLines(blank));
}
BENCHMARK(BM_RecognizeBlank)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecognizeSensitiveRegions(benchmark::State &state) {
    warmUp();
    static const Page page = textfixtures::renderLines(
        {QStringLiteral("Fale com ana.souza@exemplo.com.br ou joao@empresa.io hoje"),
         QStringLiteral("CPF 123.456.789-09 e CNPJ 12.345.678/0001-95 do cliente"),
         QStringLiteral("Telefone (11) 98765-4321 ou comercial (21) 3456-7890"),
         QStringLiteral("Cartão 4111 1111 1111 1111 válido até 10/29"),
         QStringLiteral("Chave sk-abcdefghijkl1234 e acesso AKIAIOSFODNN7EXAMPLE")},
        Look{.pixelSize = 16});
    qsizetype found = 0;
    for (auto _ : state) found = TextRecognizer::sensitiveRegions(TextRecognizer::readLines(page.image)).size();
    state.counters["regions"] = double(found);
}
BENCHMARK(BM_RecognizeSensitiveRegions)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One recognition of the dense page in a fresh process started without OMP_THREAD_LIMIT, with and
// without the guard; the time is the child's own recognition, start-up excluded.
void BM_RecognizeOpenMPGuard(benchmark::State &state) {
    const bool guarded = state.range(0) != 0;
    QStringList args{QStringLiteral("--recognition-child=") + dense(1).file};
    if (!guarded) args << QStringLiteral("--no-openmp-guard");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), args);
        p.waitForFinished(300000);
        const double ms = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
        if (ms <= 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_RecognizeOpenMPGuard)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("guarded")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int runRecognitionChild(int argc, char **argv) {
    const char *prefix = "--recognition-child=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) continue;
        const QImage image(QString::fromLocal8Bit(argv[i] + std::strlen(prefix)));
        if (image.isNull()) return 1;
        warmUp();
        QElapsedTimer timer;
        timer.start();
        TextRecognizer::readLines(image);
        std::printf("%.1f\n", timer.nsecsElapsed() / 1e6);
        return 0;
    }
    return -1;
}
