#include "platform/HeifGrid.h"

#include <QHash>

#include <algorithm>

namespace platform::HeifGrid {

namespace {

constexpr int targetTileWidth = 512;
constexpr int targetTileHeight = 384;
constexpr int tileAlignment = 8; // x265's smallest coding unit: no tile needs a conformance window

// Big-endian fields of a byte range, read with bounds checks: a read past the end throws.
struct Truncated {};
class Reader {
public:
    Reader(const QByteArray &bytes, qsizetype begin, qsizetype end) : m_bytes(bytes), m_pos(begin), m_end(end) {}
    quint64 read(int size) {
        if (size < 0 || size > 8 || m_pos + size > m_end) throw Truncated{};
        quint64 value = 0;
        for (int i = 0; i < size; ++i) value = (value << 8) | quint8(m_bytes[m_pos++]);
        return value;
    }
    quint32 u8() { return quint32(read(1)); }
    quint32 u16() { return quint32(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    void skip(qsizetype size) {
        if (size < 0 || m_pos + size > m_end) throw Truncated{};
        m_pos += size;
    }
    qsizetype pos() const { return m_pos; }
    qsizetype end() const { return m_end; }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos;
    qsizetype m_end;
};

struct Box {
    QByteArray type;
    qsizetype begin = 0; // of the header
    qsizetype body = 0;  // of the payload
    qsizetype end = 0;
};

// The boxes laid one after another in [begin, end).
QList<Box> boxesIn(const QByteArray &bytes, qsizetype begin, qsizetype end) {
    QList<Box> boxes;
    qsizetype pos = begin;
    while (pos < end) {
        Reader r(bytes, pos, end);
        quint64 size = r.u32();
        const QByteArray type = bytes.mid(r.pos(), 4);
        r.skip(4);
        if (size == 1) size = r.read(8);
        else if (size == 0) size = quint64(end - pos);
        const qsizetype headerSize = r.pos() - pos;
        if (size < quint64(headerSize) || size > quint64(end - pos)) throw Truncated{};
        boxes.append({type, pos, r.pos(), pos + qsizetype(size)});
        pos += qsizetype(size);
    }
    return boxes;
}

std::optional<Box> find(const QList<Box> &boxes, const char *type) {
    for (const Box &box : boxes)
        if (box.type == type) return box;
    return std::nullopt;
}

struct Extent {
    quint64 offset = 0;
    quint64 length = 0;
};

QHash<quint32, QList<Extent>> locations(const QByteArray &bytes, const Box &iloc) {
    Reader r(bytes, iloc.body, iloc.end);
    const quint32 version = r.u8();
    r.skip(3);
    const quint32 sizes = r.u16();
    const int offsetSize = int(sizes >> 12), lengthSize = int((sizes >> 8) & 15), baseSize = int((sizes >> 4) & 15);
    const int indexSize = version >= 1 ? int(sizes & 15) : 0;
    const quint32 items = version < 2 ? r.u16() : r.u32();
    QHash<quint32, QList<Extent>> found;
    for (quint32 i = 0; i < items; ++i) {
        const quint32 id = version < 2 ? r.u16() : r.u32();
        const quint32 construction = version >= 1 ? (r.u16() & 15) : 0;
        r.skip(2); // data reference
        const quint64 base = r.read(baseSize);
        const quint32 extents = r.u16();
        QList<Extent> list;
        for (quint32 e = 0; e < extents; ++e) {
            r.read(indexSize);
            const quint64 offset = r.read(offsetSize);
            const quint64 length = r.read(lengthSize);
            list.append({base + offset, length});
        }
        if (construction == 0) found.insert(id, list); // only data in the file itself is usable here
    }
    return found;
}

// The property indices (1-based) of item `item`.
QList<int> associations(const QByteArray &bytes, const Box &ipma, quint32 item) {
    Reader r(bytes, ipma.body, ipma.end);
    const quint32 version = r.u8();
    const quint32 flags = quint32(r.read(3));
    const quint32 entries = r.u32();
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 id = version < 1 ? r.u16() : r.u32();
        const quint32 count = r.u8();
        QList<int> indices;
        for (quint32 a = 0; a < count; ++a) indices.append((flags & 1) ? int(r.u16() & 0x7fff) : int(r.u8() & 0x7f));
        if (id == item) return indices;
    }
    return {};
}

// --- writing ---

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

QByteArray box(const char *type, const QByteArray &payload) {
    QByteArray out;
    put32(out, quint32(8 + payload.size()));
    putType(out, type);
    return out + payload;
}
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

} // namespace

Layout layoutFor(QSize size) {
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
    try {
        const QList<Box> top = boxesIn(file, 0, file.size());
        const auto meta = find(top, "meta");
        if (!meta) return std::nullopt;
        const QList<Box> inMeta = boxesIn(file, meta->body + 4, meta->end);
        const auto pitm = find(inMeta, "pitm");
        const auto iloc = find(inMeta, "iloc");
        const auto iprp = find(inMeta, "iprp");
        if (!pitm || !iloc || !iprp) return std::nullopt;
        Reader primaryField(file, pitm->body, pitm->end);
        const quint32 version = primaryField.u8();
        primaryField.skip(3);
        const quint32 primary = version == 0 ? primaryField.u16() : primaryField.u32();

        const QList<Box> inProperties = boxesIn(file, iprp->body, iprp->end);
        const auto ipco = find(inProperties, "ipco");
        const auto ipma = find(inProperties, "ipma");
        if (!ipco || !ipma) return std::nullopt;
        const QList<Box> properties = boxesIn(file, ipco->body, ipco->end);
        CodedPicture picture;
        for (const int index : associations(file, *ipma, primary)) {
            if (index < 1 || index > properties.size()) return std::nullopt;
            const Box &property = properties[index - 1];
            const QByteArray whole = file.mid(property.begin, property.end - property.begin);
            if (property.type == "hvcC") picture.configuration = whole;
            else if (property.type == "pixi") picture.pixelInformation = whole;
            else if (property.type == "ispe") {
                Reader r(file, property.body, property.end);
                r.skip(4);
                const quint32 width = r.u32(), height = r.u32();
                picture.size = QSize(int(std::min<quint32>(width, 1u << 30)), int(std::min<quint32>(height, 1u << 30)));
            }
        }
        const QList<Extent> extents = locations(file, *iloc).value(primary);
        if (picture.configuration.isEmpty() || picture.size.isEmpty() || extents.isEmpty()) return std::nullopt;
        for (const Extent &extent : extents) {
            if (extent.offset > quint64(file.size()) || extent.length > quint64(file.size()) - extent.offset)
                return std::nullopt;
            picture.data.append(file.constData() + extent.offset, qsizetype(extent.length));
        }
        return picture;
    } catch (const Truncated &) {
        return std::nullopt;
    }
}

QByteArray write(QSize size, const Layout &layout, const QList<CodedPicture> &tiles,
                 const std::optional<CodedPicture> &thumbnail) {
    // Items: the grid first (the primary picture), the tiles in reading order, the thumbnail last.
    const quint32 gridId = 1;
    const quint32 firstTileId = 2;
    const quint32 thumbnailId = firstTileId + quint32(tiles.size());
    const bool wide = size.width() > 0xffff || size.height() > 0xffff;

    QByteArray gridDescription;
    put8(gridDescription, 0);           // version
    put8(gridDescription, wide ? 1 : 0); // flags: 32-bit sides
    put8(gridDescription, quint32(layout.rows - 1));
    put8(gridDescription, quint32(layout.columns - 1));
    if (wide) {
        put32(gridDescription, quint32(size.width()));
        put32(gridDescription, quint32(size.height()));
    } else {
        put16(gridDescription, quint32(size.width()));
        put16(gridDescription, quint32(size.height()));
    }

    // Properties, each written once however many items share it.
    QList<QByteArray> properties;
    const auto property = [&](const QByteArray &bytes) {
        const qsizetype at = properties.indexOf(bytes);
        if (at >= 0) return int(at) + 1;
        properties.append(bytes);
        return int(properties.size());
    };
    struct Association {
        quint32 item;
        QList<std::pair<int, bool>> properties; // index, essential
    };
    QList<Association> associated;
    associated.append({gridId, {{property(imageSize(size)), false}}});
    const auto codedItem = [&](quint32 id, const CodedPicture &picture) {
        Association a{id, {{property(picture.configuration), true}, {property(imageSize(picture.size)), false}}};
        if (!picture.pixelInformation.isEmpty()) a.properties.append({property(picture.pixelInformation), false});
        associated.append(a);
    };
    for (qsizetype i = 0; i < tiles.size(); ++i) codedItem(firstTileId + quint32(i), tiles[i]);
    if (thumbnail) codedItem(thumbnailId, *thumbnail);
    const bool wideIndices = properties.size() > 127;

    QByteArray ipco;
    for (const QByteArray &bytes : properties) ipco += bytes;
    QByteArray ipma;
    put32(ipma, quint32(associated.size()));
    for (const Association &a : associated) {
        put16(ipma, a.item);
        put8(ipma, quint32(a.properties.size()));
        for (const auto &[index, essential] : a.properties) {
            if (wideIndices) put16(ipma, quint32(index) | (essential ? 0x8000u : 0u));
            else put8(ipma, quint32(index) | (essential ? 0x80u : 0u));
        }
    }
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, wideIndices ? 1 : 0, ipma));

