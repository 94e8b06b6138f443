// The batch evaluation of external files: the table cell for cell against a plain evaluation
// with the norms library, the checking pass and its messages, encodings, and bad input.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"
#include "exchange/TextInput.h"
#include "exchange/XlsxWorkbook.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;
using test::Texts;

// The table row of one data line, evaluated value by value with the norms library.
std::vector<std::string> PlainRow(const QString& line, int columns, const NormTables& norms)
{
    QStringList f = line.split(QLatin1Char(';'));
    if (line.endsWith(QLatin1Char(';'))) f.removeLast();
    while (f.size() < 11) f << QString();
    std::vector<QString> row(static_cast<std::size_t>(columns), QStringLiteral("-99"));
    const double b = TextToDate(f[3]);
    const double m = TextToDate(f[4]);
    const double a = AgeInYears(b, m);
    const int s = f[2].trimmed().toInt() - 1;
    row[0] = f[0];
    row[1] = f[1];
    row[2] = f[2];
    row[3] = QString::number(static_cast<long long>(b));
    row[4] = QString::number(static_cast<long long>(m));
    row[5] = FormatNumber("%5.2f", a);
    row[6] = FormatNumber("%6.2f", a * 12);
    std::array<float, 11> v{};
    for (int i = 5; i < 11; ++i) v[i] = f[i].isEmpty() ? 0.0f : static_cast<float>(TextToNumber(f[i]));
    auto put = [&](int column, const QString& text) { row.at(static_cast<std::size_t>(column - 1)) = text; };
    auto triple = [&](int column, int graph, double value, double x, bool withValue) {
        if (withValue) put(column++, FormatNumber("%5.1f", value));
        // Outside the reference's range percentile and Z-score stay -99.
        const Score score = ScoreOf(norms, s, graph, value, x, a);
        if (!score.Covered) return;
        put(column++, FormatInteger("%3d", PercentileFromZ(score.Z)));
        put(column, FormatNumber("%5.2f", score.Z));
    };
    const double h = v[5];
    if (h > 0) triple(8, HeightForAge, h, a, true);
    if (v[6] > 0) {
        triple(11, WeightForAge, v[6], a, true);
        if (h > 0) triple(14, BmiForAge, BodyMassIndex(h, v[6]), a, true);
        if (h > 0) triple(17, WeightForHeight, v[6], h, false);
    }
    const int rest[4][3] = {
        {7, HeadForAge, 19}, {8, ArmForAge, 22}, {9, AbdomenForAge, 25}, {10, HipForAge, 28}};
    for (const auto& r : rest)
        if (v[r[0]] > 0) triple(r[2], r[1], v[r[0]], a, true);
    std::vector<std::string> out;
    for (const QString& text : row) out.push_back(text.toStdString());
    return out;
}

class ExternalDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }
    // Lines joined with CR LF, stored in Windows-1250.
    QString WriteLines(const QStringList& lines)
    {
        return Write(ToWin1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    StoredSheet Evaluate(const QString& path) { return test::EvaluateToSheet(path, *norms); }

    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
};

using test::kHeader;

TEST_F(ExternalDataTest, TableMatchesThePlainEvaluationCellForCell)
{
    const QStringList data = {
        QStringLiteral("A1;Novák Jan;1;1.2.2015;3.4.2020;110,5;18.2"),  // 7 fields
        QStringLiteral(
            "A2;Svobodová Eva;2;5.6.2012;7.8.2020;130;25;52;18;55;65"),  // 11 fields widen the sheet
        QStringLiteral("A3;Bez výšky;1;1.1.2019;1.1.2020;;10.1"),        // missing height
        QStringLiteral("A4; Mezery ; 2 ; 9.9.2009 ; 10.10.2020 ; 150.25 ;40,75;;;;"),  // blanks, trailing ';'
        QStringLiteral(
            "A5;Dospělý;1;1.1.1990;1.1.2020;180;80;57;30;85;95;navíc;ještě"),  // beyond 11 fields, age 30
        QStringLiteral("A6;Kojenec;2;28.2.2020;29.2.2020;50;3,2;34;10;30;33"),
        QStringLiteral("A7;Velký;1;1.1.2010;1.1.2020;150;1e1;;;;"),  // exponent
        // leading zeros, a signed day, 15, 17 and 20 significant digits
        QStringLiteral("A8;Číslice;2;01.02.2015;+3.4.2020;0110,50;18.2000000000000;52.123456789012345;"
                       "18.20000000000000001;-0;7"),
    };
    const StoredSheet sheet = Evaluate(WriteLines(QStringList{kHeader} + data));
    ASSERT_EQ(sheet.columns, 30);
    ASSERT_EQ(sheet.rows.size(), data.size() + 1);
    for (int c = 1; c <= 30; ++c)
        EXPECT_EQ(sheet.Text(1, c), kExternalColumnNames[static_cast<std::size_t>(c - 1)]);
    for (qsizetype i = 0; i < data.size(); ++i)
        EXPECT_EQ(Texts(sheet.rows[static_cast<std::size_t>(i + 1)]), PlainRow(data[i], 30, *norms))
            << "line " << i + 2;

    // A few cells pinned by hand: day counts, the missing height, the kinds the workbook gets.
    EXPECT_EQ(sheet.Text(2, 4), "42036");  // 1.2.2015
    EXPECT_EQ(sheet.At(2, 4).kind, CellKind::Date);
    EXPECT_EQ(sheet.At(2, 4).date, 42036);
    EXPECT_EQ(sheet.At(2, 2).kind, CellKind::Text);
    EXPECT_EQ(sheet.At(2, 3).kind, CellKind::Number);
    EXPECT_EQ(sheet.At(2, 8).decimals, 2);
    for (int c : {14, 15, 16, 17, 18}) EXPECT_EQ(sheet.Text(4, c), "-99") << c;
    EXPECT_NE(sheet.Text(4, 11), "-99");
    for (int c = 19; c <= 30; ++c) EXPECT_EQ(sheet.Text(2, c), "-99") << c;
    EXPECT_EQ(sheet.Text(5, 2), " Mezery ");
    EXPECT_EQ(sheet.Text(5, 3), " 2 ");
}

TEST_F(ExternalDataTest, ColumnCountFollowsTheWidestLine)
{
    const struct {
        int fields;
        int columns;
    } cases[] = {{5, 18}, {7, 18}, {8, 21}, {9, 24}, {10, 27}, {11, 30}, {14, 30}};
    for (const auto& c : cases) {
        QString line = QStringLiteral("X;Y;1;1.1.2010;1.1.2015");
        const char* const values[] = {"110", "18", "50", "17", "52", "58", "1", "2", "3"};
        for (int f = 5; f < c.fields; ++f) line += QLatin1Char(';') + QLatin1String(values[f - 5]);
        const StoredSheet sheet =
            Evaluate(WriteLines({kHeader, QStringLiteral("X;Y;2;1.1.2010;1.1.2015;100;16"), line}));
        EXPECT_EQ(sheet.columns, c.columns) << c.fields;
        EXPECT_EQ(sheet.rows.at(2).size(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(Texts(sheet.rows.at(2)), PlainRow(line, c.columns, *norms)) << c.fields;
    }
}

TEST_F(ExternalDataTest, CheckingPassStopsAtTheFirstBadDateOrAge)
{
    const struct {
        QStringList lines;
        const char* caption;
        const char* text;
        bool warning;
    } cases[] = {
        {{kHeader, QStringLiteral("1;a;1;1.1.2010;1.1.2015"), QStringLiteral(""),
          QStringLiteral("3;c;1;1.1.2010;1.1.2015")},
         "Chyba data",
         "Chybné datum na řádce 3",
         false},
        {{kHeader, QStringLiteral("1;a;1;31.2.2010;1.1.2015")},
         "Chyba data",
         "Chybné datum na řádce 2",
         false},
        {{kHeader, QStringLiteral("1;a;1;1.1.2010")}, "Chyba data", "Chybné datum na řádce 2", false},
        {{kHeader, QStringLiteral("1;a;1;1.1.2010;1.1.2015"), QStringLiteral("2;b;1;1.1.2010;1.1.2015"),
          QStringLiteral("3;c;2;1.1.2010;1.1.2015"), QStringLiteral("4;d;2;2.1.2015;1.1.2015"),
          QStringLiteral("5;e;x;nic;nic")},
         "Chyba věku",
         "Špatný věk v řádce 5",
         true},
    };
    for (const auto& c : cases) {
        const QString path = WriteLines(c.lines);
        try {
            CheckExternalFile(path);
            ADD_FAILURE() << c.text;
        } catch (const ExternalCheckError& error) {
            EXPECT_EQ(error.caption(), QString::fromUtf8(c.caption));
            EXPECT_EQ(error.message(), QString::fromUtf8(c.text));
            EXPECT_EQ(error.warning(), c.warning);
        }
    }
}

TEST_F(ExternalDataTest, HeaderOnlyWritesNothing)
{
    for (const QByteArray& bytes : {QByteArray("Ident;Jmeno\r\n"), QByteArray("Ident;Jmeno"), QByteArray()}) {
        const QString in = Write(bytes);
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        EXPECT_EQ(CheckExternalFile(in).dataLines, 0);
        EXPECT_FALSE(EvaluateToFile(in, out, *norms));
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ExternalDataTest, EvaluationErrorsNameTheLineAndTheField)
{
    const struct {
        QString line;
        const char* fragment;
    } cases[] = {
        {QStringLiteral("1;a;3;1.1.2010;1.1.2015;100"), "řádce 3 v poli 3 (pohlaví): „3“"},
        {QStringLiteral("1;a;0;1.1.2010;1.1.2015;100"), "řádce 3 v poli 3 (pohlaví)"},
        {QStringLiteral("1;a;muž;1.1.2010;1.1.2015;100"), "řádce 3 v poli 3 (pohlaví): „muž“"},
        {QStringLiteral("1;a;1;1.1.2010;1.1.2015;100;20,5,1"), "řádce 3 v poli 7 (hmotnost): „20,5,1“"},
        {QStringLiteral("1;a;1;1.1.2010;1.1.2015;;;; "), "řádce 3 v poli 9 (obvod paže)"},
    };
    for (const auto& c : cases) {
        const QString path = WriteLines({kHeader, QStringLiteral("0;ok;1;1.1.2010;1.1.2015;100;16"), c.line});
        RecordingSink sink;
        try {
            EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink);
            ADD_FAILURE() << c.fragment;
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.fragment)))
                << error.message().toStdString();
        }
    }
}

