// A stand-in for the HEIC module (libpelicarta_heif.so) whose readers of files crash, as a decoder does on a
// file it cannot cope with: the end-to-end tests put it beside a copy of the program. Everything else
// fails politely, so that the program goes on writing PNG.
#include "platform/HeifModule.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A null the compiler cannot see, so that the store faults rather than becoming a trap instruction.
volatile std::uintptr_t nowhere = 0;

[[noreturn]] void crash() {
    *reinterpret_cast<volatile int *>(nowhere) = 1;
    std::abort();
}

std::nullopt_t refuse(QString *error) {
    if (error) *error = QStringLiteral("the stand-in HEIC module codes nothing");
    return std::nullopt;
}

std::optional<QByteArray> encode(const QImage &, double, QString *error) { return refuse(error); }
std::optional<QImage> decode(const QByteArray &, QString *error) { return refuse(error); }
std::optional<QImage> decodeFile(const QString &, QString *) { crash(); }
std::optional<QImage> decodeThumbnail(const QByteArray &, QSize, QString *error) { return refuse(error); }
std::optional<QImage> decodeFileThumbnail(const QString &, QSize, QString *) { crash(); }
std::optional<QSize> readSize(const QByteArray &, QString *error) { return refuse(error); }
std::optional<QSize> readFileSize(const QString &, QString *) { crash(); }
quint64 codings() { return 0; }

} // namespace

extern "C" Q_DECL_EXPORT const platform::HeifCodec::Functions *pelicarta_heif_functions() {
    static const platform::HeifCodec::Functions functions{
        &encode, &decode, &decodeFile, &decodeThumbnail, &decodeFileThumbnail, &readSize, &readFileSize, &codings};
    return &functions;
}
