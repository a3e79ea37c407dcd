// Lines drawn as interfaces and terminals draw them, in several fonts, sizes and themes, read by the
// real engine: the symbols and keys the engine's models get wrong on their own.
#include "core/TextRecognizer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Drawn {
    QImage image;
    QRectF part; // the ink of the part after the lead
};

// `lead` then `part` on one line in `family` at `px` pixels, light or dark.
Drawn drawn(const QString &lead, const QString &part, const QString &family, int px, bool dark) {
    QFont font(family);
    font.setPixelSize(px);
    const QFontMetricsF metrics(font);
    Drawn d{QImage(QSize(40 + int(metrics.horizontalAdvance(lead + part)), px * 3), QImage::Format_RGB32), {}};
    d.image.fill(dark ? QColor(0x1e1f22) : QColor(Qt::white));
    QPainter p(&d.image);
    p.setFont(font);
    p.setPen(dark ? QColor(0xdfe1e5) : QColor(0x1f2328));
    const QPointF at(20, px * 2);
    p.drawText(at, lead + part);
    d.part = metrics.tightBoundingRect(part).translated(at.x() + metrics.horizontalAdvance(lead), at.y());
    return d;
}

// Calls `check` for each font of `families` at each of `sizes`, light and dark.
void forEachStyle(const QStringList &families, const QList<int> &sizes,
                  const std::function<void(const QString &family, int px, bool dark)> &check) {
    for (const QString &family : families) {
        for (const int px : sizes) {
            for (const bool dark : {false, true}) check(family, px, dark);
        }
    }
}

// The symbols of `text` the first test is about, in order.
QString symbolsOf(const QString &text) {
    static const QString symbols = QStringLiteral("·×x.-");
    QString kept;
    for (const QChar c : text) {
        if (symbols.contains(c)) kept += c;
    }
    return kept;
}

const QStringList proportionalAndMonospace = {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"),
                                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Mono")};

} // namespace

TEST(RenderedTextTest, MiddleDotsMultiplicationSignsAndPeriodsReadAsDrawnWhileHyphensAndLettersXStay) {
    const QStringList texts = {QStringLiteral("Início · Ctrl+1"),
                               QStringLiteral("580 × 260"),
                               QStringLiteral("v4.12.0"),
                               QStringLiteral("Arquivo · Editar · Ajuda"),
                               QStringLiteral("1920×1080 · 2,4 MB"),
                               QStringLiteral("versão 10.2.3"),
                               QStringLiteral("e-mail 2024-01-05"),
                               QStringLiteral("Passo 1 · Passo 2"),
                               QStringLiteral("Tamanho: 800 × 600 px"),
                               QStringLiteral("192.168.0.1")};
    int cases = 0, whole = 0;
    QStringList wrong;
    // 13 and 16 pixels, on a 1x screen and on a 2x one.
    forEachStyle(proportionalAndMonospace, {13, 16, 26, 32}, [&](const QString &family, int px, bool dark) {
        // Inter draws an "x" between digits raised, as a multiplication sign: that one reads as "×".
        QStringList all = texts;
        if (family != QLatin1String("Inter")) all.append(QStringLiteral("box 4x4 taxa"));
        for (const QString &text : all) {
            const QImage image = drawn({}, text, family, px, dark).image;
            const QString read = TextRecognizer::joinedText(TextRecognizer::readLines(image));
            ++cases;
            whole += read == text;
            if (symbolsOf(read) != symbolsOf(text))
                wrong.append(QStringLiteral("%1 %2 px: %3").arg(family).arg(px).arg(read));
        }
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1String(" | ")).toStdString();
    // The words around them read too (a letter here and there may go: "Ctrl" as "Ctri").
    EXPECT_GE(whole, cases * 95 / 100) << whole << " of " << cases;
}

// File sizes, prices and amounts in small print: the engine drops the comma between digits ("1,1 GB" as
// "11 GB"), which changes the number.
TEST(RenderedTextTest, DecimalCommasBetweenDigitsStay) {
    const QStringList texts = {QStringLiteral("1,1 GB"), QStringLiteral("2,7 MB"), QStringLiteral("R$ 3,15"),
                               QStringLiteral("1,2 MB"), QStringLiteral("R$ 29,13")};
    int cases = 0, kept = 0;
    QStringList wrong;
    forEachStyle(proportionalAndMonospace, {11, 12, 13, 26}, [&](const QString &family, int px, bool dark) {
        for (const QString &text : texts) {
            const QImage image = drawn({}, text, family, px, dark).image;
            const QString read = TextRecognizer::joinedText(TextRecognizer::readLines(image));
            ++cases;
            const QString number = text.section(QLatin1Char(' '), text.startsWith(QLatin1Char('R')) ? 1 : 0, 0);
            if (read.contains(number)) ++kept;
            else wrong.append(QStringLiteral("%1 %2 px: %3").arg(family).arg(px).arg(read));
            // A comma is never made up where none is drawn.
            EXPECT_LE(read.count(QLatin1Char(',')), 1) << read.toStdString();
        }
    });
    EXPECT_GE(kept, cases * 95 / 100) << kept << " of " << cases << ": "
                                      << wrong.join(QLatin1String(" | ")).toStdString();
}

TEST(RenderedTextTest, KeysWithUnderscoresOnScreenAreFoundAndHiddenWhole) {
    const QStringList keys = {QStringLiteral("sk_live_51HxYz8Kq2LmN0pQr7Tu"),
                              QStringLiteral("sk-live_51HxYz8Kq2LmN0pQr7Tu"),
                              QStringLiteral("pk_test_TYooMQauvdEDq54NiTphI7jx"),
                              QStringLiteral("ghp_a1B2c3D4e5F6g7H8i9J0kLmNoPqRsTuV"),
                              QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                              QStringLiteral("xoxb-2614-8876-Zq9kLmNoPqRsTu")};
    const QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Nimbus Mono PS"),
                                  QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")};
    int cases = 0, whole = 0;
    QStringList missed;
    // 13 and 16 pixels on a 1x screen, 13 on a 2x one.
    forEachStyle(families, {13, 16, 26}, [&](const QString &family, int px, bool dark) {
        for (const QString &key : keys) {
            const Drawn d = drawn(QStringLiteral("chave: "), key, family, px, dark);
            const QList<TextRecognizer::Line> lines = TextRecognizer::readLines(d.image);
            const QList<QRectF> regions = TextRecognizer::sensitiveRegions(lines);
            ++cases;
            // Font metrics place the ink to a pixel or so.
            const QRectF ink = d.part.adjusted(1.5, 1.5, -1.5, -1.5);
            const auto covers = [&](const QRectF &r) { return r.contains(ink); };
            const auto touches = [&](const QRectF &r) { return r.intersects(ink); };
            whole += std::any_of(regions.begin(), regions.end(), covers);
            // Never "nothing found" while a key is on screen.
            if (std::none_of(regions.begin(), regions.end(), touches))
                missed.append(family + QLatin1Char(' ') + TextRecognizer::joinedText(lines));
        }
    });
    EXPECT_TRUE(missed.isEmpty()) << missed.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(whole, cases);
}