TEST_F(ExternalDataTest, MissingGraphIsAnErrorNamingTheLine)
{
    norms->tables[1][HeadForAge] = {};
    const QString path = WriteLines({kHeader, QStringLiteral("1;a;1;1.1.2010;1.1.2015;100;16;50"),
                                     QStringLiteral("2;b;2;1.1.2010;1.1.2015;100;16;50")});
    RecordingSink sink;
    try {
        EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink);
        ADD_FAILURE();
    } catch (const ArithmeticError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Řádka 3, pole 8 (obvod hlavy)")))
            << error.message().toStdString();
    }
}

TEST_F(ExternalDataTest, EncodingsAndLineEnds)
{
    const QString name = QStringLiteral("Šťastná Žofie");
    auto line = [&](const QByteArray& encodedName) {
        return "1;" + encodedName + ";2;1.1.2010;1.1.2015;110;18";
    };
    const struct {
        QByteArray bytes;
        const char* what;
    } cases[] = {
        {"h\r\n" + line(ToWin1250(name)) + "\r\n", "Windows-1250, CR LF"},
        {"h\n" + line(name.toUtf8()) + "\n", "UTF-8, LF"},
        {"\xEF\xBB\xBFh\r" + line(name.toUtf8()), "UTF-8 with BOM, CR, no last end"},
    };
    for (const auto& c : cases) {
        const StoredSheet sheet = Evaluate(Write(c.bytes));
        ASSERT_EQ(sheet.rows.size(), 2u) << c.what;
        EXPECT_EQ(sheet.Text(2, 2), name.toStdString()) << c.what;
        EXPECT_EQ(sheet.Text(2, 3), "2") << c.what;
    }
    // Not valid UTF-8: read as Windows-1250 ("Ă©" would be UTF-8 é).
    const StoredSheet sheet = Evaluate(Write("h\r\n1;\xC3\xA9\xE8;1;1.1.2010;1.1.2015\r\n"));
    EXPECT_EQ(sheet.Text(2, 2), FromWin1250("\xC3\xA9\xE8", 3).toStdString());
}

