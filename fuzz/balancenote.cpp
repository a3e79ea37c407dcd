// The note of the automatic balance kept with a recents file (history/BalanceNote): any bytes a file's
// attribute may hold, for a picture of the sizes a note names and of other sizes.

#include "history/BalanceNote.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray note = fuzz::bytes(data, size);
    for (const QSize image : {QSize(1920, 1080), QSize(1, 1), QSize(32767, 2048)}) {
        const std::optional<QRect> content = BalanceNote::decode(note, image, 123456);
        if (!content) continue;
        // What is read lies inside the picture, and reads back the same once written again.
        if (content->isEmpty() || !QRect(QPoint(0, 0), image).contains(*content)) std::abort();
        if (BalanceNote::decode(BalanceNote::encode(image, 123456, *content), image, 123456) != content) std::abort();
    }
    return 0;
}
