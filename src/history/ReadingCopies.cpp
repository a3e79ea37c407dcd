#include "history/ReadingCopies.h"

#include "platform/AtomicFile.h"
#include "platform/PngEncoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace {

const QString kSuffix = QStringLiteral(".png");

bool isCopyName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}\\.png$"));
    return pattern.match(name).hasMatch();
}

} // namespace

ReadingCopies::ReadingCopies(QString folder) : m_folder(std::move(folder)) {
    if (m_folder.isEmpty()) return;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (isCopyName(name)) QFile::remove(m_folder + QLatin1Char('/') + name);
}

QString ReadingCopies::write(const QString &capture, const QImage &image) {
    if (m_folder.isEmpty() || image.isNull()) return {};
    if (m_kept.fetch_add(1) >= mostKept) {
        --m_kept;
        return {};
    }
    // Deflated lightly: stored, a dense screen's copy was six times larger and no cheaper to make or
    // read. One thread: the writer's own, beside the encodings of the captures after it.
    const std::optional<QByteArray> bytes =
        platform::PngEncoder::encode(image, {1, platform::PngEncoder::Filter::up, 1});
    const QByteArray digest = QCryptographicHash::hash(capture.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString path = m_folder + QLatin1Char('/') + QString::fromLatin1(digest) + kSuffix;
    if (!bytes || !platform::writePrivateFileAtomically(path, *bytes)) {
        --m_kept;
        return {};
    }
    return path;
}

void ReadingCopies::remove(const QString &copy) {
    if (copy.isEmpty()) return;
    QFile::remove(copy);
    --m_kept;
}