TEST_F(ExternalDataTest, BadInputGivesAClearMessageAndNoOutput)
{
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QByteArray longLine = "h\r\n1;";
    longLine += QByteArray(10 * 1024 * 1024, 'x');
    longLine += ";1;1.1.2010;1.1.2015\r\n";
    const struct {
        QString input;
        QString output;
        const char* fragment;
    } cases[] = {
        {Write(QByteArray("h\r\n1;a;1;1.1.2010;1.1.2015\r\n\0\x01\x02", 32), QStringLiteral("binary.csv")),
         out, "není textový soubor"},
        {Write(longLine, QStringLiteral("long.csv")), out, "víc než 32767 znaků"},
        {dir.filePath(QStringLiteral("missing.csv")), out, "nelze otevřít"},
        {Write("h\r\n1;a;1;1.1.2010;1.1.2015\r\n", QStringLiteral("good.csv")),
         dir.filePath(QStringLiteral("no such folder/out.csv")), "nelze vytvořit"},
        {dir.filePath(QStringLiteral("good.csv")), dir.filePath(QStringLiteral("no such folder/out.xlsx")),
         "nelze vytvořit"},
    };
    for (const auto& c : cases) {
        try {
            EvaluateToFile(c.input, c.output, *norms);
            ADD_FAILURE() << c.fragment;
        } catch (const FileError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.fragment)))
                << error.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(c.output)) << c.fragment;
    }
    // Nothing else was left in the folder either (no temporary workbook).
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QStringLiteral(".tmp")).size(), 0) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ExternalDataTest, CancellingLeavesNoOutput)
{
    QStringList lines{kHeader};
    for (int i = 0; i < 20000; ++i) lines << QStringLiteral("%1;n;1;1.1.2010;1.1.2015;110;18").arg(i);
    const QString in = WriteLines(lines);
    for (const QString& name : {QStringLiteral("out.csv"), QStringLiteral("out.xlsx")}) {
        const QString out = dir.filePath(name);
        int calls = 0;
        // Stops during the second pass.
        EXPECT_THROW(EvaluateToFile(in, out, *norms,
                                    [&](qint64 done, qint64 total) { return ++calls < 3 && done <= total; }),
                     EvaluationCancelled);
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ExternalDataTest, CsvHoldsTheTextsWithTheLocaleSeparator)
{
    const QString in = WriteLines({kHeader, QStringLiteral("1;\"Q\";1;1.2.2015;3.4.2020;110,5;18.2"),
                                   QStringLiteral("2;=HYPERLINK(\"x\");2;1.1.2019;1.1.2020")});
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(EvaluateToFile(in, out, *norms));
    const QStringList lines = QString::fromUtf8(test::ReadFile(out)).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);  // three rows and the final line end
    EXPECT_EQ(
        lines[0],
        QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;VekR;VekM;Vyska;VyskaP;VyskaZ;Hmot;HmotP;HmotZ;BMI;"
                       "BMIP;BMIZ;HmvyskP;HmvyskZ"));
    const QString sep = DecimalSeparator();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1;\"\"\"Q\"\"\";1;1.2.2015;3.4.2020;") +
                                    QStringLiteral(" 5.17; 62.03;110.5;").replace(QLatin1Char('.'), sep)))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2;\"=HYPERLINK(\"\"x\"\")\";2;1.1.2019;1.1.2020;")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";-99;-99;-99;-99;-99;-99;-99;-99;-99;-99;-99")))
        << lines[2].toStdString();
}

}  // namespace
}  // namespace tavlin
