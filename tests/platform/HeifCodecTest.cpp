#include "platform/HeifCodec.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

// Flat blocks, large enough that 4:2:0 chroma and lossy coding leave their middles nearly exact:
// opaque colours, a half-transparent one, and a fully transparent one.
QImage blocks(bool withTransparency) {
    QImage image(128, 96, withTransparency ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, 64, 48), QColor(220, 40, 40));
    p.fillRect(QRect(64, 0, 64, 48), QColor(30, 160, 60));
    p.fillRect(QRect(0, 48, 64, 48), withTransparency ? QColor(40, 60, 220, 128) : QColor(40, 60, 220));
    p.fillRect(QRect(64, 48, 64, 48), withTransparency ? QColor(0, 0, 0, 0) : QColor(250, 250, 250));
    return image;
}

void expectClose(const QColor &actual, const QColor &expected, int tolerance) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << qPrintable(actual.name(QColor::HexArgb));
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << qPrintable(actual.name(QColor::HexArgb));
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << qPrintable(actual.name(QColor::HexArgb));
    EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance) << qPrintable(actual.name(QColor::HexArgb));
}

// A desktop of text, lines of numbers on white over a gradient, each picture its own when `seed` differs.
QImage textScreen(QSize size, int seed = 0) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient backdrop(0, 0, size.width(), size.height());
    backdrop.setColorAt(0, QColor(40, 90, 140));
    backdrop.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(image.rect(), backdrop);
    p.fillRect(image.rect().adjusted(6, 6, -6, -6), Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int line = 0; line * 14 + 20 < size.height(); ++line)
        p.drawText(10, 20 + line * 14, QStringLiteral("%1 receita de R$ %2 mil em build/src/core  ").arg(line).arg(seed * 7919 + line * 37).repeated(6));
    return image;
}

// The mean difference of the channels of two pictures of one size, in a region.
double difference(const QImage &a, const QImage &b, QRect region) {
    qint64 sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * region.width() * region.height());
}

} // namespace

TEST(HeifCodecTest, RoundTripKeepsAlphaAndColors) {
    const QImage image = blocks(true);
    QString error;
    const auto bytes = platform::HeifCodec::encode(image, 0.9, &error);
    ASSERT_TRUE(bytes) << qPrintable(error);
    const auto decoded = platform::HeifCodec::decode(*bytes, &error);
    ASSERT_TRUE(decoded) << qPrintable(error);
    EXPECT_EQ(decoded->size(), image.size());
    EXPECT_EQ(decoded->format(), QImage::Format_ARGB32_Premultiplied);
    expectClose(decoded->pixelColor(32, 24), QColor(220, 40, 40), 6);
    expectClose(decoded->pixelColor(96, 24), QColor(30, 160, 60), 6);
    // Half-transparent: colour is compared unpremultiplied, so allow a little more.
    expectClose(decoded->pixelColor(32, 72), QColor(40, 60, 220, 128), 8);
    EXPECT_LE(decoded->pixelColor(96, 72).alpha(), 4);
}

TEST(HeifCodecTest, OpaquePicturesHaveNoAlpha) {
    // Even in a format with an alpha channel, an opaque picture is written without one.
    for (const QImage &image : {blocks(false), blocks(false).convertToFormat(QImage::Format_ARGB32)}) {
        const auto bytes = platform::HeifCodec::encode(image, 0.9);
        ASSERT_TRUE(bytes);
        const auto decoded = platform::HeifCodec::decode(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
        expectClose(decoded->pixelColor(32, 72), QColor(40, 60, 220), 6);
    }
}

TEST(HeifCodecTest, OddAndTinySizesSurvive) {
    for (QSize size : {QSize(1, 1), QSize(3, 5), QSize(501, 334)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(10, 200, 120, 200));
        QString error;
        const auto bytes = platform::HeifCodec::encode(image, 0.5, &error);
        ASSERT_TRUE(bytes) << size.width() << "×" << size.height() << ": " << qPrintable(error);
        EXPECT_EQ(platform::HeifCodec::readSize(*bytes), size);
        const auto decoded = platform::HeifCodec::decode(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), size);
    }
}

