/*
 * Keeps small notes in a file's user extended attributes, working on an open descriptor so that
 * the file checked as regular is the one whose attribute is set or read.
 */
#include "platform/FileNote.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::FileNote {

namespace {

QByteArray noteAttribute(const QByteArray &name) { return QByteArrayLiteral("user.pelicarta.") + name; }

} // namespace

bool write(const QString &path, const QByteArray &name, const QByteArray &value, QString *error) {
    const auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    // The cap matches the buffer that read uses, so every note written can be read back.
    if (value.size() > maxBytes) return fail(QStringLiteral("a note of %1 bytes is too long").arg(value.size()));
    // Setting an attribute needs the right to write the file, not a descriptor open for writing.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 is not a regular file").arg(path));
    }
    const bool set = ::fsetxattr(fd, noteAttribute(name).constData(), value.constData(), size_t(value.size()), 0) == 0;
    // Saved before close, which may change errno.
    const int code = errno;
    ::close(fd);
    // True when set; otherwise fail records the reason and gives false.
    return set || fail(QString::fromLocal8Bit(std::strerror(code)));
}

std::optional<Read> read(const QString &path, const QByteArray &name) {
    RegularFile::Status status = RegularFile::Status::failed;
    const int fd = RegularFile::open(path, &status);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QByteArray value(maxBytes, Qt::Uninitialized);
    // A longer note fails with ERANGE; a file without one, or on a file system without them, too.
    const ssize_t length = ::fstat(fd, &info) == 0
                               ? ::fgetxattr(fd, noteAttribute(name).constData(), value.data(), size_t(value.size()))
                               : -1;
    ::close(fd);
    // The buffer was sized maxBytes; truncating to the returned length keeps only the note's
    // bytes.
    if (length < 0) return std::nullopt;
    value.truncate(qsizetype(length));
    // The size comes from fstat on the same descriptor, so it is that file's size when the note
    // was read.
    return Read{value, qint64(info.st_size)};
}

} // namespace platform::FileNote
