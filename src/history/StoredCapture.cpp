#include "history/StoredCapture.h"

#include "core/Clipboard.h"
#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/PictureService.h"
#include "history/BalanceNote.h"
#include "history/Log.h"
#include "history/RecentsStore.h"

#include <QFileInfo>

namespace StoredCapture {

void open(const QString &path, QObject *context,
          std::function<void(const QImage &, const std::optional<QRect> &content)> opened, std::function<void()> gone) {
    struct Opened {
        QImage image;
        std::optional<QRect> content;
    };
    // Answered after this call, however soon the file is read: the caller (a tile's click) may go with
    // the file it opens. Its note is read on the decoding's thread, right after the picture.
    const auto answer = [context, path, opened = std::move(opened), gone = std::move(gone)](QFuture<QImage> read) {
        const auto noted = [path](const QImage &image) {
            return Opened{image, image.isNull() ? std::nullopt : BalanceNote::read(path, image.size())};
        };
        return read.then(noted).then(context, [path, opened, gone](const Opened &done) {
            const QImage &image = done.image;
            if (!image.isNull()) {
                opened(image, done.content);
            } else if (!QFileInfo::exists(path)) {
                qCInfo(lcHistory, "%s is gone; it leaves the recent captures", qPrintable(path));
                gone();
            } else {
                qCWarning(lcHistory, "%s cannot be read; it is not opened", qPrintable(path));
                Notifier::shared().notify({QImage(), L("Não foi possível abrir"),
                                           L("O arquivo da captura não pôde ser lido."), ToastKind::failure});
            }
            return image;
        });
    };
    PictureService::shared().whole(path, answer);
}

void copy(const QString &path, const QImage &thumbnail) {
    // Told by the store that keeps the capture, whatever became of the card or tile that asked.
    Clipboard::copyInBackground(
        PictureService::shared().whole(path), &RecentsStore::shared(), [path, thumbnail](const Clipboard::PastingCopy &copied) {
            if (copied.overtaken) return;
            if (copied.copied) {
                Notifier::shared().notify({thumbnail, L("Copiado"), L("Cole com ⌘V em qualquer app")});
                return;
            }
            qCWarning(lcHistory, "%s could not be copied", qPrintable(path));
            Notifier::shared().notify({thumbnail, L("Não foi possível copiar"),
                                       L("O arquivo da captura não pôde ser lido."), ToastKind::failure});
        });
}

} // namespace StoredCapture
