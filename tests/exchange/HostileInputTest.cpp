// Odd and hostile batch inputs, each kept as a fixture under tests/fixtures/hostile: dates with
// more digits than a date has, lone CR line ends, numbers longer than the fast path takes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;

QString Fixture(const char* name)
{
    return QDir(test::SourceDir()).filePath(QStringLiteral("tests/fixtures/hostile/") + QLatin1String(name));
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }

    QString Write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("in%1.csv").arg(++written));
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }
    StoredSheet Evaluate(const QString& path) { return test::EvaluateToSheet(path, *norms); }

    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
    int written = 0;
};

// A day, month or year part of ten or more digits once overflowed an int: now every such text
// gets the date error of its line, and what the shared conversion takes, the batch takes too.
TEST_F(HostileInput, DatePartsWithTooManyDigitsAreDateErrors)
{
    try {
        CheckExternalFile(Fixture("date-digits.csv"));
        ADD_FAILURE() << "a ten-digit day was taken";
    } catch (const ExternalCheckError& error) {
        EXPECT_EQ(error.caption(), QStringLiteral("Chyba data"));
        EXPECT_EQ(error.message(), QStringLiteral("Chybné datum na řádce 3"));
    }
    const char* const dates[] = {
        "9999999999.1",      "1.9999999999",      "1.1.99999999999", "99999.1.2010", "1.2147483648.2010",
        "4294967297.1.2010", "0000000001.1.2010", "01.0002.02010",   "1.1.2010",     "-1.1.2010"};
    for (const char* date : dates) {
        bool shared = true;
        try {
            TextToDate(QString::fromLatin1(date));
        } catch (const ConversionError&) {
            shared = false;
        }
        const QString path = Write(QByteArray("h\r\n1;a;1;") + date + ";1.1.2015;110;18\r\n");
        bool batch = true;
        try {
            CheckExternalFile(path);
        } catch (const ExternalCheckError& error) {
            batch = false;
            EXPECT_EQ(error.message(), QStringLiteral("Chybné datum na řádce 2")) << date;
        }
        EXPECT_EQ(batch, shared) << date;
    }
}

// CR, LF and CR LF end lines alike, also on the last line and after a trailing ';'.
TEST_F(HostileInput, LoneCarriageReturnsEndLinesLikeCrLf)
{
    const QString crOnly = Fixture("cr-line-ends.csv");
    QByteArray bytes = test::ReadFile(crOnly);
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_FALSE(bytes.contains('\n'));
    const StoredSheet reference = Evaluate(crOnly);
    ASSERT_EQ(reference.rows.size(), 3u);
    EXPECT_NE(reference.Text(3, 8), "-99");  // the height of the last line
    for (const char* ending : {"\r\n", "\n"}) {
        QByteArray other = bytes;
        other.replace("\r", ending);
        const StoredSheet sheet = Evaluate(Write(other));
        ASSERT_EQ(sheet.rows.size(), reference.rows.size()) << ending;
        for (std::size_t r = 0; r < sheet.rows.size(); ++r)
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c)
                EXPECT_EQ(sheet.rows[r][c].text, reference.rows[r][c].text) << r << ' ' << c;
    }
    // The same when the buffer ends between the CR and the LF of a line, or at a lone CR.
    QByteArray big = "h\r";
    while (big.size() < (1 << 20) + 64) big += "1;a;1;1.1.2010;1.1.2015;110;18;\r";
    for (const QByteArray& ending : {QByteArray("\r"), QByteArray("\r\n")}) {
        QByteArray text = big;
        text.replace("\r", ending);
        const ExternalFileCheck check = CheckExternalFile(Write(text));
        EXPECT_EQ(check.dataLines, text.count(ending) - 1);
        EXPECT_EQ(check.maxFields, 7);  // the trailing ";" adds none
    }
}

