/*
 * Keeps one picture file per capture path, named by the SHA-1 of the path's UTF-8 in hex plus
 * ".thumb", holding a header (format mark, version, box, and the capture's size, modification and
 * metadata-change times) followed by the encoded picture. fetch, read and holds all go through
 * keptBytes, which gives nothing unless the header's box and times match the capture as it is now.
 * write saves the entry whole and adds its size to a running count; once that count may pass the
 * bound, trim lists the folder and deletes the oldest entries.
 */
#include "core/ThumbnailFolder.h"

#include "platform/ImageFile.h"
#include "platform/ReadingJournal.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <utility>

namespace {

constexpr quint32 kMagic = 0x50435446; // "PCTF"
constexpr quint8 kVersion = 1;
const QString kSuffix = QStringLiteral(".thumb");
// Far more than a card picture takes: anything larger is no file of ours.
constexpr qint64 kMaxEntryBytes = 4LL * 1024 * 1024;
// Used only for pictures without transparency, which are stored as JPEG.
constexpr int kJpegQuality = 88;

// True only when some pixel's alpha is below 255, so an image whose format has an alpha channel
// but whose pixels are all opaque is still stored as JPEG. Converting to ARGB32 lets every source
// format be read as QRgb rows.
bool hasTransparency(const QImage &image) {
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return true;
    }
    return false;
}

// 40 hex digits of the SHA-1 plus the suffix, 46 characters in all; keepOnly and trim leave any
// other file in the folder alone.
bool isEntryName(const QString &name) {
    return name.size() == 40 + kSuffix.size() && name.endsWith(kSuffix);
}

} // namespace

// What tells that a capture file is still the one its picture was made of.
struct ThumbnailFolder::Stamp {
    // -1 means the path is no regular file; isValid checks only this.
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;

    static Stamp of(const QString &path) {
        const QFileInfo info(path);
        if (!info.isFile()) return {};
        return {info.size(), info.lastModified().toMSecsSinceEpoch(),
                info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch()};
    }
    bool isValid() const { return size >= 0; }
    bool operator==(const Stamp &) const = default;
};

ThumbnailFolder::ThumbnailFolder(QString folder, qint64 maxBytes) : m_folder(std::move(folder)), m_maxBytes(maxBytes) {}

QString ThumbnailFolder::entryOf(const QString &path) const {
    return m_folder + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex()) + kSuffix;
}

QImage ThumbnailFolder::fetch(const QString &path, QSize box, const std::function<QImage()> &make) {
    if (QImage kept = read(path, box); !kept.isNull()) return kept;
    // Stamped as the file was before it was read: one replaced meanwhile is not taken for this picture.
    const Stamp stamp = Stamp::of(path);
    QImage made = make();
    // A null picture, a capture that was not a file before make ran, or an empty folder path
    // writes nothing, but the picture made is still returned.
    if (!made.isNull() && stamp.isValid() && !m_folder.isEmpty()) {
        write(path, box, stamp, made);
        // Removed while it was made: its picture must not outlive it here.
        if (!Stamp::of(path).isValid()) remove(path);
    }
    return made;
}

void ThumbnailFolder::keep(const QString &path, QSize box, const QImage &picture) {
    const Stamp stamp = Stamp::of(path);
    if (picture.isNull() || box.isEmpty() || !stamp.isValid() || m_folder.isEmpty()) return;
    write(path, box, stamp, picture);
    if (!(Stamp::of(path) == stamp)) remove(path); // changed or removed meanwhile
}

QImage ThumbnailFolder::read(const QString &path, QSize box) const {
    const std::optional<QByteArray> picture = keptBytes(path, box);
    if (!picture) return {};
    QImage image;
    {
        const platform::ReadingJournal::Reading reading(entryOf(path));
        image = platform::ImageFile::decode(*picture);
    }
    // A picture larger than the box it was asked for counts as absent, like one that does not
    // decode.
    if (image.isNull() || image.width() > box.width() || image.height() > box.height()) return {};
    return image;
}

bool ThumbnailFolder::holds(const QString &path, QSize box) const { return keptBytes(path, box).has_value(); }

