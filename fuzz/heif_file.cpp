// HEIC files read from disk, as the recents, the history and the logo loader read them: through the
// file's own reader (positioned reads of an open regular file), the size, the whole picture and the
// thumbnail.

#include "platform/HeifCodec.h"

#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QString &inputPath() {
    static QTemporaryDir dir(fuzz::scratchFolderTemplate());
    static const QString path = dir.filePath(QStringLiteral("input.heic"));
    if (!dir.isValid()) std::abort();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString &path = inputPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    platform::HeifCodec::readFileSize(path);
    platform::HeifCodec::decodeFile(path);
    platform::HeifCodec::decodeFileThumbnail(path, QSize(232, 160));
    return 0;
}
