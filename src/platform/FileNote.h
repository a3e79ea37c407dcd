#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A few bytes kept with a file beside its content, in its extended attributes (the user's namespace,
// "user.pelicarta.<name>"): the file's bytes stay what they are, and the note goes with the file
// through renames. A file system that keeps no such attributes refuses the note, and a copy of the
// file may leave it behind: a reader takes a missing note in its stride. Any thread.
namespace FileNote {

// The longest note written or read.
inline constexpr qsizetype maxBytes = 1024;

// Sets the note `name` of the regular file at `path` (a link there is not followed); false, with the
// system's reason in `error`, when it cannot be set.
bool write(const QString &path, const QByteArray &name, const QByteArray &value, QString *error = nullptr);

struct Read {
    QByteArray value;
    qint64 fileBytes = 0; // the size of the file it was read from, then
};
// The note `name` of the regular file at `path` (links followed, as RegularFile::read does), with the
// file's size; none when the file or its note cannot be read, or the note is longer than maxBytes.
std::optional<Read> read(const QString &path, const QByteArray &name);

} // namespace FileNote
} // namespace platform
