#include "pagetext/NumberRecheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace NumberRecheck {

namespace {

using platform::TextLine;

// The least x-height the engine gives a line it reads alone (its textord_min_xheight), in the pixels
// it reads.
constexpr qreal kLeastXHeight = 10;

// A number as written: a run of digits, or groups of them each joined to the next by one separator.
struct Number {
    qsizetype start = 0;
    QString text;
    QString shape; // the text with every digit a "0": what two readings of one number share
    QRectF box;
};

QList<Number> numbersOf(const TextLine &line, qreal scale) {
    static const QRegularExpression number(QStringLiteral("[0-9]+(?:[/.,:-][0-9]+)*"));
    QList<Number> numbers;
    for (auto it = number.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QRectF> box = line.boxOf(m.capturedStart(), m.capturedLength());
        if (!box) continue;
        QString shape = m.captured();
        std::replace_if(
            shape.begin(), shape.end(), [](QChar c) { return c.isDigit(); }, QLatin1Char('0'));
        const QRectF scaled(box->topLeft() * scale, box->size() * scale);
        numbers.append({m.capturedStart(), m.captured(), shape, scaled});
    }
    return numbers;
}

qreal median(std::vector<qreal> values) {
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size()) / 2, values.end());
    return values[values.size() / 2];
}

// Letters without ascenders or descenders are as tall as the x-height; digits, as tall as capitals,
// are about four thirds of it in interface fonts.
std::optional<qreal> xHeightOf(const TextLine &line) {
    static const QString small = QStringLiteral("acemnorsuvwxz");
    std::vector<qreal> letters, digits;
    for (const TextLine::Glyph &g : line.glyphs) {
        if (g.length != 1) continue;
        const QChar c = line.text.at(g.start);
        if (small.contains(c)) letters.push_back(g.box.height());
        else if (c.isDigit()) digits.push_back(g.box.height());
    }
    if (!letters.empty()) return median(letters);
    if (!digits.empty()) return 0.75 * median(digits);
    return std::nullopt;
}

// Whether two readings' boxes hold the same ink: on one band, each covering most of the other.
bool samePlace(const QRectF &a, const QRectF &b) {
    const qreal across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const qreal down = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return down > 0 && across >= 0.5 * std::max(a.width(), b.width());
}

} // namespace

bool worthRereading(const TextLine &line) {
    if (numbersOf(line, 1).isEmpty()) return false;
    const std::optional<qreal> xHeight = xHeightOf(line);
    return xHeight && *xHeight < kLeastXHeight;
}

void settle(TextLine &line, const QList<TextLine> &again) {
    QList<Number> reread;
    for (const TextLine &l : again) reread.append(numbersOf(l, 1 / kEnlargement));
    for (const Number &first : numbersOf(line, 1)) {
        const Number *match = nullptr;
        int found = 0;
        for (const Number &other : reread) {
            if (!samePlace(first.box, other.box)) continue;
            match = &other;
            ++found;
        }
        // Two numbers where the first reading has one, or one written otherwise: the first reading
        // stands.
        if (found == 1 && match->shape == first.shape) line.text.replace(first.start, first.text.size(), match->text);
    }
}

} // namespace NumberRecheck
