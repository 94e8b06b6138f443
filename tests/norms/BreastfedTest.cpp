// The breastfed-infant files are made here by a separate, minimal RC4 and Qt's own SHA-1 and
// Base64, so the reader and the sealer cannot share one mistake and still pass.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <array>
#include <cstdint>
#include <optional>

#include "base/Errors.h"
#include "base/Win1250.h"
#include "norms/Breastfed.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using test::CommaLocale;
using test::DotLocale;
using test::ScopedLocale;

// "Heslo s háčkem" as its Windows-1250 bytes, written out so the key does not depend on the converter.
const QString kPhrase = QStringLiteral("Heslo s háčkem");
const QByteArray kPhraseBytes("Heslo s h\xE1\xE8kem");

const std::array<const char*, 4> kFileNames = {"weight for age 1.tvk", "weight for height 1.tvk",
                                               "weight for age 2.tvk", "weight for height 2.tvk"};

class ReferenceRc4 {
public:
    explicit ReferenceRc4(const QByteArray& key)
    {
        for (int k = 0; k < 256; ++k) s_[k] = static_cast<std::uint8_t>(k);
        int j = 0;
        for (int k = 0; k < 256; ++k) {
            j = (j + s_[k] + static_cast<std::uint8_t>(key[k % key.size()])) % 256;
            std::swap(s_[k], s_[j]);
        }
    }
    QByteArray Apply(QByteArray data)
    {
        for (char& c : data) {
            i_ = (i_ + 1) % 256;
            j_ = (j_ + s_[i_]) % 256;
            std::swap(s_[i_], s_[j_]);
            c = static_cast<char>(static_cast<std::uint8_t>(c) ^ s_[(s_[i_] + s_[j_]) % 256]);
        }
        return data;
    }
    void ResetIndices() { i_ = j_ = 0; }

private:
    std::array<std::uint8_t, 256> s_{};
    int i_ = 0;
    int j_ = 0;
};

enum class Keying { PerFileResetPerLine, FreshPerLine, ContinuousStream };

QStringList HandSeal(const QStringList& plain, Keying keying, const QByteArray& phraseBytes = kPhraseBytes)
{
    const QByteArray key = QCryptographicHash::hash(phraseBytes, QCryptographicHash::Sha1);
    ReferenceRc4 fileCipher(key);
    QStringList lines;
    for (const QString& text : plain) {
        QByteArray bytes = text.toLatin1();
        if (keying == Keying::FreshPerLine) {
            ReferenceRc4 fresh(key);
            bytes = fresh.Apply(bytes);
        } else {
            if (keying == Keying::PerFileResetPerLine) fileCipher.ResetIndices();
            bytes = fileCipher.Apply(bytes);
        }
        lines.append(QString::fromLatin1(bytes.toBase64()));
    }
    return lines;
}

