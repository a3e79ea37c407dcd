#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// What the automatic balance found on a capture's exact pixels (Beautifier::balancedContent), noted on
// its recents file when that keeps no exact pixels (HEIC): the coding's noise around the content would
// move a cut found on the file's picture, and the capture opened again would change size. The note is
// one of the file's extended attributes (platform::FileNote), so the file itself is what it always
// was; a file without a note (written before notes, on a file system without them, or copied by a
// tool that drops them) is balanced by its own pixels, as it always was. Any thread.
namespace BalanceNote {

// Notes on the file at `path`, just written from `image` in `fileBytes` bytes, the content the balance
// finds in `image`. A note that cannot be written is logged (once), and the file is balanced by its
// pixels when it is opened again.
void write(const QString &path, qint64 fileBytes, const QImage &image);
// The content noted on the file at `path`, whose picture `image` was just read from it; none without a
// note, or with one that is not of this picture and file.
std::optional<QRect> read(const QString &path, QSize image);

// The note's bytes: compact JSON with the picture's "width" and "height", the file's "bytes" and the
// "content" rectangle as [x, y, width, height].
QByteArray encode(QSize image, qint64 fileBytes, const QRect &content);
// The content a note says, when it is of a picture of `image` pixels in a file of `fileBytes` and the
// rectangle lies inside the picture; none for anything else.
std::optional<QRect> decode(QByteArrayView note, QSize image, qint64 fileBytes);

} // namespace BalanceNote
