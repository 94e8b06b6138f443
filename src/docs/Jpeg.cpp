// libjpeg reports errors through a callback that must not return; it jumps back here with
// longjmp. Only the small C-like functions below sit between setjmp and the library, and they
// hold no C++ objects, so nothing is skipped that needs destroying.
#include "docs/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "base/Errors.h"

namespace tavlin {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JumpOnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a stream that ends early, a damaged segment) are errors too: libjpeg would go on
// and fill the rest of the picture with grey.
extern "C" void JumpOnWarning(j_common_ptr info, int level)
{
    if (level < 0) JumpOnError(info);
}

void InstallErrorManager(ErrorManager* manager)
{
    jpeg_std_error(&manager->base);
    manager->base.error_exit = JumpOnError;
    manager->base.emit_message = JumpOnWarning;
    manager->message[0] = '\0';
}

// libjpeg-turbo's guard against progressive pictures of very many scans: the progress monitor
// is called at least once per scan while the picture is read, and stops the decoder.
extern "C" void LimitScans(j_common_ptr info)
{
    if (!info->is_decompressor) return;
    const int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scan <= kMaxJpegScans) return;
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(manager->jump, 1);
}

struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    unsigned char* pixels = nullptr;  // width * height * 3, owned by the caller
    int width = 0;
    int height = 0;
};

// Step one: the header. Returns false with the message filled in.
bool ReadHeader(Decoding* d, const unsigned char* data, unsigned long size)
{
    d->info.err = &d->error.base;
    InstallErrorManager(&d->error);
    if (setjmp(d->error.jump)) {
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    jpeg_create_decompress(&d->info);
    d->progress.progress_monitor = LimitScans;
    d->info.progress = &d->progress;
    jpeg_mem_src(&d->info, data, size);
    jpeg_read_header(&d->info, TRUE);
    if (d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK) {
        std::snprintf(d->error.message, sizeof d->error.message, "CMYK pictures are not supported");
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    if (d->info.image_width == 0 || d->info.image_height == 0 || d->info.image_width > kMaxJpegSide ||
        d->info.image_height > kMaxJpegSide ||
        static_cast<long long>(d->info.image_width) * d->info.image_height > kMaxJpegPixels) {
        std::snprintf(d->error.message, sizeof d->error.message, "picture size %ux%u out of range",
                      d->info.image_width, d->info.image_height);
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    d->info.out_color_space = JCS_RGB;
    d->width = int(d->info.image_width);
    d->height = int(d->info.image_height);
    return true;
}

// Step two: the scan lines into the caller's buffer; the decoder is released in every case.
bool ReadPixels(Decoding* d, std::size_t bytesPerLine)
{
    if (setjmp(d->error.jump)) {
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    jpeg_start_decompress(&d->info);
    while (d->info.output_scanline < d->info.output_height) {
        JSAMPROW row = d->pixels + std::size_t(d->info.output_scanline) * bytesPerLine;
        jpeg_read_scanlines(&d->info, &row, 1);
    }
    jpeg_finish_decompress(&d->info);
    jpeg_destroy_decompress(&d->info);
    return true;
}

struct Encoding {
    jpeg_compress_struct info;
    ErrorManager error;
    unsigned char* output = nullptr;  // malloc'ed by libjpeg
    unsigned long outputSize = 0;
};

bool Compress(Encoding* e, const unsigned char* pixels, int width, int height, std::size_t bytesPerLine,
              int quality)
{
    e->info.err = &e->error.base;
    InstallErrorManager(&e->error);
    if (setjmp(e->error.jump)) {
        jpeg_destroy_compress(&e->info);
        return false;
    }
    jpeg_create_compress(&e->info);
    jpeg_mem_dest(&e->info, &e->output, &e->outputSize);
    e->info.image_width = JDIMENSION(width);
    e->info.image_height = JDIMENSION(height);
    e->info.input_components = 3;
    e->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, quality, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < e->info.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + std::size_t(e->info.next_scanline) * bytesPerLine);
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    jpeg_destroy_compress(&e->info);
    return true;
}

FileError DamagedPicture(const QString& name, const char* reason)
{
    return FileError(QStringLiteral("Obrázek „%1“ nelze načíst: %2")
                         .arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(reason)));
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes, const QString& name)
{
    if (bytes.isEmpty()) throw DamagedPicture(name, "empty file");
    Decoding decoding{};
    if (!ReadHeader(&decoding, reinterpret_cast<const unsigned char*>(bytes.constData()),
                    static_cast<unsigned long>(bytes.size())))
        throw DamagedPicture(name, decoding.error.message);
    QImage image(decoding.width, decoding.height, QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&decoding.info);
        throw DamagedPicture(name, "not enough memory");
    }
    decoding.pixels = image.bits();
    if (!ReadPixels(&decoding, std::size_t(image.bytesPerLine())))
        throw DamagedPicture(name, decoding.error.message);
    return image;
}

QImage ReadJpegFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.size() > 64 * 1024 * 1024) throw DamagedPicture(path, "file too large");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Soubor „%1“ nelze přečíst: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return DecodeJpeg(bytes, path);
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Encoding encoding{};
    const bool ok = Compress(&encoding, rgb.constBits(), rgb.width(), rgb.height(),
                             std::size_t(rgb.bytesPerLine()), quality);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(encoding.output), qsizetype(encoding.outputSize));
    std::free(encoding.output);
    if (!ok)
        throw FileError(QStringLiteral("Obrázek nelze uložit jako JPEG: %1")
                            .arg(QString::fromLocal8Bit(encoding.error.message)));
    return bytes;
}

void WriteJpegFile(const QImage& image, const QString& path, int quality)
{
    const QByteArray bytes = EncodeJpeg(image, quality);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace tavlin