std::optional<BreastfedTable> TryDecipher(const QStringList& lines, const QString& phrase = kPhrase)
{
    try {
        return DecipherBreastfedLines(lines, phrase, QStringLiteral("test.tvk"));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

BreastfedRow Row(std::initializer_list<double> values)
{
    BreastfedRow row{};
    std::copy(values.begin(), values.end(), row.begin());
    return row;
}

QByteArray FileContent(const QStringList& lines)
{
    QByteArray content;
    for (const QString& line : lines) content += line.toLatin1() + "\r\n";
    return content;
}

// Writes the four files under their literal names; contents[k] goes to kFileNames[k].
void WriteFolder(const QString& folder, const std::array<QByteArray, 4>& contents)
{
    for (size_t k = 0; k < kFileNames.size(); ++k)
        ASSERT_TRUE(test::WriteFile(QDir(folder).filePath(kFileNames[k]), contents[k]));
}

TEST(BreastfedCipher, ReferenceCipherMatchesPublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* hex;
    };
    const Case cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                          {"Wiki", "pedia", "1021bf0420"},
                          {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"}};
    for (const Case& c : cases) {
        ReferenceRc4 rc4(c.key);
        EXPECT_EQ(rc4.Apply(c.plain).toHex(), QByteArray(c.hex)) << c.key;
    }
    EXPECT_EQ(QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex(),
              QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST(BreastfedCipher, HandMadeLinesReadBackAndSealerWritesTheSameBytes)
{
    const QStringList plain = {"0;2507.3;2757.6;3027.3;3346.4;3686.7;4011.5;4349.9",
                               "0.01916496;2627.6;2882.7;3159;3487.9;3840.8;4179.9;4535.3", "1;2;3", "",
                               "12.5;1000"};
    const QStringList hand = HandSeal(plain, Keying::PerFileResetPerLine);

    EXPECT_EQ(SealBreastfedLines(plain, kPhrase), hand);

    const auto table = TryDecipher(hand);
    ASSERT_TRUE(table.has_value());
    const BreastfedTable expected = {Row({0, 2507.3, 2757.6, 3027.3, 3346.4, 3686.7, 4011.5, 4349.9}),
                                     Row({0.01916496, 2627.6, 2882.7, 3159, 3487.9, 3840.8, 4179.9, 4535.3}),
                                     Row({1, 2, 3}), Row({}), Row({12.5, 1000})};
    EXPECT_EQ(*table, expected);
}

TEST(BreastfedCipher, OnlyTheCarriedPermutationWithResetIndicesReadsBack)
{
    const QStringList plain = {"1;2;3;4;5;6;7;8", "9;10;11;12;13;14;15;16", "17;18;19;20;21;22;23;24"};
    for (Keying wrong : {Keying::FreshPerLine, Keying::ContinuousStream}) {
        const auto table = TryDecipher(HandSeal(plain, wrong));
        EXPECT_FALSE(table.has_value() && table->size() == 3 &&
                     (*table)[1] == Row({9, 10, 11, 12, 13, 14, 15, 16}))
            << "keying " << static_cast<int>(wrong);
    }

    // The second line alone, with a freshly keyed cipher, is not its plain text.
    const QStringList sealed = SealBreastfedLines(plain, kPhrase);
    const auto second = TryDecipher({sealed[1]});
    EXPECT_FALSE(second.has_value() && (*second)[0] == Row({9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(BreastfedRows, ColumnsFromPlainTextUnderEitherDecimalMark)
{
    struct Case {
        const char* plain;
        BreastfedRow row;
    };
    const Case cases[] = {
        {"1.5;3200", Row({1.5, 3200})},
        {"1,5;3200", Row({1.5, 3200})},
        {"1;2;3;4;5;6;7;8;9", Row({1, 2, 3, 4, 5, 6, 7, 8})},
        {"1;2;3;4;5;6;7;8;not a number", Row({1, 2, 3, 4, 5, 6, 7, 8})},
        {"1;2;3;4;5", Row({1, 2, 3, 4, 5})},
        {"0.25;-3;2,75;", Row({0.25, -3, 2.75})},
        {"", Row({})},
    };
    for (const QLocale& locale : {DotLocale(), CommaLocale()}) {
        ScopedLocale scoped(locale);
        for (const Case& c : cases) {
            const auto table = TryDecipher(HandSeal({c.plain}, Keying::PerFileResetPerLine));
            ASSERT_TRUE(table.has_value()) << c.plain;
            ASSERT_EQ(table->size(), 1u);
            EXPECT_EQ((*table)[0], c.row) << c.plain << " in " << locale.name().toStdString();
        }
    }
}

TEST(BreastfedRows, EveryLineIsARowAndShortLinesGiveZeros)
{
    QStringList plain;
    for (int n = 0; n < 250; ++n)
        plain.append(n % 7 == 3 ? QString() : QStringLiteral("%1;%2").arg(n).arg(n * 10));
    const auto table = TryDecipher(HandSeal(plain, Keying::PerFileResetPerLine));
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 250u);
    EXPECT_EQ((*table)[3], Row({}));
    EXPECT_EQ((*table)[249], Row({249, 2490}));

    // Fewer than four characters decode to nothing: a row of zeros that leaves the cipher untouched.
    // A partial group after complete ones is dropped.
    const QStringList sealed = HandSeal({"1;2", "3;4"}, Keying::PerFileResetPerLine);
    for (const QString& shortLine : {QString(), QStringLiteral("Q"), QStringLiteral("QUI")}) {
        const auto rows = TryDecipher({sealed[0] + "QU", shortLine, sealed[1]});
        ASSERT_TRUE(rows.has_value()) << shortLine.toStdString();
        EXPECT_EQ(*rows, (BreastfedTable{Row({1, 2}), Row({}), Row({3, 4})}));
    }
}

TEST(BreastfedRows, PaddingDecidesTheByteCountOfTheLastGroup)
{
    struct Case {
        const char* plain;  // 4, 5 and 6 bytes: groups ending "==", "=" and none
        int padding;
        BreastfedRow row;
    };
    const Case cases[] = {
        {"10;2", 2, Row({10, 2})}, {"1;2;3", 1, Row({1, 2, 3})}, {"1;2;34", 0, Row({1, 2, 34})}};
    for (const Case& c : cases) {
        const QStringList sealed = HandSeal({c.plain}, Keying::PerFileResetPerLine);
        ASSERT_EQ(sealed[0].count(u'='), c.padding) << c.plain;
        const auto table = TryDecipher(sealed);
        ASSERT_TRUE(table.has_value()) << c.plain;
        EXPECT_EQ((*table)[0], c.row) << c.plain;
    }
}

TEST(BreastfedRows, BadLinesNameFileAndLine)
{
    const QStringList good = HandSeal({"1;2", "3;4"}, Keying::PerFileResetPerLine);
    struct Case {
        QStringList lines;
        const char* what;
    };
    const Case cases[] = {
        {HandSeal({"1;2", "3;4", "1;;2"}, Keying::PerFileResetPerLine), "empty token"},
        {HandSeal({"1;2", "3;4", "1;abc"}, Keying::PerFileResetPerLine), "word"},
        {HandSeal({"1;2", "3;4", "1.5.3"}, Keying::PerFileResetPerLine), "two decimal marks"},
        {{good[0], good[1], "QU!B"}, "character outside Base64"},
        {{good[0], good[1], "=QUJ"}, "padding at the start of a group"},
    };
    for (const QLocale& locale : {DotLocale(), CommaLocale()}) {
        ScopedLocale scoped(locale);
        for (const Case& c : cases) {
            try {
                DecipherBreastfedLines(c.lines, kPhrase, QStringLiteral("weight for age 1.tvk"));
                ADD_FAILURE() << c.what << ": no error";
            } catch (const ConversionError& e) {
                EXPECT_TRUE(
                    e.message().startsWith(QStringLiteral("Soubor \"weight for age 1.tvk\", řádek 3:")))
                    << c.what << ": " << e.what();
            }
        }
    }

    // A wrong pass phrase is not recognised as such; its garbage fails as a number.
    EXPECT_THROW(DecipherBreastfedLines(good, QStringLiteral("jiné heslo")), ConversionError);
}

class BreastfedFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Folder() const { return dir_.path(); }
    static std::array<QByteArray, 4> ValidContents()
    {
        std::array<QByteArray, 4> contents;
        for (int k = 0; k < 4; ++k)
            contents[k] =
                FileContent(HandSeal({QStringLiteral("%1;100").arg(k), QStringLiteral("%1;200").arg(k),
                                      QStringLiteral("%1;300").arg(k)},
                                     Keying::PerFileResetPerLine));
        return contents;
    }
    static BreastfedTables Filled()
    {
        BreastfedTables tables;
        for (auto& perSex : tables)
            for (auto& table : perSex) table.assign(2, Row({9, 9}));
        return tables;
    }

private:
    QTemporaryDir dir_;
};

TEST_F(BreastfedFolder, AllFourFilesLoadIntoTheirSexAndKind)
{
    WriteFolder(Folder(), ValidContents());
    BreastfedTables tables;
    LoadBreastfedTables(tables, Folder(), kPhrase);
    for (int sex = 0; sex < 2; ++sex) {
        for (int kind = 0; kind < 2; ++kind) {
            const double k = sex * 2 + kind;
            EXPECT_EQ(tables[sex][kind], (BreastfedTable{Row({k, 100}), Row({k, 200}), Row({k, 300})}))
                << sex << "/" << kind;
        }
    }
}

TEST_F(BreastfedFolder, AnyMissingFileLeavesEveryTableEmpty)
{
    for (const char* missing : kFileNames) {
        WriteFolder(Folder(), ValidContents());
        ASSERT_TRUE(QFile::remove(QDir(Folder()).filePath(missing)));
        BreastfedTables tables = Filled();
        LoadBreastfedTables(tables, Folder(), kPhrase);
        for (const auto& perSex : tables)
            for (const auto& table : perSex) EXPECT_TRUE(table.empty()) << "missing " << missing;
    }
}

TEST_F(BreastfedFolder, LinesEndWithCrLfOrLfAndOneFinalBreakIsNoLine)
{
    const QStringList sealed = HandSeal({"1;2", "3;4"}, Keying::PerFileResetPerLine);
    const QByteArray a = sealed[0].toLatin1();
    const QByteArray b = sealed[1].toLatin1();
    struct Case {
        QByteArray content;
        BreastfedTable rows;
    };
    const Case cases[] = {
        {a + "\r\n" + b + "\r\n", {Row({1, 2}), Row({3, 4})}},
        {a + "\r\n" + b, {Row({1, 2}), Row({3, 4})}},
        {a + "\n" + b + "\n", {Row({1, 2}), Row({3, 4})}},
        {a + "\r\n" + b + "\r\n\r\n", {Row({1, 2}), Row({3, 4}), Row({})}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::array<QByteArray, 4> contents = ValidContents();
        contents[0] = c.content;
        WriteFolder(Folder(), contents);
        BreastfedTables tables;
        LoadBreastfedTables(tables, Folder(), kPhrase);
        EXPECT_EQ(tables[0][0], c.rows) << c.content.toStdString();
    }
}

TEST_F(BreastfedFolder, ErrorKeepsTheTablesReadSoFar)
{
    std::array<QByteArray, 4> contents = ValidContents();
    contents[1] = FileContent(HandSeal({"50;1", "51;2", "52;x", "53;4"}, Keying::PerFileResetPerLine));
    WriteFolder(Folder(), contents);
    BreastfedTables tables = Filled();
    try {
        LoadBreastfedTables(tables, Folder(), kPhrase);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Soubor \"weight for height 1.tvk\", řádek 3:")))
            << e.what();
    }
    EXPECT_EQ(tables[0][0].size(), 3u);
    EXPECT_EQ(tables[0][1], (BreastfedTable{Row({50, 1}), Row({51, 2}), Row({52}), Row({})}));
    EXPECT_TRUE(tables[1][0].empty());
    EXPECT_TRUE(tables[1][1].empty());
}

TEST_F(BreastfedFolder, UnreadableFileIsAFileError)
{
    std::array<QByteArray, 4> contents = ValidContents();
    WriteFolder(Folder(), contents);
    const QString path = QDir(Folder()).filePath(kFileNames[2]);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    BreastfedTables tables;
    EXPECT_THROW(LoadBreastfedTables(tables, Folder(), kPhrase), FileError);
    EXPECT_EQ(tables[0][1].size(), 3u);
}

TEST(BreastfedDefaults, PassPhraseIs37CzechCharactersInWindows1250)
{
    const QString phrase = DefaultBreastfedPassPhrase();
    EXPECT_EQ(phrase.size(), 37);
    EXPECT_EQ(ToWin1250(phrase).size(), 37);
    EXPECT_EQ(FromWin1250(ToWin1250(phrase)), phrase);
    EXPECT_TRUE(std::any_of(phrase.begin(), phrase.end(), [](QChar c) { return c.unicode() > 127; }));

    // The default phrase keys the cipher through its Windows-1250 bytes.
    const QStringList plain = {"1;2", "3;4"};
    EXPECT_EQ(SealBreastfedLines(plain, phrase),
              HandSeal(plain, Keying::PerFileResetPerLine, ToWin1250(phrase)));
}

TEST(BreastfedStaged, ShippedFilesOpenWithTheDefaultPhrase)
{
    const QString stage = test::StageDir();
    for (const char* name : kFileNames) {
        if (test::StagedFile(QString::fromUtf8(name)).isEmpty()) GTEST_SKIP() << "no staged breastfed files";
    }
    BreastfedTables tables;
    LoadBreastfedTables(tables, stage, DefaultBreastfedPassPhrase());
    ASSERT_FALSE(tables[0][0].empty());
    EXPECT_EQ(tables[0][0][0], Row({0, 2507.3, 2757.6, 3027.3, 3346.4, 3686.7, 4011.5, 4349.9}));
    for (const auto& perSex : tables)
        for (const auto& table : perSex) EXPECT_GT(table.size(), 10u);
}

}  // namespace
}  // namespace tavlin