TEST(HeifCodecTest, ScreensOfEverySizeAreEncodedNearLossless) {
    // The recents folder's quality, on screens beyond 1080p too, whose coding trees x265 limits.
    for (QSize size : {QSize(1920, 1080), QSize(1920, 1200), QSize(2560, 1440), QSize(4300, 200), QSize(3840, 2160)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        QString error;
        const auto bytes = platform::HeifCodec::encode(image, 0.92, &error);
        ASSERT_TRUE(bytes) << size.width() << "×" << size.height() << ": " << qPrintable(error);
        EXPECT_EQ(platform::HeifCodec::readSize(*bytes), size);
    }
}

TEST(HeifCodecTest, ReadsFiles) {
    testsupport::TempFolder folder;
    const auto bytes = platform::HeifCodec::encode(blocks(true), 0.8);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(folder.write(QStringLiteral("Captura ção.heic"), *bytes));
    const QString path = folder.file(QStringLiteral("Captura ção.heic"));
    EXPECT_EQ(platform::HeifCodec::readFileSize(path), QSize(128, 96));
    const auto decoded = platform::HeifCodec::decodeFile(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(128, 96));

    // Missing, empty, cut short, or not a file at all (a folder once made the reader spin forever).
    ASSERT_TRUE(folder.write(QStringLiteral("empty.heic"), {}));
    ASSERT_TRUE(folder.write(QStringLiteral("cut.heic"), bytes->left(bytes->size() / 2)));
    for (const QString &name :
         {QStringLiteral("absent.heic"), QStringLiteral("empty.heic"), QStringLiteral("cut.heic"), QString()}) {
        QString error;
        EXPECT_FALSE(platform::HeifCodec::decodeFile(folder.file(name), &error)) << qPrintable(name);
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(platform::HeifCodec::readFileSize(folder.path()));
    EXPECT_FALSE(platform::HeifCodec::readFileSize(folder.file(QStringLiteral("empty.heic"))));
}

TEST(HeifCodecTest, PicturesThatWouldDecodeBeyondTheLimitsAreRefusedBeforeDecoding) {
    // Tiny files that once decoded to gigabytes: a grid declaring 25461 × 29191 pixels for a 31 × 7
    // picture, a grid of 16384 × 12288 over one 64 × 64 tile, an overlay of 31100 × 28363 as a tile.
    QByteArray gridBomb;
    for (const char *name : {"grid-bomb.heic", "heif-8845b6a3.heic", "heif-93cbb27a.heic"}) {
        QFile file(QStringLiteral(PELICARTA_FUZZ_SEEDS "/heif/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        if (gridBomb.isEmpty()) gridBomb = bytes;
        QString error;
        EXPECT_FALSE(platform::HeifCodec::decode(bytes, &error)) << name;
        EXPECT_TRUE(error.startsWith(QStringLiteral("refused before decoding"))) << qPrintable(error);
        EXPECT_FALSE(platform::HeifCodec::decodeThumbnail(bytes, QSize(232, 160))) << name;
    }
    // The same grid with a canvas its tile covers is an ordinary picture.
    const qsizetype canvas = gridBomb.indexOf("idat") + 4 + 4;
    gridBomb.replace(canvas, 4, QByteArray("\x00\x40\x00\x30", 4));
    const auto decoded = platform::HeifCodec::decode(gridBomb);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(64, 48));
}

TEST(HeifCodecTest, ThumbnailsComeFromTheEmbeddedOneOrAReducedDecode) {
    // A large picture carries a thumbnail of 480 pixels; decoding the picture and reducing it by
    // whole blocks while it covers 232 × 160 would give 320 × 180.
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(QColor(30, 160, 60));
    const auto large = platform::HeifCodec::encode(screen, 0.8);
    ASSERT_TRUE(large);
    const auto fromEmbedded = platform::HeifCodec::decodeThumbnail(*large, QSize(232, 160));
    ASSERT_TRUE(fromEmbedded);
    EXPECT_EQ(fromEmbedded->width(), 480);
    expectClose(fromEmbedded->pixelColor(240, 80), QColor(30, 160, 60), 8);

    // A small one has none: it is reduced as it comes out of the decoder, transparency included.
    const auto small = platform::HeifCodec::encode(blocks(true), 0.8);
    ASSERT_TRUE(small);
    const auto reduced = platform::HeifCodec::decodeThumbnail(*small, QSize(48, 32));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->size(), QSize(64, 48));
    EXPECT_EQ(reduced->format(), QImage::Format_ARGB32_Premultiplied);
    expectClose(reduced->pixelColor(10, 8), QColor(220, 40, 40), 8);
    expectClose(reduced->pixelColor(10, 36), QColor(40, 60, 220, 128), 8);
    EXPECT_LE(reduced->pixelColor(48, 36).alpha(), 8);
}

TEST(HeifCodecTest, DamagedInputDecodesToNothing) {
    const auto valid = platform::HeifCodec::encode(blocks(true), 0.8);
    ASSERT_TRUE(valid);

    QByteArray noise(4096, '\0');
    quint32 state = 7;
    for (char &c : noise) c = char((state = state * 1664525u + 1013904223u) >> 24);
    const QByteArray cases[] = {
        QByteArray(),
        noise,
        valid->left(valid->size() / 2),
        valid->left(64),
        // A real file's header followed by garbage.
        valid->left(valid->size() / 3) + noise,
    };
    for (const QByteArray &bytes : cases) {
        QString error;
        EXPECT_FALSE(platform::HeifCodec::decode(bytes, &error)) << bytes.size();
        EXPECT_FALSE(error.isEmpty());
    }
    // Corrupt coded data: a picture or nothing, never a crash.
    QByteArray flipped = *valid;
    for (qsizetype i = flipped.size() - 200; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5a);
    if (const auto image = platform::HeifCodec::decode(flipped)) {
        EXPECT_EQ(image->size(), QSize(128, 96));
    }
}

TEST(HeifCodecTest, EncodesAndDecodesOnManyThreadsAtOnce) {
    const QImage image = blocks(true);
    const auto expected = platform::HeifCodec::encode(image, 0.7);
    ASSERT_TRUE(expected);
    std::vector<std::optional<QByteArray>> encoded(6);
    std::vector<std::optional<QImage>> decoded(6);
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < encoded.size(); ++i)
            threads.emplace_back([&, i] {
                encoded[i] = platform::HeifCodec::encode(image, 0.7);
                decoded[i] = platform::HeifCodec::decode(*expected);
            });
    }
    for (size_t i = 0; i < encoded.size(); ++i) {
        EXPECT_EQ(encoded[i], expected);
        ASSERT_TRUE(decoded[i]);
        EXPECT_EQ(*decoded[i], *decoded[0]);
    }

    // Opaque screens never coded before, coded as tiles by several threads at once: each thread's file
    // is the one the remembered tiles make afterwards.
    const QImage screens[] = {textScreen(QSize(1000, 701), 5), textScreen(QSize(1000, 701), 6)};
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < encoded.size(); ++i)
            threads.emplace_back([&, i] { encoded[i] = platform::HeifCodec::encode(screens[i % 2], 0.92); });
    }
    for (size_t i = 0; i < encoded.size(); ++i) {
        ASSERT_TRUE(encoded[i]);
        EXPECT_EQ(encoded[i], platform::HeifCodec::encode(screens[i % 2], 0.92)) << i;
    }
}

