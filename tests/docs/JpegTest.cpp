// The JPEG codec: pictures survive a round trip both ways with Qt's own JPEG writer and reader,
// and every damaged stream (including a deterministic mutation run) is a FileError naming the
// file, never a crash or a half-grey picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <random>

#include "base/Errors.h"
#include "docs/Jpeg.h"
#include "support/TestSupport.h"

using namespace tavlin;

namespace {

// A picture with colour in both directions, so a swapped channel or row shows.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QByteArray QtJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Decodes and requires either a picture or a FileError naming the file.
void ExpectPictureOrNamedError(const QByteArray& bytes)
{
    try {
        const QImage image = DecodeJpeg(bytes, QStringLiteral("strana.jpg"));
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        EXPECT_FALSE(image.isNull());
        EXPECT_LE(image.width(), kMaxJpegSide);
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("strana.jpg"))) << error.what();
    }
}

}  // namespace

TEST(Jpeg, RoundTripsWithQtsOwnCodec)
{
    const QImage original = Gradient(650, 487);

    const QImage ours = DecodeJpeg(EncodeJpeg(original, 95), QStringLiteral("a.jpg"));
    ASSERT_EQ(ours.size(), original.size());
    EXPECT_EQ(ours.format(), QImage::Format_RGB888);
    EXPECT_LE(MaxChannelDifference(ours, original), 8);

    QImage byQt;
    ASSERT_TRUE(byQt.loadFromData(EncodeJpeg(original, 95), "JPG"));
    EXPECT_LE(MaxChannelDifference(byQt, original), 8);

    const QImage fromQt = DecodeJpeg(QtJpeg(original), QStringLiteral("b.jpg"));
    EXPECT_LE(MaxChannelDifference(fromQt, original), 8);
}

TEST(Jpeg, GreyPictureComesOutAsRgb)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) grey.scanLine(y)[x] = uchar(x * 6);
    const QImage image = DecodeJpeg(QtJpeg(grey), QStringLiteral("g.jpg"));
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    const QRgb pixel = image.pixel(20, 15);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    EXPECT_NEAR(qRed(pixel), 120, 6);
}

TEST(Jpeg, DamagedStreamsAreNamedErrors)
{
    const QByteArray good = EncodeJpeg(Gradient(64, 48), 90);
    QByteArray badMarker = good;
    badMarker[3] = char(0x01);  // a marker that does not exist
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a this is not a jpeg at all")},
        {"start marker only", good.left(2)},
        {"header without scan", good.left(200)},
        {"cut in the scan", good.left(good.size() - 40)},
        {"no end marker", good.left(good.size() - 2)},
        {"bad marker", badMarker},
    };
    for (const auto& c : cases) {
        try {
            DecodeJpeg(c.bytes, QStringLiteral("Kojene_3.JPG"));
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const FileError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("Kojene_3.JPG"))) << c.what;
        }
    }
}

TEST(Jpeg, MissingFileIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tiraz.jpg"));
    try {
        ReadJpegFile(path);
        FAIL() << "read a missing file";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Tiraz.jpg")));
    }
    WriteJpegFile(Gradient(30, 20), path);
    EXPECT_EQ(ReadJpegFile(path).size(), QSize(30, 20));
}

TEST(Jpeg, OversizedHeaderIsRefusedBeforeAllocating)
{
    QByteArray bytes = EncodeJpeg(Gradient(16, 16), 90);
    // Height and width of the baseline frame header (SOF0: FF C0, length, precision, h, w).
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    bytes[sof + 5] = char(0xFF);
    bytes[sof + 6] = char(0xFF);
    EXPECT_THROW(DecodeJpeg(bytes, QStringLiteral("big.jpg")), FileError);
}

QString HostileFixture(const char* name)
{
    return QDir(test::SourceDir()).filePath(QStringLiteral("tests/fixtures/hostile/") + QLatin1String(name));
}

// Pictures that would take the viewer seconds or hundreds of megabytes are refused before the
// work: more scans than any encoder writes, more pixels than any page needs. Ordinary pictures
// at the limits still decode.
TEST(Jpeg, ScanAndPixelLimits)
{
    const struct {
        const char* fixture;
        const char* reason;
    } refused[] = {
        {"progressive-128-scans.jpg", "more than 100 scans"},
        {"8000x8000-header.jpg", "picture size 8000x8000 out of range"},
    };
    for (const auto& c : refused) {
        const QString path = HostileFixture(c.fixture);
        ASSERT_TRUE(QFile::exists(path)) << c.fixture;
        try {
            ReadJpegFile(path);
            ADD_FAILURE() << c.fixture << ": decoded";
        } catch (const FileError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.fixture))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.message().toStdString();
        }
    }

    // The pixel limit on its own: the same header one row past it is refused for its size, at it
    // only for the missing data.
    QByteArray bytes = EncodeJpeg(Gradient(16, 16), 90);
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    const int side = 2048;
    ASSERT_EQ(kMaxJpegPixels, static_cast<long long>(side) * side);
    for (const int height : {side, side + 1}) {
        bytes[sof + 5] = char(height >> 8);
        bytes[sof + 6] = char(height & 0xFF);
        bytes[sof + 7] = char(side >> 8);
        bytes[sof + 8] = char(side & 0xFF);
        try {
            DecodeJpeg(bytes, QStringLiteral("p.jpg"));
            ADD_FAILURE() << height << ": decoded";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message().contains(QStringLiteral("out of range")), height > side)
                << error.message().toStdString();
        }
    }

    // A progressive picture as encoders write it, and a methodology page at twice its size.
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(Gradient(1300, 974)));
    EXPECT_EQ(DecodeJpeg(progressive, QStringLiteral("2x.jpg")).size(), QSize(1300, 974));
}

// A bounded, seeded mutation run: flipped bytes, cut streams, repeated and removed stretches.
TEST(Jpeg, MutatedStreamsNeverCrash)
{
    const QByteArray seeds[] = {EncodeJpeg(Gradient(64, 48), 90), QtJpeg(Gradient(33, 17))};
    std::mt19937 random(20261214);
    for (int round = 0; round < 10000; ++round) {
        QByteArray bytes = seeds[round % 2];
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = qsizetype(random() % std::uint32_t(bytes.size()));
            switch (random() % 4) {
                case 0:
                    bytes[at] = char(random() & 0xFF);
                    break;
                case 1:
                    bytes.truncate(at);
                    break;
                case 2:
                    bytes.insert(at, bytes.mid(at, qsizetype(random() % 64)));
                    break;
                default:
                    bytes.remove(at, qsizetype(random() % 32));
                    break;
            }
        }
        ExpectPictureOrNamedError(bytes);
    }
}
