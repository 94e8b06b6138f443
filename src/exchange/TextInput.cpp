// Buffered line reading and the encoding decision for external text files.
#include "exchange/TextInput.h"

#include <QDir>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/Errors.h"
#include "base/Win1250.h"

namespace tavlin {

namespace {

constexpr std::size_t kBlock = 1 << 20;

// UTF-8 of the Windows-1250 bytes 0x80 ... 0xFF.
const std::array<std::string, 128>& HighHalfUtf8()
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int i = 0; i < 128; ++i) {
            const char byte = static_cast<char>(0x80 + i);
            t[static_cast<std::size_t>(i)] = FromWin1250(&byte, 1).toStdString();
        }
        return t;
    }();
    return table;
}

// The first CR or LF, in one pass whatever the file's line ends are (looking for LF first and
// then for CR before it would read a whole buffer per line of a CR-only file).
const char* FindLineEnd(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
        if (found != 0) return p + __builtin_ctz(found);
    }
#endif
    for (; p != end; ++p)
        if (*p == '\r' || *p == '\n') return p;
    return nullptr;
}

}  // namespace

LineReader::LineReader(const QString& path) : file_(path)
{
    if (!file_.open(QIODevice::ReadOnly)) Fail(QStringLiteral("nelze otevřít: %1").arg(file_.errorString()));
    size_ = file_.size();
    buffer_.resize(kBlock);
}

void LineReader::Fail(const QString& what) const
{
    throw FileError(QStringLiteral("Soubor „%1“ %2").arg(QDir::toNativeSeparators(file_.fileName()), what));
}

bool LineReader::Fill()
{
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const qint64 got = file_.read(buffer_.data() + end_, static_cast<qint64>(buffer_.size() - end_));
    if (got < 0) Fail(QStringLiteral("nelze číst: %1").arg(file_.errorString()));
    if (got == 0) {
        eof_ = true;
        return false;
    }
    if (std::memchr(buffer_.data() + end_, '\0', static_cast<std::size_t>(got)))
        Fail(QStringLiteral("není textový soubor (obsahuje nulové bajty)."));
    end_ += static_cast<std::size_t>(got);
    if (!started_) {
        started_ = true;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
            bom_ = true;
            begin_ = 3;
            consumed_ = 3;
        }
    }
    return true;
}

bool LineReader::Next(std::string_view& line)
{
    while (true) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const char* stop = FindLineEnd(start, start + available);
        const bool cr = stop && *stop == '\r';
        // A CR as the last byte read may be the first half of CR LF: read on, unless the file ends.
        // Reading moves the buffer's bytes, so the line is looked for again either way.
        if (stop && cr && stop + 1 == start + available && !eof_) {
            Fill();
            continue;
        }
        if (stop) {
            const std::size_t length = static_cast<std::size_t>(stop - start);
            const std::size_t ending = (cr && stop + 1 < start + available && stop[1] == '\n') ? 2 : 1;
            if (length > static_cast<std::size_t>(kMaxLineLength))
                Fail(QStringLiteral("má na řádce %1 víc než %2 znaků; není to soubor s měřeními.")
                         .arg(lineNumber_ + 1)
                         .arg(kMaxLineLength));
            line = std::string_view(start, length);
            begin_ += length + ending;
            consumed_ += static_cast<qint64>(length + ending);
            ++lineNumber_;
            return true;
        }
        if (available > static_cast<std::size_t>(kMaxLineLength) + 1)
            Fail(QStringLiteral("má na řádce %1 víc než %2 znaků; není to soubor s měřeními.")
                     .arg(lineNumber_ + 1)
                     .arg(kMaxLineLength));
        if (!Fill()) {
            if (begin_ == end_) return false;
            // The last line without a line end.
            line = std::string_view(buffer_.data() + begin_, end_ - begin_);
            consumed_ += static_cast<qint64>(end_ - begin_);
            begin_ = end_;
            ++lineNumber_;
            return true;
        }
    }
}

bool HasNonAscii(std::string_view bytes)
{
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) return true;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) & 0x80) return true;
    return false;
}

bool IsValidUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (!(word & 0x8080808080808080ull)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + extra >= n) return false;
        if (s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

TextEncoding DetectTextEncoding(const QString& path)
{
    LineReader reader(path);
    bool nonAscii = false;
    std::string_view line;
    while (reader.Next(line)) {
        if (!HasNonAscii(line)) continue;
        if (!IsValidUtf8(line)) return TextEncoding::Windows1250;
        nonAscii = true;
    }
    return (reader.HasByteOrderMark() || nonAscii) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
}

char* PutUtf8(char* out, std::string_view bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 || !HasNonAscii(bytes)) {
        std::memcpy(out, bytes.data(), bytes.size());
        return out + bytes.size();
    }
    const auto& high = HighHalfUtf8();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            *out++ = c;
        } else {
            const std::string& utf8 = high[u - 0x80];  // at most three bytes
            out = std::copy(utf8.begin(), utf8.end(), out);
        }
    }
    return out;
}

QString DecodeText(std::string_view bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return FromWin1250(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace tavlin
