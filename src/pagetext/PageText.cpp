/*
 * Carries out the page-reading steps the header numbers, each by handing the work to one helper of
 * this folder. Boxes are mapped twice. In `placed`, they go from a line image's pixels onto the
 * page by undoing its scale and origin. In `arranged`, they go from the page as read onto the
 * image shown. Both rechecks stop at the first interrupted engine call and set read.stopped, which
 * leaves the remaining lines as first read.
 */
#include "pagetext/PageText.h"

#include "pagetext/LineRepair.h"
#include "pagetext/LineSieve.h"
#include "pagetext/NumberRecheck.h"
#include "pagetext/ReadingOrder.h"
#include "pagetext/SymbolRepair.h"
#include "pagetext/WordRecheck.h"

#include <algorithm>

namespace PageText {

namespace {

// Maps boxes from the pixels of an image read to those of the image given: scaled by `sx` and `sy`,
// then moved by `origin`.
void mapBoxes(QList<Line> &lines, QPointF origin, qreal sx, qreal sy) {
    // Scales, then moves: with origin (10,20) and sx = sy = 0.5, the box (40,8,30,12) becomes
    // (30,24,15,6).
    const auto map = [&](const QRectF &r) {
        return QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx, r.height() * sy);
    };
    for (Line &line : lines) {
        line.box = map(line.box);
        for (Line::Glyph &g : line.glyphs) g.box = map(g.box);
        for (Line::Word &w : line.words) w.box = map(w.box);
    }
}

// A line is blank when no character is both printable and not a space; an empty text is blank too.
bool isBlank(const Line &line) {
    return std::none_of(line.text.begin(), line.text.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

// Lines are moved into their new order, so only lines whose indices ReadingOrder puts in a row are
// kept.
void sortInReadingOrder(QList<Line> &lines) {
    QList<Line> sorted;
    sorted.reserve(lines.size());
    for (const QList<qsizetype> &row : ReadingOrder::rowsOf(lines)) {
        for (const qsizetype i : row) sorted.append(std::move(lines[i]));
    }
    lines = std::move(sorted);
}

} // namespace

std::optional<Page> layOut(const QImage &image) {
    // A page with too little contrast gives an empty page rather than nothing, so the caller can
    // tell "no text" from "cannot be prepared".
    if (!TextPreparation::hasContrast(image)) return Page{};
    Page page{TextPreparation::flattened(image), {}};
    if (page.flat.isNull()) return std::nullopt;
    // The ink map (several bytes a pixel) goes before the lines are read.
    const TextPreparation::InkMap ink = TextPreparation::inkOf(page.flat);
    page.lines = TextLayout::findLines(ink);
    LineSieve::dropShapes(page.lines, ink);
    return page;
}

LineImage pictureOf(const QImage &flat, const FoundLine &found) {
    return TextPreparation::lineImage(flat, found.box, TextPreparation::magnificationFor(found.box.height()));
}

void recheck(platform::TextEngine &engine, const LineImage &image, platform::TextReadResult &read,
             const platform::CancelCheck &stop) {
    for (Line &line : read.lines) {
        const WordRecheck::Strip strip = WordRecheck::stripOf(image.image, line);
        if (strip.image.isNull()) continue;
        // When the engine is stopped here, the lines after this one keep their first reading.
        const platform::TextReadResult again = engine.rereadLine(strip.image, image.scale, stop);
        if (again.stopped) {
            read.stopped = true;
            return;
        }
        WordRecheck::merge(line, strip, again.lines);
    }
}

void recheckNumbers(platform::TextEngine &engine, const LineImage &image, platform::TextReadResult &read,
                    const platform::CancelCheck &stop) {
    // One enlarged reading of the whole line image serves every line, and it is skipped unless
    // some line needs it.
    if (std::none_of(read.lines.begin(), read.lines.end(), NumberRecheck::worthRereading)) return;
    // For example, a 300×40 image is read at 600×80 with its scale doubled, so settle divides the
    // boxes of `again` by kEnlargement.
    const QSize size = (QSizeF(image.image.size()) * NumberRecheck::kEnlargement).toSize();
    const QImage enlarged = image.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (enlarged.isNull()) return;
    const platform::TextReadResult again = engine.readLine(enlarged, image.scale * NumberRecheck::kEnlargement, stop);
    if (again.stopped) {
        read.stopped = true;
        return;
    }
    for (Line &line : read.lines) {
        // Only lines that qualify take digits from the enlarged reading; the others stay as first
        // read.
        if (NumberRecheck::worthRereading(line)) NumberRecheck::settle(line, again.lines);
    }
}

void correctSymbols(QList<Line> &lines, const LineImage &image) {
    for (Line &line : lines) SymbolRepair::correct(line, image.image, image.scale);
}

QList<Line> placed(QList<Line> read, const LineImage &image, const FoundLine &found) {
    // Dividing by the image's scale and adding its origin undoes pictureOf's border and
    // magnification.
    mapBoxes(read, image.origin, 1.0 / image.scale, 1.0 / image.scale);
    for (Line &line : read) {
        LineRepair::restoreUnderscores(line, found.underscores);
        LineRepair::joinUnderscores(line);
        LineRepair::splitDigitGroups(line);
        LineRepair::splitUnits(line);
    }
    return read;
}

QList<Line> arranged(QList<Line> lines, QSize read, QSize shown) {
    lines.removeIf(isBlank);
    LineSieve::dropRereads(lines);
    // For example, a page read at 2000×1000 and shown at 1000×500 scales every box by 0.5. Sorting
    // happens after this step, on the shown pixels.
    mapBoxes(lines, {}, qreal(shown.width()) / read.width(), qreal(shown.height()) / read.height());
    sortInReadingOrder(lines);
    return lines;
}

QList<QList<qsizetype>> rowsOf(const QList<Line> &lines) { return ReadingOrder::rowsOf(lines); }

} // namespace PageText