    QByteArray hdlr;
    put32(hdlr, 0);
    putType(hdlr, "pict");
    hdlr.append(12, '\0');
    hdlr.append('\0'); // no name
    QByteArray pitm;
    put16(pitm, gridId);

    QByteArray iinf;
    const auto entry = [](quint32 id, const char *type, bool hidden) {
        QByteArray payload;
        put16(payload, id);
        put16(payload, 0); // no protection
        putType(payload, type);
        payload.append('\0'); // no name
        return fullBox("infe", 2, hidden ? 1 : 0, payload);
    };
    const quint32 items = quint32(1 + tiles.size() + (thumbnail ? 1 : 0));
    put16(iinf, items);
    iinf += entry(gridId, "grid", false);
    for (qsizetype i = 0; i < tiles.size(); ++i) iinf += entry(firstTileId + quint32(i), "hvc1", true);
    if (thumbnail) iinf += entry(thumbnailId, "hvc1", false);

    QByteArray dimg;
    put16(dimg, gridId);
    put16(dimg, quint32(tiles.size()));
    for (qsizetype i = 0; i < tiles.size(); ++i) put16(dimg, firstTileId + quint32(i));
    QByteArray iref = box("dimg", dimg);
    if (thumbnail) {
        QByteArray thmb;
        put16(thmb, thumbnailId);
        put16(thmb, 1);
        put16(thmb, gridId);
        iref += box("thmb", thmb);
    }

    // The item data follow one another in 'mdat': the grid's description, the tiles, the thumbnail.
    QList<QByteArray> data{gridDescription};
    for (const CodedPicture &tile : tiles) data.append(tile.data);
    if (thumbnail) data.append(thumbnail->data);
    const auto meta = [&](quint32 dataStart) {
        QByteArray iloc;
        put16(iloc, 0x4400); // 32-bit offsets and lengths, no base offset
        put16(iloc, items);
        quint32 offset = dataStart;
        for (quint32 i = 0; i < items; ++i) {
            put16(iloc, gridId + i);
            put16(iloc, 0); // this file
            put16(iloc, 1); // one extent
            put32(iloc, offset);
            put32(iloc, quint32(data[i].size()));
            offset += quint32(data[i].size());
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
    for (const QByteArray &bytes : data) dataSize += bytes.size();
    QByteArray mdatHeader;
    put32(mdatHeader, quint32(8 + dataSize));
    putType(mdatHeader, "mdat");
    out.reserve(out.size() + 8 + dataSize);
    out += mdatHeader;
    for (const QByteArray &bytes : data) out += bytes;
    return out;
}

} // namespace platform::HeifGrid
