#pragma once

#include "platform/TextEngine.h"

#include <QList>

// A second reading of the numbers in small print. Reading one line, the engine takes the letters'
// x-height to be at least 10 pixels; below that it cuts its band around the letters too tall, they
// reach its model smaller than they are, and it misreads a digit as another of a like outline
// ("12/03" as "12/02"), sure of it. Enlarged twice, such a line reads its digits right, but other
// ink less so (an icon read as "O", a key's letters spaced apart): so only the digits of numbers
// come from the enlarged reading, and only where it reads a number of the same shape in the same
// place, every other character as first read.
namespace NumberRecheck {

// How many times a line worth reading again is enlarged for it.
inline constexpr qreal kEnlargement = 2;

// Whether `line` (boxes in pixels of the picture the engine read) holds a number and letters shorter
// than the engine's least x-height.
bool worthRereading(const platform::TextLine &line);

// Puts into `line` the digits of each number that `again` (the lines read from the same picture
// enlarged kEnlargement times, boxes in its pixels) reads where `line` has it, with the same
// separators and as many digits ("12/03/2025", "2.3.0", "14:30", "1.203,03"). Nothing else of the
// line changes: its text keeps its length, its glyphs and words their places.
void settle(platform::TextLine &line, const QList<platform::TextLine> &again);

} // namespace NumberRecheck
