// The page decoder on any bytes: a picture within the limits, or a FileError naming the file.
#include <cstdint>

#include "FuzzSupport.h"
#include "base/Errors.h"
#include "docs/Jpeg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavlin;
    try {
        const QImage image = DecodeJpeg(fuzz::Bytes(data, size), QStringLiteral("fuzz.jpg"));
        if (image.isNull() || image.width() > kMaxJpegSide || image.height() > kMaxJpegSide ||
            static_cast<long long>(image.width()) * image.height() > kMaxJpegPixels)
            fuzz::Broken("a decoded picture is whole and within the limits");
    } catch (const FileError& error) {
        if (!error.message().contains(QStringLiteral("fuzz.jpg")))
            fuzz::Broken("the error names the picture");
    }
    return 0;
}