// A last line that ends in a lone CR at the file's end, and is longer than the lines before it,
// was read garbled ("Chybné datum na řádce 2"). Every line-end style, with or without an end
// after the last line, gives the same rows, through the ASCII conversions and through the shared
// ones (a no-break space in the dates, a Czech name in UTF-8).
TEST_F(HostileInput, EveryLineEndStyleEvaluatesTheLastLine)
{
    ASSERT_TRUE(test::ReadFile(Fixture("cr-last-line-longer.csv")).endsWith("15\r"));
    const StoredSheet first = Evaluate(Fixture("cr-last-line-longer.csv"));
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(first.Text(2, 2), "a");

    const QString name = QStringLiteral("Šťastná Žofie");
    const struct {
        QByteArray first;
        QByteArray last;
        const char* what;
    } contents[] = {
        {"1;a;2;1.1.2010;1.1.2015;100;15", "2;" + name.toUtf8() + ";2;1.1.2010;1.1.2016;110.5;18.5", "ASCII"},
        {"1;a;2;1.1.2010\xC2\xA0;1.1.2015;100;15",
         "2;" + name.toUtf8() +
             ";2;\xC2\xA0"
             "1.1.2010;1.1.2016\xC2\xA0;110.5;18.5",
         "shared"},
    };
    const auto write = [&](const auto& c, const char* ending, bool lastEnd) {
        return Write("h" + QByteArray(ending) + c.first + ending + c.last + (lastEnd ? ending : ""));
    };
    const StoredSheet reference = Evaluate(write(contents[0], "\r\n", true));
    ASSERT_EQ(reference.rows.size(), 3u);
    EXPECT_EQ(reference.Text(3, 2), name.toStdString());
    EXPECT_EQ(QString::fromStdString(reference.Text(3, 8)), FormatNumber("%5.1f", 110.5));
    EXPECT_EQ(QString::fromStdString(reference.Text(3, 11)), FormatNumber("%5.1f", 18.5));
    for (const auto& c : contents) {
        for (const char* ending : {"\n", "\r\n", "\r"}) {
            for (const bool lastEnd : {true, false}) {
                const std::string what = std::string(c.what) + ' ' +
                                         QByteArray(ending).toPercentEncoding().toStdString() +
                                         (lastEnd ? " with a last end" : " without a last end");
                const QString path = write(c, ending, lastEnd);
                EXPECT_EQ(CheckExternalFile(path).dataLines, 2) << what;
                const StoredSheet sheet = Evaluate(path);
                ASSERT_EQ(sheet.rows.size(), reference.rows.size()) << what;
                for (std::size_t r = 0; r < sheet.rows.size(); ++r)
                    for (std::size_t col = 0; col < sheet.rows[r].size(); ++col)
                        EXPECT_EQ(sheet.rows[r][col].text, reference.rows[r][col].text)
                            << what << ' ' << r << ' ' << col;
            }
        }
    }
}

// The fast path of the batch and the shared conversion give one verdict on every number,
// however long.
TEST_F(HostileInput, LongNumbersGetTheSharedConversionsVerdict)
{
    const StoredSheet sheet = Evaluate(Fixture("long-number.csv"));
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(QString::fromStdString(sheet.Text(2, 8)), FormatNumber("%5.1f", 110.0));

    const QByteArray zeros(200, '0');
    const QByteArray numbers[] = {
        "110." + zeros,       "  110," + zeros + "  ",      "0." + zeros + "1e3", zeros + "110",
        "110." + zeros + "x", "110." + zeros + "." + zeros, zeros + ",5",         "-" + zeros};
    for (const QByteArray& number : numbers) {
        double expected = 0;
        bool shared = true;
        try {
            expected = TextToNumber(QString::fromLatin1(number));
        } catch (const ConversionError&) {
            shared = false;
        }
        const QString path = Write("h\r\n1;a;1;1.1.2010;1.1.2015;100;" + number + "\r\n");
        RecordingSink sink;
        try {
            EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink);
            EXPECT_TRUE(shared) << number.left(20).constData();
            if (shared && static_cast<float>(expected) > 0) {
                EXPECT_EQ(QString::fromStdString(sink.sheets.at(0).Text(2, 11)),
                          FormatNumber("%5.1f", static_cast<float>(expected)));
            }
        } catch (const ConversionError& error) {
            EXPECT_FALSE(shared) << number.left(20).constData();
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Chybné číslo na řádce 2 v poli 7")));
        }
    }
}

}  // namespace
}  // namespace tavlin
