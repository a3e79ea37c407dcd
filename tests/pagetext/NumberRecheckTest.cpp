#include "pagetext/NumberRecheck.h"

#include <gtest/gtest.h>

using platform::TextLine;

namespace {

// `text` read as one line, each character a glyph 6 pixels wide (times `scale`): small letters
// `xHeight` pixels tall, every other character (digits, capitals, symbols) 1.4 times that.
TextLine readAs(const QString &text, qreal xHeight, qreal scale = 1) {
    static const QString small = QStringLiteral("acemnorsuvwxz");
    TextLine line{text, QRectF(0, 0, 6 * scale * text.size(), 1.4 * xHeight * scale), {}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ')) continue;
        const qreal height = (small.contains(text.at(i)) ? xHeight : 1.4 * xHeight) * scale;
        line.glyphs.append({i, 1, QRectF(6 * scale * i, 1.4 * xHeight * scale - height, 6 * scale, height)});
    }
    return line;
}

// What the first reading of `first` becomes with `again` read from the picture enlarged.
QString settled(const QString &first, const QString &again) {
    TextLine line = readAs(first, 8);
    NumberRecheck::settle(line, {readAs(again, 8, NumberRecheck::kEnlargement)});
    return line.text;
}

} // namespace

TEST(NumberRecheckTest, OnlyNumbersInLettersUnderTheEnginesLeastXHeightAreReadAgain) {
    const QString dated = QStringLiteral("Revisado em 12/03/2025 por Ana");
    EXPECT_TRUE(NumberRecheck::worthRereading(readAs(dated, 8)));
    EXPECT_FALSE(NumberRecheck::worthRereading(readAs(dated, 10)));
    EXPECT_FALSE(NumberRecheck::worthRereading(readAs(QStringLiteral("Revisado por Ana"), 8)));
    // Digits alone stand as tall as capitals: 11 pixels are under the least x-height, 14 are not.
    EXPECT_TRUE(NumberRecheck::worthRereading(readAs(QStringLiteral("12:30"), 11 / 1.4)));
    EXPECT_FALSE(NumberRecheck::worthRereading(readAs(QStringLiteral("12:30"), 14 / 1.4)));
}

TEST(NumberRecheckTest, OnlyTheDigitsOfNumbersReadAlikeComeFromTheEnlargedReading) {
    // A date, an amount, a version and a time: their digits are the enlarged reading's. Everything
    // else stays as first read: a space read inside a handle, an icon read as a letter.
    EXPECT_EQ(settled(QStringLiteral("Última revisão: 12/02/2025 por skelly.tavares, skopje-2024 e pkoch."),
                      QStringLiteral("Ultima revisao: 12/03/2025 por skelly. tavares, skopje-2024 e pkoch.")),
              QStringLiteral("Última revisão: 12/03/2025 por skelly.tavares, skopje-2024 e pkoch."));
    EXPECT_EQ(settled(QStringLiteral("@ R$ 1.203,08 v2.3.6 às 12:36"), QStringLiteral("O R$ 1.203,03 v2.3.0 às 12:30")),
              QStringLiteral("@ R$ 1.203,03 v2.3.0 às 12:30"));
    // A number written otherwise, or read as two, or not read there at all, keeps its first reading.
    for (const auto &[first, again] : {std::pair{"pedido 48213", "pedido 848213"},
                                       {"versão 4.12.0", "versão 4120"},
                                       {"total 1203 itens", "total 12 03 itens"},
                                       {"anexo 2", "anexo Z"},
                                       {"às 14:30", "14:36 às"}}) {
        EXPECT_EQ(settled(QString::fromUtf8(first), QString::fromUtf8(again)), QString::fromUtf8(first)) << again;
    }
}
