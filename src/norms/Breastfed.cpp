// Reading and sealing the breastfed-infant reference files. Each file is keyed once; the RC4
// permutation runs on from line to line while i and j start again at 0 on every line, so the
// shipped files only read back when both sides keep exactly that state handling.
#include "norms/Breastfed.h"

#include <cryptopp/misc.h>
#include <cryptopp/sha.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstdint>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "base/Win1250.h"

namespace tavlin {

namespace {

constexpr int kColumns = 8;

class LineCipher {
public:
    explicit LineCipher(const QString& passPhrase)
    {
        const QByteArray phrase = ToWin1250(passPhrase);
        std::array<CryptoPP::byte, CryptoPP::SHA1::DIGESTSIZE> key{};
        CryptoPP::SHA1 sha;
        sha.CalculateDigest(key.data(), reinterpret_cast<const CryptoPP::byte*>(phrase.constData()),
                            static_cast<size_t>(phrase.size()));
        for (int i = 0; i < 256; ++i) s_[i] = static_cast<std::uint8_t>(i);
        std::uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            j = static_cast<std::uint8_t>(j + s_[i] + key[i % key.size()]);
            std::swap(s_[i], s_[j]);
        }
        CryptoPP::SecureWipeBuffer(key.data(), key.size());
    }
    ~LineCipher() { CryptoPP::SecureWipeBuffer(s_.data(), s_.size()); }
    LineCipher(const LineCipher&) = delete;
    LineCipher& operator=(const LineCipher&) = delete;

    // The same operation enciphers and deciphers.
    void ApplyToLine(QByteArray& bytes)
    {
        std::uint8_t i = 0;
        std::uint8_t j = 0;
        for (char& c : bytes) {
            i = static_cast<std::uint8_t>(i + 1);
            j = static_cast<std::uint8_t>(j + s_[i]);
            std::swap(s_[i], s_[j]);
            c = static_cast<char>(static_cast<std::uint8_t>(c) ^
                                  s_[static_cast<std::uint8_t>(s_[i] + s_[j])]);
        }
    }

private:
    std::array<std::uint8_t, 256> s_{};
};

QString Where(const QString& fileName, qsizetype lineNumber)
{
    if (fileName.isEmpty()) return QStringLiteral("Řádek %1").arg(lineNumber);
    return QStringLiteral("Soubor \"%1\", řádek %2").arg(fileName).arg(lineNumber);
}

int Base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '+') return 62;
    if (u == '/') return 63;
    return -1;
}

// Complete groups of four only; a trailing partial group is dropped. A character outside the
// alphabet cannot come from a sealed file, so it is reported instead of being read as garbage.
QByteArray DecodeBase64Groups(const QString& text, const QString& fileName, qsizetype lineNumber)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype g = 0; g + 4 <= text.size(); g += 4) {
        int padding = 0;
        if (text[g + 3] == u'=') padding = text[g + 2] == u'=' ? 2 : 1;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            int value = k >= 4 - padding ? 0 : Base64Value(text[g + k]);
            if (value < 0)
                throw ConversionError(
                    QStringLiteral("%1: znak \"%2\" nepatří do kódování Base64 (soubor je poškozen).")
                        .arg(Where(fileName, lineNumber), QString(text[g + k])));
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.append(static_cast<char>(group >> 16));
        if (padding < 2) bytes.append(static_cast<char>((group >> 8) & 0xFF));
        if (padding < 1) bytes.append(static_cast<char>(group & 0xFF));
    }
    return bytes;
}

// Deciphered garbage may hold control characters; keep the message readable.
QString Printable(const QString& token)
{
    QString shown = token.left(20);
    for (QChar& c : shown) {
        if (!c.isPrint()) c = u'?';
    }
    if (token.size() > shown.size()) shown += QStringLiteral("…");
    return shown;
}