// The resident app encodes every capture it keeps, at the recents' near-lossless quality: an encoding
// must leave nothing behind in the heap, or a burst of hundreds of captures grows the process by as
// much each time. Counted in the allocator's bytes in use, which freed pages do not blur.
TEST(HeifCodecTest, EncodingCaptureAfterCaptureLeavesNothingInTheHeap) {
    if (!testsupport::usesSystemAllocator()) GTEST_SKIP() << "the heap's size is the sanitizer allocator's";
    QImage screen(1280, 720, QImage::Format_RGB32);
    QPainter p(&screen);
    p.fillRect(screen.rect(), QLinearGradient(0, 0, 1280, 720));
    p.fillRect(QRect(80, 60, 700, 560), Qt::white);
    for (int line = 0; line < 30; ++line)
        p.drawText(90, 80 + line * 18, QStringLiteral("%1  receita de R$ %2 mil").arg(line).arg(1200 + line * 37));
    p.end();
    const auto inUse = [] { return qint64(mallinfo2().uordblks); };
    // The first encodings load the codec and make x265's tables once.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(platform::HeifCodec::encode(screen, 0.92));
    const qint64 before = inUse();
    constexpr int encodings = 6;
    for (int i = 0; i < encodings; ++i) ASSERT_TRUE(platform::HeifCodec::encode(screen, 0.92));
    // A picture of this size left some 180 kB behind at each encoding.
    EXPECT_LT(inUse() - before, encodings * 32 * 1024) << (inUse() - before) / 1024 << " kB more in use";
}