std::optional<QByteArray> ThumbnailFolder::keptBytes(const QString &path, QSize box) const {
    if (m_folder.isEmpty() || box.isEmpty()) return std::nullopt;
    QFile file(entryOf(path));
    // A symbolic link, and a file over kMaxEntryBytes, are refused before a byte is read.
    if (QFileInfo(file).isSymLink() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    QDataStream in(&file);
    quint32 magic = 0;
    quint8 version = 0;
    qint32 width = 0, height = 0;
    Stamp kept;
    QByteArray picture;
    in >> magic >> version >> width >> height >> kept.size >> kept.modified >> kept.changed >> picture;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || QSize(width, height) != box)
        return std::nullopt;
    // Any difference in size or either time makes the entry absent; its file stays until it is
    // overwritten, removed or trimmed.
    if (!(kept == Stamp::of(path))) return std::nullopt;
    return picture;
}

// The decoded result is thrown away: calling this only loads the codec. When the encode fails,
// nothing is decoded.
void ThumbnailFolder::prepareCodec() {
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (writer.write(tiny)) platform::ImageFile::decode(encoded);
}

void ThumbnailFolder::write(const QString &path, QSize box, const Stamp &stamp, const QImage &picture) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool transparent = hasTransparency(picture);
    QImageWriter writer(&buffer, transparent ? "png" : "jpeg");
    if (!transparent) writer.setQuality(kJpegQuality);
    // JPEG has no alpha, so opaque pictures go in as RGB32; when encoding fails, no entry is
    // written.
    if (!writer.write(transparent ? picture : picture.convertToFormat(QImage::Format_RGB32))) return;

    // QSaveFile writes beside the target and swaps it in on commit, so a reader sees either the
    // old entry or the whole new one.
    QSaveFile file(entryOf(path));
    if (!file.open(QIODevice::WriteOnly)) return;
    QDataStream out(&file);
    out << kMagic << kVersion << qint32(box.width()) << qint32(box.height()) << stamp.size << stamp.modified
        << stamp.changed << encoded;
    if (out.status() != QDataStream::Ok || !file.commit()) return;
    // Listed again only once the bytes written since the last listing may have passed the bound.
    const qint64 known = m_bytes.load();
    // Before the first listing the count is -1, so the first write trims (skipping the addition),
    // and trim sets the count. After that each write adds its encoded size plus 48; a rewritten
    // entry is counted again, so the count only overestimates and trim runs early rather than
    // late.
    if (known < 0 || (m_bytes += 48 + encoded.size()) > m_maxBytes) trim();
}

void ThumbnailFolder::remove(const QString &path) {
    if (!m_folder.isEmpty()) QFile::remove(entryOf(path));
}

void ThumbnailFolder::keepOnly(const QStringList &paths) {
    if (m_folder.isEmpty()) return;
    QSet<QString> kept;
    // The file names, not full paths, of the entries to keep, matched against the folder's
    // listing.
    for (const QString &path : paths) kept.insert(QFileInfo(entryOf(path)).fileName());
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (isEntryName(name) && !kept.contains(name)) QFile::remove(m_folder + QLatin1Char('/') + name);
    trim();
}

void ThumbnailFolder::trim() {
    // A second thread arriving while one trims returns at once; the running trim lists the folder
    // itself.
    const std::unique_lock lock(m_trimming, std::try_to_lock);
    if (!lock.owns_lock()) return; // another thread is at it
    // Newest first; the newest that fit in three quarters of the bound stay.
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    qint64 total = 0;
    bool full = false;
    for (const QFileInfo &entry : entries) {
        if (!isEntryName(entry.fileName())) continue;
        // Once an entry does not fit, every older one goes, even smaller ones that would. With the
        // default 32 MiB bound, the newest entries up to 24 MiB stay.
        full = full || total + entry.size() > m_maxBytes * 3 / 4;
        if (full) QFile::remove(entry.filePath());
        else total += entry.size();
    }
    // Writes count up from what stayed.
    m_bytes = total;
}
