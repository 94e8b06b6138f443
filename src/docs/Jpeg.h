// JPEG pictures through libjpeg-turbo: decoding to RGB for the viewer and the about box, and
// encoding for the build tools. A damaged picture is an error naming it, never a crash.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tavlin {

// Pictures larger than this on either side, or of more pixels in all, are refused before any
// memory is taken for them. A methodology page is 650 x 487 pixels: even at twice that size
// (1.3 million pixels) it is well within the limit.
constexpr int kMaxJpegSide = 8000;
constexpr long long kMaxJpegPixels = 4LL * 1024 * 1024;
// A progressive picture of more scans is refused: every scan is another pass over the whole
// picture, and an ordinary progressive encoder writes about ten.
constexpr int kMaxJpegScans = 100;

// Decodes a whole JPEG (grey or colour) into an RGB888 image. `name` is the file name the
// error message gives; throws FileError for anything the decoder rejects or warns about
// (a truncated or corrupt stream, an unsupported colour space, a picture too large or of too
// many scans).
QImage DecodeJpeg(const QByteArray& bytes, const QString& name);
// Reads and decodes a JPEG file; a missing or unreadable file is a FileError naming it.
QImage ReadJpegFile(const QString& path);

// Encodes the image as a baseline JPEG of the given quality (1-100).
QByteArray EncodeJpeg(const QImage& image, int quality = 90);
// Writes the image as a JPEG file whole (temporary file and rename), or throws FileError.
void WriteJpegFile(const QImage& image, const QString& path, int quality = 90);

}  // namespace tavlin
