/*
 * Builds, stores and checks a small JSON note on a picture file, held as an extended attribute
 * through platform::FileNote. `write` finds the content with Beautifier::balancedContent, encodes
 * it together with the picture's size and the file's byte count, and stores it. `read` fetches the
 * note and hands it to `decode`, which returns the rectangle only when the stored size and byte
 * count still match the file and picture just read.
 */
#include "history/BalanceNote.h"

#include "core/Beautifier.h"
#include "history/Log.h"
#include "platform/FileNote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <limits>

namespace BalanceNote {

namespace {

// The attribute name under which both `write` and `read` reach the note.
const QByteArray balanceNoteName = QByteArrayLiteral("balance");

// A JSON number that is a whole number from 0 to INT_MAX.
std::optional<int> noteCount(const QJsonValue &value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The negated test also rejects NaN, and the range check comes before the qint64 cast so it
    // cannot overflow; the round trip rejects fractions, e.g. 3.5 becomes 3, which is not 3.5.
    if (!(number >= 0 && number <= std::numeric_limits<int>::max()) || number != double(qint64(number)))
        return std::nullopt;
    return int(number);
}

} // namespace

QByteArray encode(QSize image, qint64 fileBytes, const QRect &content) {
    const QJsonObject note{
        {QStringLiteral("width"), image.width()},
        {QStringLiteral("height"), image.height()},
        {QStringLiteral("bytes"), fileBytes},
        {QStringLiteral("content"), QJsonArray{content.x(), content.y(), content.width(), content.height()}}};
    return QJsonDocument(note).toJson(QJsonDocument::Compact);
}

std::optional<QRect> decode(QByteArrayView note, QSize image, qint64 fileBytes) {
    // An oversized note is refused before any JSON parsing.
    if (note.size() > platform::FileNote::maxBytes) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(note.toByteArray());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<int> width = noteCount(object.value(QStringLiteral("width")));
    const std::optional<int> height = noteCount(object.value(QStringLiteral("height")));
    // Compared as a double rather than through noteCount, because a file's byte count may be
    // larger than INT_MAX.
    const QJsonValue bytes = object.value(QStringLiteral("bytes"));
    // Of another picture, or of this file before something rewrote it: it says nothing of this one.
    if (width != image.width() || height != image.height() || !bytes.isDouble() ||
        bytes.toDouble() != double(fileBytes))
        return std::nullopt;
    const QJsonArray rect = object.value(QStringLiteral("content")).toArray();
    // A missing or non-array "content" becomes an empty array here, which this check also refuses.
    if (rect.size() != 4) return std::nullopt;
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> part = noteCount(rect[i]);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    const auto [x, y, w, h] = parts;
    // Added in 64 bits: a rectangle reaching past the largest int is no rectangle of this picture.
    if (w < 1 || h < 1 || qint64(x) + w > image.width() || qint64(y) + h > image.height()) return std::nullopt;
    return QRect(x, y, w, h);
}

void write(const QString &path, qint64 fileBytes, const QImage &image) {
    QString error;
    if (platform::FileNote::write(path, balanceNoteName,
                                  encode(image.size(), fileBytes, Beautifier::balancedContent(image)), &error))
        return;
    // A file system without notes refuses every one: said once a run.
    static std::atomic_bool told{false};
    // exchange hands back the earlier value, so only the first failing call on any thread logs.
    if (!told.exchange(true))
        qCInfo(lcHistory, "%s keeps no note of its balance (%s); opened again, it is balanced by its own pixels",
               qPrintable(path), qPrintable(error));
}

std::optional<QRect> read(const QString &path, QSize image) {
    const std::optional<platform::FileNote::Read> note = platform::FileNote::read(path, balanceNoteName);
    if (!note) return std::nullopt;
    return decode(note->value, image, note->fileBytes);
}

} // namespace BalanceNote
