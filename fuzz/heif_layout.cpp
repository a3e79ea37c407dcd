// The HEIF boxes as Pelicarta reads them itself, before libheif decodes anything and when it takes a
// coded tile over into a grid of its own: the decoding limits of every item, the primary picture, and a
// single coded picture. A picture taken over is written into a grid and must read back as one.

#include "platform/HeifGrid.h"
#include "platform/HeifLayout.h"

#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytes(data, size);
    const platform::HeifLayout::ReadAt read = platform::HeifLayout::bytesReader(bytes);
    for (quint32 item = 0; item < 4; ++item) platform::HeifLayout::decodeFitsLimits(bytes.size(), read, item);
    platform::HeifLayout::primaryPicture(bytes.size(), read, 1 << 20);
    const auto picture = platform::HeifGrid::readSinglePicture(bytes);
    if (!picture || picture->size.width() > 4096 || picture->size.height() > 4096) return 0;

    // The picture as the one tile of a grid shown a pixel smaller, with itself as a cropped thumbnail.
    const QSize shown = picture->size - QSize(1, 1);
    if (shown.isEmpty()) return 0;
    const platform::HeifGrid::Layout layout{picture->size, 1, 1};
    const QByteArray grid = platform::HeifGrid::write(shown, layout, {*picture},
                                                      platform::HeifGrid::Thumbnail{*picture, shown});
    const auto primary = platform::HeifLayout::primaryPicture(grid.size(), platform::HeifLayout::bytesReader(grid),
                                                              grid.size());
    if (!primary || primary->type != "grid") std::abort();
    return 0;
}
