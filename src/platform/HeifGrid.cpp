/*
 * Writes HEIF files by hand as a tiled grid: layoutFor chooses tile sizes, readSinglePicture takes
 * the coded HEVC picture and its configuration out of a one-picture HEIC file, and write puts such
 * tiles, with an optional thumbnail, behind a grid item. write collects items and shared
 * properties first, then serialises ftyp, a meta box and one mdat holding every item's data in
 * item order, all integers big-endian.
 */
#include "platform/HeifGrid.h"

#include "platform/HeifLayout.h"

#include <QtEndian>

#include <algorithm>

namespace platform::HeifGrid {

namespace {

constexpr int targetTileWidth = 512;
constexpr int targetTileHeight = 384;
constexpr int tileAlignment = 8; // x265's smallest coding unit: no tile needs a conformance window

// Each helper keeps only the low bytes of `v`, most significant first: put16(out, 0x12345) appends
// 0x23, 0x45.
void put8(QByteArray &out, quint32 v) { out.append(char(v & 0xff)); }
void put16(QByteArray &out, quint32 v) {
    put8(out, v >> 8);
    put8(out, v);
}
void put32(QByteArray &out, quint32 v) {
    put16(out, v >> 16);
    put16(out, v);
}
void putType(QByteArray &out, const char *type) { out.append(type, 4); }

// The 32-bit size counts the 8-byte header too: a 10-byte payload gives a size of 18.
QByteArray box(const char *type, const QByteArray &payload) {
    QByteArray out;
    put32(out, quint32(8 + payload.size()));
    putType(out, type);
    return out + payload;
}
// Version in the top byte, flags in the low 24 bits, ahead of the payload.
QByteArray fullBox(const char *type, quint32 version, quint32 flags, const QByteArray &payload) {
    QByteArray head;
    put32(head, (version << 24) | (flags & 0xffffff));
    return box(type, head + payload);
}

QByteArray imageSize(QSize size) {
    QByteArray payload;
    put32(payload, quint32(size.width()));
    put32(payload, quint32(size.height()));
    return fullBox("ispe", 0, 0, payload);
}

// A grid's description: rows and columns of tiles shown as a canvas of `size`.
QByteArray gridDescription(QSize size, int rows, int columns) {
    // Sides above 65535 need 32-bit fields, marked by flag 1; rows and columns are stored less
    // one, in a byte each.
    const bool wide = size.width() > 0xffff || size.height() > 0xffff;
    QByteArray description;
    put8(description, 0);            // version
    put8(description, wide ? 1 : 0); // flags: 32-bit sides
    put8(description, quint32(rows - 1));
    put8(description, quint32(columns - 1));
    if (wide) {
        put32(description, quint32(size.width()));
        put32(description, quint32(size.height()));
    } else {
        put16(description, quint32(size.width()));
        put16(description, quint32(size.height()));
    }
    return description;
}

} // namespace

Layout layoutFor(QSize size) {
    // The count is the side over the target rounded up, the tile side the side over that count
    // rounded up to a multiple of 8: 1366 wide gives 3 columns of 456, covering 1368, the grid's
    // canvas cropping the rest; a zero side counts as 1, giving one tile of 8.
    const auto cut = [](int side, int target) {
        const int count = std::max(1, (side + target - 1) / target);
        const int tile = ((side + count - 1) / count + tileAlignment - 1) / tileAlignment * tileAlignment;
        return std::pair{count, tile};
    };
    const auto [columns, width] = cut(std::max(1, size.width()), targetTileWidth);
    const auto [rows, height] = cut(std::max(1, size.height()), targetTileHeight);
    return {QSize(width, height), columns, rows};
}

std::optional<CodedPicture> readSinglePicture(const QByteArray &file) {
    const auto primary = HeifLayout::primaryPicture(file.size(), HeifLayout::bytesReader(file), file.size());
    // Only a primary item of type hvc1 is copied; a grid or any other kind is refused.
    if (!primary || primary->type != "hvc1") return std::nullopt;
    CodedPicture picture;
    picture.data = primary->data;
    for (const auto &property : primary->properties) {
        const QByteArray &type = property.first;
        const QByteArray &payload = property.second;
        // Properties come back as payloads and are wrapped in boxes again so that write can store
        // them unchanged.
        if (type == "hvcC") {
            picture.configuration = box(type.constData(), payload);
        } else if (type == "pixi") {
            picture.pixelInformation = box(type.constData(), payload);
        } else if (type == "ispe" && payload.size() >= 12) {
            const auto side = [&payload](int at) {
                return int(std::min<quint32>(qFromBigEndian<quint32>(payload.constData() + at), 1u << 30));
            };
            picture.size = QSize(side(4), side(8));
        } else {
            // A colour profile, a rotation, a crop: the copy would show the picture otherwise.
            return std::nullopt;
        }
    }
    if (picture.configuration.isEmpty() || picture.size.isEmpty() || picture.data.isEmpty()) return std::nullopt;
    return picture;
}

QByteArray write(QSize size, const Layout &layout, const QList<CodedPicture> &tiles,
                 const std::optional<Thumbnail> &thumbnail) {
    // Properties, each written once however many items share it.
    QList<QByteArray> properties;
    // Returns a 1-based index, as ipma counts properties from 1; equal bytes get the index already
    // given, so tiles with identical hvcC or ispe share one entry.
    const auto property = [&](const QByteArray &bytes) {
        const qsizetype at = properties.indexOf(bytes);
        if (at >= 0) return int(at) + 1;
        properties.append(bytes);
        return int(properties.size());
    };
    struct Item {
        quint32 id = 0;
        const char *type = "hvc1";
        bool hidden = false;
        QByteArray data;
        QList<std::pair<int, bool>> properties; // index, essential
        QList<quint32> tiles;                   // 'dimg'
    };
    QList<Item> items;
    // Item ids are the position plus one, in order of addition. The returned pointer into `items`
    // is used only before the next append, which may move the list's storage.
    const auto addGrid = [&](QSize canvas, int rows, int columns, bool hidden) {
        Item grid{quint32(items.size() + 1), "grid", hidden, gridDescription(canvas, rows, columns),
                  {{property(imageSize(canvas)), false}}, {}};
        items.append(grid);
        return &items.last();
    };
    const auto addCoded = [&](const CodedPicture &picture, bool hidden) {
        // The decoder configuration is marked essential; the size and pixel information are not.
        Item coded{quint32(items.size() + 1), "hvc1", hidden, picture.data,
                   {{property(picture.configuration), true}, {property(imageSize(picture.size)), false}}, {}};
        if (!picture.pixelInformation.isEmpty()) coded.properties.append({property(picture.pixelInformation), false});
        items.append(coded);
        return coded.id;
    };

    // Items: the grid first (the primary picture), the tiles in reading order, then the thumbnail (and
    // the grid that crops it, when it has one).
    addGrid(size, layout.rows, layout.columns, false);
    QList<quint32> tileIds;
    for (const CodedPicture &tile : tiles) tileIds.append(addCoded(tile, true));
    items.first().tiles = tileIds;
    quint32 thumbnailId = 0;
    if (thumbnail) {
        // A thumbnail whose coded size differs from its size is hidden and shown through a 1×1
        // grid of that size, which crops it; the thmb reference then names the grid.
        const bool cropped = thumbnail->coded.size != thumbnail->size;
        const quint32 coded = addCoded(thumbnail->coded, cropped);
        thumbnailId = coded;
        if (cropped) {
            Item *crop = addGrid(thumbnail->size, 1, 1, false);
            crop->tiles = {coded};
            thumbnailId = crop->id;
        }
    }
    const quint32 gridId = items.first().id;

    // ipma keeps the essential bit above each index: 7 bits allow 127 properties, and beyond that
    // flag 1 switches every entry to 16 bits.
    const bool wideIndices = properties.size() > 127;
    QByteArray ipco;
    for (const QByteArray &bytes : properties) ipco += bytes;
    QByteArray ipma;
    put32(ipma, quint32(items.size()));
    for (const Item &item : items) {
        put16(ipma, item.id);
        put8(ipma, quint32(item.properties.size()));
        for (const auto &[index, essential] : item.properties) {
            if (wideIndices) put16(ipma, quint32(index) | (essential ? 0x8000u : 0u));
            else put8(ipma, quint32(index) | (essential ? 0x80u : 0u));
        }
    }
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, wideIndices ? 1 : 0, ipma));

    // hdlr: 4 zero bytes, handler 'pict', 12 reserved zero bytes, an empty name.
    QByteArray hdlr;
    put32(hdlr, 0);
    putType(hdlr, "pict");
    hdlr.append(12, '\0');
    hdlr.append('\0'); // no name
    QByteArray pitm;
    put16(pitm, gridId);

    QByteArray iinf;
    put16(iinf, quint32(items.size()));
    for (const Item &item : items) {
        QByteArray payload;
        put16(payload, item.id);
        put16(payload, 0); // no protection
        putType(payload, item.type);
        payload.append('\0'); // no name
        // infe version 2; flag 1 hides the item, as tiles and a cropped thumbnail's coded picture
        // are.
        iinf += fullBox("infe", 2, item.hidden ? 1 : 0, payload);
    }

    QByteArray iref;
    for (const Item &item : items) {
        if (item.tiles.isEmpty()) continue;
        QByteArray dimg;
        put16(dimg, item.id);
        put16(dimg, quint32(item.tiles.size()));
        for (quint32 tile : item.tiles) put16(dimg, tile);
        iref += box("dimg", dimg);
    }
    if (thumbnail) {
        // thmb: from the thumbnail item, one reference, to the grid.
        QByteArray thmb;
        put16(thmb, thumbnailId);
        put16(thmb, 1);
        put16(thmb, gridId);
        iref += box("thmb", thmb);
    }

    // The item data follow one another in 'mdat', in the order of the items.
    const auto meta = [&](quint32 dataStart) {
        QByteArray iloc;
        // 0x4400 sets offset and length sizes to 4 bytes and the base offset size to 0; each item
        // gets one extent starting where the previous item's data ended.
        put16(iloc, 0x4400); // 32-bit offsets and lengths, no base offset
        put16(iloc, quint32(items.size()));
        quint32 offset = dataStart;
        for (const Item &item : items) {
            put16(iloc, item.id);
            put16(iloc, 0); // this file
            put16(iloc, 1); // one extent
            put32(iloc, offset);
            put32(iloc, quint32(item.data.size()));
            offset += quint32(item.data.size());
        }
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, pitm) + fullBox("iloc", 0, 0, iloc) +
                           fullBox("iinf", 0, 0, iinf) + fullBox("iref", 0, 0, iref) + iprp);
    };

    QByteArray ftyp;
    putType(ftyp, "heic");
    put32(ftyp, 0);
    putType(ftyp, "mif1");
    putType(ftyp, "heic");
    const QByteArray fileType = box("ftyp", ftyp);
    // The offsets do not change the meta box's size: lay it out once to learn where the data start.
    const qsizetype metaSize = meta(0).size();
    QByteArray out = fileType + meta(quint32(fileType.size() + metaSize + 8));
    qsizetype dataSize = 0;
    for (const Item &item : items) dataSize += item.data.size();
    QByteArray mdatHeader;
    put32(mdatHeader, quint32(8 + dataSize));
    putType(mdatHeader, "mdat");
    out.reserve(out.size() + 8 + dataSize);
    out += mdatHeader;
    // Appended in item order, matching the offsets iloc recorded.
    for (const Item &item : items) out += item.data;
    return out;
}

} // namespace platform::HeifGrid
