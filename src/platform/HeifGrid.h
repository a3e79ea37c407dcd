#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

#include <optional>

namespace platform {

// A picture as a HEIF grid of equally sized HEVC tiles, each coded on its own: a tile whose pixels did
// not change since an earlier picture keeps its coding, and only what changed is coded again.
namespace HeifGrid {

// One coded HEVC picture: its configuration ('hvcC') and pixel-information ('pixi') property boxes,
// whole, and its NAL units as a HEIF item holds them.
struct CodedPicture {
    QSize size;
    QByteArray configuration;
    QByteArray pixelInformation; // may be empty
    QByteArray data;
};

// How a picture of `size` is cut: the tile size (a multiple of 8 pixels, about 512 × 384) and how many
// columns and rows of them cover it; tiles on the right and bottom edges reach past the picture.
struct Layout {
    QSize tile;
    int columns = 0;
    int rows = 0;
};
Layout layoutFor(QSize size);

// The primary picture of a HEIF file holding one HEVC-coded picture (what libheif writes for a single
// image of even sides), or none when the file is anything else, or when the picture carries a
// property a copy would not keep (a colour profile, a rotation, a crop).
std::optional<CodedPicture> readSinglePicture(const QByteArray &file);

// A picture's thumbnail, shown at `size`. HEVC's 4:2:0 pictures have even sides: a thumbnail with an odd
// side is coded a row or column larger and shown through a grid of that one tile cropped to `size`, as
// libheif writes such pictures itself.
struct Thumbnail {
    CodedPicture coded;
    QSize size;
};

// A HEIF file whose primary picture is the grid of `tiles` (row by row, each `layout.tile` large),
// shown at `size`, with `thumbnail` attached to it when there is one.
QByteArray write(QSize size, const Layout &layout, const QList<CodedPicture> &tiles,
                 const std::optional<Thumbnail> &thumbnail);

} // namespace HeifGrid
} // namespace platform