TEST(HeifCodecTest, RefusesWhatCannotBeEncoded) {
    QString error;
    EXPECT_FALSE(platform::HeifCodec::encode(QImage(), 0.5, &error));
    EXPECT_FALSE(error.isEmpty());
    QImage tooWide(40000, 1, QImage::Format_RGB32);
    tooWide.fill(Qt::white);
    EXPECT_FALSE(platform::HeifCodec::encode(tooWide, 0.5));
    EXPECT_FALSE(platform::HeifCodec::encode(blocks(false), std::numeric_limits<double>::quiet_NaN()));
}

// An opaque screen is kept as tiles coded apart: decoded, it is the picture, edges and seams included,
// at every screen and area size, with its thumbnail embedded at the picture's proportions (an odd side
// too: 1366 × 768 gives 480 × 269); captured again, nothing of it is coded again.
TEST(HeifCodecTest, ATiledScreenDecodesAsThePicture) {
    const QSize sizes[] = {QSize(1920, 1080), QSize(1366, 768), QSize(1000, 701), QSize(733, 1001)};
    for (QSize size : sizes) {
        const QString name = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
        const QImage screen = textScreen(size);
        QString error;
        const auto bytes = platform::HeifCodec::encode(screen, 0.92, &error);
        ASSERT_TRUE(bytes) << qPrintable(error);
        const auto decoded = platform::HeifCodec::decode(*bytes, &error);
        ASSERT_TRUE(decoded) << qPrintable(name) << ": " << qPrintable(error);
        ASSERT_EQ(decoded->size(), size);
        EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
        EXPECT_LT(difference(*decoded, screen, screen.rect()), 0.5) << qPrintable(name);
        // No seam where one tile meets the next, wherever that is.
        for (int x = 8; x < size.width() - 8; x += 8)
            EXPECT_LT(difference(*decoded, screen, QRect(x - 2, 0, 4, size.height())), 1.0) << "x " << x;
        for (int y = 8; y < size.height() - 8; y += 8)
            EXPECT_LT(difference(*decoded, screen, QRect(0, y - 2, size.width(), 4)), 1.0) << "y " << y;
        // Reduced by whole blocks, a decoded picture would not be 480 on its longer side.
        const QSize small = size.scaled(480, 480, Qt::KeepAspectRatio);
        const auto thumbnail = platform::HeifCodec::decodeThumbnail(*bytes, QSize(241, 160));
        ASSERT_TRUE(thumbnail) << qPrintable(name);
        EXPECT_EQ(thumbnail->size(), small) << qPrintable(name);
        const QImage expected = screen.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(difference(thumbnail->convertToFormat(QImage::Format_RGB32), expected, expected.rect()), 4.0)
            << qPrintable(name);
        EXPECT_EQ(platform::HeifCodec::readSize(*bytes), size);

        const quint64 before = platform::HeifCodec::codingsSoFar();
        const auto again = platform::HeifCodec::encode(screen, 0.92);
        ASSERT_TRUE(again);
        EXPECT_EQ(platform::HeifCodec::codingsSoFar() - before, 0u) << qPrintable(name);
        EXPECT_EQ(*again, *bytes) << qPrintable(name);
    }
}

