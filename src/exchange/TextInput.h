// Reading external text files line by line without a copy per line: CR LF, LF or CR line ends,
// an optional UTF-8 byte-order mark, a bounded line length and no NUL bytes (a binary file).
#pragma once

#include <QFile>
#include <QString>
#include <string_view>
#include <vector>

namespace tavlin {

enum class TextEncoding { Windows1250, Utf8 };

class LineReader {
public:
    // Longer lines cannot be measurement records (and no spreadsheet cell holds more).
    static constexpr qsizetype kMaxLineLength = 32767;

    // Throws FileError when the file cannot be opened.
    explicit LineReader(const QString& path);

    // The next line without its line end; false at the end of the file. Throws FileError for a
    // line that is too long or a NUL byte. The view lives until the next call.
    bool Next(std::string_view& line);
    qint64 LineNumber() const { return lineNumber_; }  // of the line returned last, from 1
    qint64 Position() const { return consumed_; }      // bytes of the file consumed so far
    qint64 Size() const { return size_; }
    bool HasByteOrderMark() const { return bom_; }

private:
    bool Fill();
    [[noreturn]] void Fail(const QString& what) const;

    QFile file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool started_ = false;
    bool bom_ = false;
    qint64 lineNumber_ = 0;
    qint64 consumed_ = 0;
    qint64 size_ = 0;
};

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
bool HasNonAscii(std::string_view bytes);

// The encoding of a whole file: UTF-8 when all its non-ASCII bytes form valid UTF-8 and it has
// a byte-order mark or any such bytes at all; Windows-1250 otherwise, so that every byte
// decodes to something.
TextEncoding DetectTextEncoding(const QString& path);

// Writes the text of `bytes` in `encoding` as UTF-8 to `out`, which has room for three bytes
// per byte; returns the end of what was written.
char* PutUtf8(char* out, std::string_view bytes, TextEncoding encoding);
QString DecodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace tavlin