void FillRow(BreastfedRow& row, const QString& plain, const QString& fileName, qsizetype lineNumber)
{
    QString rest = NormalizeDecimalSeparators(plain);
    int column = 0;
    while (!rest.isEmpty() && column < kColumns) {
        QString token;
        SplitToken(rest, u';', token);
        try {
            row[column] = TextToNumber(token);
        } catch (const ConversionError&) {
            throw ConversionError(
                QStringLiteral("%1: \"%2\" není číslo (soubor je poškozen, nebo nesouhlasí heslo).")
                    .arg(Where(fileName, lineNumber), Printable(token)));
        }
        ++column;
    }
}

// Fills the table in place so that the rows read before an error stay with the caller.
void DecipherInto(BreastfedTable& table, const QStringList& lines, const QString& passPhrase,
                  const QString& fileName)
{
    table.assign(static_cast<size_t>(lines.size()), BreastfedRow{});
    LineCipher cipher(passPhrase);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray bytes = DecodeBase64Groups(lines[n], fileName, n + 1);
        cipher.ApplyToLine(bytes);
        const QString plain = FromWin1250(bytes);
        CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(bytes.data()),
                                   static_cast<size_t>(bytes.size()));
        FillRow(table[static_cast<size_t>(n)], plain, fileName, n + 1);
    }
}

// Lines end with CR LF; a lone LF is taken too, and the break after the last line is not a line.
QStringList SplitFileLines(const QByteArray& content)
{
    QStringList lines;
    if (content.isEmpty()) return lines;
    const QList<QByteArray> pieces = content.split('\n');
    for (QByteArray piece : pieces) {
        if (piece.endsWith('\r')) piece.chop(1);
        lines.append(FromWin1250(piece));
    }
    if (content.endsWith('\n')) lines.removeLast();
    return lines;
}

QStringList ReadFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Soubor \"%1\" nelze přečíst: %2").arg(path, file.errorString()));
    return SplitFileLines(content);
}

}  // namespace

QString DefaultBreastfedPassPhrase()
{
    return QStringLiteral("Kojené děti rostou jinak než ostatní.");
}

QString BreastfedFileName(int sex, int kind)
{
    const QString base = kind == BreastfedWeightForHeight ? QStringLiteral("weight for height")
                                                          : QStringLiteral("weight for age");
    return QStringLiteral("%1 %2.tvk").arg(base).arg(sex == 1 ? 2 : 1);
}

BreastfedTable DecipherBreastfedLines(const QStringList& lines, const QString& passPhrase,
                                      const QString& fileNameForErrors)
{
    BreastfedTable table;
    DecipherInto(table, lines, passPhrase, fileNameForErrors);
    return table;
}

BreastfedTable ReadBreastfedFile(const QString& path, const QString& passPhrase)
{
    return DecipherBreastfedLines(ReadFileLines(path), passPhrase, QFileInfo(path).fileName());
}

void LoadBreastfedTables(BreastfedTables& tables, const QString& folder, const QString& passPhrase)
{
    for (auto& perSex : tables) {
        for (auto& table : perSex) table.clear();
    }
    const QDir dir(folder);
    for (int sex = 0; sex < 2; ++sex) {
        for (int kind = 0; kind < 2; ++kind) {
            if (!QFileInfo::exists(dir.filePath(BreastfedFileName(sex, kind)))) return;
        }
    }
    for (int sex = 0; sex < 2; ++sex) {
        for (int kind = 0; kind < 2; ++kind) {
            const QString name = BreastfedFileName(sex, kind);
            DecipherInto(tables[sex][kind], ReadFileLines(dir.filePath(name)), passPhrase, name);
        }
    }
}

QStringList SealBreastfedLines(const QStringList& plainLines, const QString& passPhrase)
{
    QStringList sealed;
    sealed.reserve(plainLines.size());
    LineCipher cipher(passPhrase);
    for (const QString& line : plainLines) {
        QByteArray bytes = ToWin1250(line);
        cipher.ApplyToLine(bytes);
        sealed.append(QString::fromLatin1(bytes.toBase64()));
    }
    return sealed;
}

}  // namespace tavlin