// A screen captured again is coded only where it changed, and what was coded before never stands in
// for pixels that differ.
TEST(HeifCodecTest, AScreenLikeOneBeforeIsCodedOnlyWhereItChanged) {
    const QImage first = textScreen(QSize(1920, 1080), 1);
    const auto codings = [] { return platform::HeifCodec::codingsSoFar(); };
    ASSERT_TRUE(platform::HeifCodec::encode(first, 0.92));
    quint64 before = codings();
    EXPECT_TRUE(platform::HeifCodec::encode(first, 0.92));
    EXPECT_EQ(codings() - before, 0u);

    // One line rewritten, inside the first tile (about 512 × 384 pixels each).
    QImage changed = first;
    QPainter p(&changed);
    p.fillRect(QRect(10, 100, 300, 14), Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(10, 110, QStringLiteral("esta linha mudou desde a última captura"));
    p.end();
    before = codings();
    const auto bytes = platform::HeifCodec::encode(changed, 0.92);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(codings() - before, 2u) << "the changed tile and the thumbnail";
    const auto decoded = platform::HeifCodec::decode(*bytes);
    ASSERT_TRUE(decoded);
    const QRect line(10, 96, 300, 18);
    EXPECT_LT(difference(*decoded, changed, line), 3.0);
    EXPECT_GT(difference(*decoded, first, line), 10.0);
    EXPECT_LT(difference(*decoded, changed, changed.rect()), 0.5);

    // Another quality codes everything again.
    before = codings();
    ASSERT_TRUE(platform::HeifCodec::encode(changed, 0.6));
    EXPECT_EQ(codings() - before, 13u) << "twelve tiles and the thumbnail";
}

// Files whose boxes point outside themselves are refused, by every reader of them: the location box's
// base and offset may add up past the end or wrap below the start (one such file, 234 bytes, once ended
// the program at every start, read from the recents folder).
TEST(HeifCodecTest, ItemDataOutsideTheFileIsRefused) {
    testsupport::TempFolder folder;
    QFile fixture(QStringLiteral(PELICARTA_FUZZ_SEEDS "/heif/negative-base-offset.heic"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray wrapped = fixture.readAll();

    // Our own file with its first extent (the grid's description) moved past the end.
    const auto valid = platform::HeifCodec::encode(textScreen(QSize(1100, 800)), 0.8);
    ASSERT_TRUE(valid);
    QByteArray pastTheEnd = *valid;
    const qsizetype iloc = pastTheEnd.indexOf("iloc");
    ASSERT_GT(iloc, 0);
    // Version and flags, sizes, item count, then the first item: id, data reference, extent count, offset.
    pastTheEnd.replace(iloc + 4 + 4 + 2 + 2 + 6, 4, QByteArray("\xff\xff\xff\xf0", 4));

    for (const QByteArray &bytes : {wrapped, pastTheEnd}) {
        const QString path = folder.file(QStringLiteral("hostile.heic"));
        ASSERT_TRUE(folder.write(QStringLiteral("hostile.heic"), bytes));
        QString error;
        EXPECT_FALSE(platform::HeifCodec::decode(bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(platform::HeifCodec::decodeFile(path));
        EXPECT_FALSE(platform::HeifCodec::decodeThumbnail(bytes, QSize(232, 160)));
        EXPECT_FALSE(platform::HeifCodec::decodeFileThumbnail(path, QSize(232, 160)));
    }
}

// A grid is decoded into a canvas of its declared size: one whose tiles do not cover it (four tiles of
// 480 × 360 declaring 32000 × 2000 pixels, a file of kilobytes) would cost hundreds of megabytes, and
// is refused before anything is decoded.
TEST(HeifCodecTest, AGridWhoseTilesDoNotCoverItsCanvasIsRefused) {
    const QImage screen = textScreen(QSize(960, 720));
    const auto bytes = platform::HeifCodec::encode(screen, 0.8);
    ASSERT_TRUE(bytes);
    // The grid's description leads the data: version, flags, rows − 1, columns − 1, width, height.
    const QByteArray description("\x00\x00\x01\x01\x03\xc0\x02\xd0", 8);
    const qsizetype at = bytes->indexOf(description);
    ASSERT_GT(at, 0) << "a grid of 2 × 2 tiles of 480 × 360";
    const auto withCanvas = [&](quint16 width, quint16 height) {
        QByteArray changed = *bytes;
        const char sides[] = {char(width >> 8), char(width & 0xff), char(height >> 8), char(height & 0xff)};
        changed.replace(at + 4, 4, QByteArray(sides, 4));
        return changed;
    };
    for (const auto &[width, height] : {std::pair{32000, 2000}, {960, 1440}, {400, 720}, {960, 300}}) {
        const QByteArray hostile = withCanvas(quint16(width), quint16(height));
        QString error;
        EXPECT_FALSE(platform::HeifCodec::decode(hostile, &error)) << width << "×" << height;
        EXPECT_TRUE(error.startsWith(QStringLiteral("refused before decoding"))) << qPrintable(error);
        EXPECT_FALSE(platform::HeifCodec::decodeThumbnail(hostile, QSize(2000, 2000))) << width << "×" << height;
    }
    // Tiles reaching less than a tile past the canvas are how any size is cut.
    const auto cropped = platform::HeifCodec::decode(withCanvas(900, 700));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size(), QSize(900, 700));
    EXPECT_LT(difference(*cropped, screen.copy(0, 0, 900, 700), QRect(0, 0, 900, 700)), 1.0);
}
