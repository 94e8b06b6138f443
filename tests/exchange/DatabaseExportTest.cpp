// The database export: both sheets' layout for the dialog's choices, the empty-set cases, and
// the written workbook as the file holds it and as LibreOffice shows it.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "base/TextConvert.h"
#include "exchange/DatabaseExport.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ExchangeTestSupport.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;
using test::Texts;

double Day(int d, int m, int y)
{
    return DayNumber(QDate(y, m, d));
}

class DatabaseExportTest : public test::DatabaseFolder {
protected:
    void SetUp() override
    {
        DatabaseFolder::SetUp();
        if (IsSkipped()) return;

        PersonRecord boy;
        boy.Surname = QStringLiteral("=HYPERLINK(\"x\")");
        boy.FirstName = QStringLiteral("Jan");
        boy.Sex = 0;
        boy.BirthDate = Day(1, 2, 2015);
        boy.BirthLength = 505;
        boy.BirthWeight = 3.25f;
        boy.Parents[0] = {1980, 180, 72.5f};
        boy.Parents[1] = {1982, 0, 73.5f};
        boy.LifeEvents[1] = {Day(3, 4, 2016), QStringLiteral("+420 123")};
        boy.Id = MakePersonId(QStringLiteral("boy"));
        db->WritePersonRecord(boy, -1);

        PersonRecord girl;
        girl.Surname = QStringLiteral("Nováková");
        girl.FirstName = QStringLiteral("Eva");
        girl.Sex = 1;
        girl.BirthDate = Day(5, 6, 2012);
        girl.Id = MakePersonId(QStringLiteral("girl"));
        db->WritePersonRecord(girl, -1);

        // The boy's measurements, stored out of date order; one without any value but weight.
        AddMeasurement(boy.Id, Day(1, 2, 2020), {110.5f, 18.2f, 51, 17, 52, 58});
        AddMeasurement(boy.Id, Day(1, 2, 2016), {76, 10.1f, 46, 0, 0, 0});
        AddMeasurement(boy.Id, Day(1, 8, 2018), {0, 14, 0, 0, 0, 0});
        db->LoadPersonList();
    }

    void AddMeasurement(const PersonId& id, double date, std::array<float, 6> values)
    {
        MeasurementRecord m;
        m.Id = id;
        m.Date = date;
        for (int k = 0; k < kMeasureKindCount; ++k) m.SetValue(k, values[static_cast<std::size_t>(k)]);
        db->WriteMeasurementRecord(m, -1);
    }

    RecordingSink Export(const ExportOptions& options)
    {
        RecordingSink sink;
        DatabaseExport(dir.path(), db->PersonList(), options).Write(sink, *norms);
        return sink;
    }
};

TEST_F(DatabaseExportTest, EveryChoiceCheckedGivesBothSheetsInFull)
{
    const RecordingSink sink = Export(ExportOptions{});
    ASSERT_EQ(sink.sheets.size(), 2u);
    const StoredSheet& personal = sink.sheets[0];
    EXPECT_EQ(personal.name, QString::fromUtf8(kPersonalSheetName));
    EXPECT_EQ(personal.columns, 22);  // the 21 classic columns, then the child's position
    const std::vector<std::string> captions = {"Příjmení a jméno",
                                               "Pohlaví",
                                               "Datum narození",
                                               "Porodní délka",
                                               "Porodní hmotnost",
                                               "Údaje rodičů - Otec",
                                               "",
                                               "",
                                               "Údaje rodičů - Matka",
                                               "",
                                               "",
                                               "Životní události",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "Pozice dítěte"};
    EXPECT_EQ(Texts(personal.rows.at(0)), captions);
    const std::vector<std::string> subCaptions = {"",        "",         "",
                                                  "",        "",         "Rok narození",
                                                  "Výška",   "Hmotnost", "Rok narození",
                                                  "Výška",   "Hmotnost", "Datum",
                                                  "Událost", "Datum",    "Událost",
                                                  "Datum",   "Událost",  "Datum",
                                                  "Událost", "Datum",    "Událost",
                                                  ""};
    EXPECT_EQ(Texts(personal.rows.at(1)), subCaptions);
    const std::string dot = QString(DecimalSeparator()).toStdString();
    // Missing values keep their cells: the mother's height, the first life event. 72.5 kg -> 72, 73.5 -> 74.
    const std::vector<std::string> boy = {"=HYPERLINK(\"x\") Jan",
                                          "1",
                                          "1.2.2015",
                                          " 50" + dot + "5",
                                          " 3" + dot + "250",
                                          "1980",
                                          "180",
                                          "72",
                                          "1982",
                                          "",
                                          "74",
                                          "",
                                          "",
                                          "3.4.2016",
                                          "+420 123",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "0"};
    EXPECT_EQ(Texts(personal.rows.at(2)), boy);
    EXPECT_EQ(Texts(personal.rows.at(3)), (std::vector<std::string>{"Nováková Eva",
                                                                    "2",
                                                                    "5.6.2012",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "1"}));
    EXPECT_EQ(personal.At(3, 1).kind, CellKind::Text);
    EXPECT_EQ(personal.At(3, 3).kind, CellKind::Date);
    EXPECT_EQ(personal.At(3, 5).decimals, 3);
    EXPECT_EQ(personal.At(3, 15).kind, CellKind::Text);

    const StoredSheet& growth = sink.sheets[1];
    EXPECT_EQ(growth.name, QString::fromUtf8(kGrowthSheetName));
    EXPECT_EQ(growth.columns, 28);  // the 26 classic columns, the date and the child's position
    EXPECT_EQ(Texts(growth.rows.at(0)), (std::vector<std::string>{"Příjmení a jméno",
                                                                  "Věk",
                                                                  "Tělesná výška",
                                                                  "",
                                                                  "",
                                                                  "Hmotnost",
                                                                  "",
                                                                  "",
                                                                  "BMI",
                                                                  "",
                                                                  "",
                                                                  "Hm/TV",
                                                                  "",
                                                                  "Obvod hlavy",
                                                                  "",
                                                                  "",
                                                                  "Obvod paže",
                                                                  "",
                                                                  "",
                                                                  "Obvod břicha",
                                                                  "",
                                                                  "",
                                                                  "Obvod boků",
                                                                  "",
                                                                  "",
                                                                  "",
                                                                  "Datum měření",
                                                                  "Pozice dítěte"}));
    std::vector<std::string> kinds = {"", ""};
    for (int q = 0; q < 8; ++q) {
        if (q != 3) kinds.push_back("Hodnota");
        kinds.insert(kinds.end(), {"Percentil", "Z skóre"});
    }
    kinds.insert(kinds.end(), {"", "", ""});
    EXPECT_EQ(Texts(growth.rows.at(1)), kinds);
    // Only the boy has measurements, in date order; the girl has no row here.
    ASSERT_EQ(growth.rows.size(), 5u);
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(growth.Text(r, 1), "=HYPERLINK(\"x\") Jan");
    const double birth = Day(1, 2, 2015);
    const double dates[] = {Day(1, 2, 2016), Day(1, 8, 2018), Day(1, 2, 2020)};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(growth.Text(r + 3, 2), FormatNumber("%6.3f", AgeInYears(birth, dates[r])).toStdString());
        // The measurement date as a date cell, and the key that finds the child on the first sheet.
        EXPECT_EQ(growth.At(r + 3, 27).kind, CellKind::Date);
        EXPECT_EQ(growth.At(r + 3, 27).date, dates[r]);
        EXPECT_EQ(growth.Text(r + 3, 27), DateToText(dates[r]).toStdString());
        EXPECT_EQ(growth.Text(r + 3, 28), "0");
        EXPECT_EQ(growth.At(r + 3, 28).kind, CellKind::Number);
    }
    // The last measurement in full, value by value with the norms library.
    const double age = AgeInYears(birth, dates[2]);
    auto expect = [&](int column, const char* pattern, double value, int graph, double x) {
        if (pattern) {
            EXPECT_EQ(growth.Text(5, column), FormatNumber(pattern, value).toStdString()) << column;
        }
        const int offset = pattern ? 1 : 0;
        EXPECT_EQ(growth.Text(5, column + offset),
                  FormatInteger("%3d", Percentile(*norms, 0, graph, value, x)).toStdString());
        EXPECT_EQ(growth.Text(5, column + offset + 1),
                  FormatNumber("%5.2f", ZScore(*norms, 0, graph, value, x)).toStdString());
    };
    expect(3, "%5.1f", 110.5f, HeightForAge, age);
    expect(6, "%5.1f", 18.2f, WeightForAge, age);
    expect(9, "%4.1f", BodyMassIndex(110.5f, 18.2f), BmiForAge, age);
    expect(12, nullptr, 18.2f, WeightForHeight, 110.5f);
    expect(14, "%4.1f", 51, HeadForAge, age);
    expect(17, "%4.1f", 17, ArmForAge, age);
    expect(20, "%5.1f", 52, AbdomenForAge, age);
    expect(23, "%5.1f", 58, HipForAge, age);
    // Weight only: every other quantity's cells stay empty.
    for (int c = 3; c <= 26; ++c) EXPECT_EQ(growth.Text(4, c).empty(), c < 6 || c > 8) << c;
}

TEST_F(DatabaseExportTest, ChoicesShapeTheSheets)
{
    auto options = [](auto change) {
        ExportOptions o;
        change(o);
        return o;
    };
    const struct {
        const char* what;
        ExportOptions options;
        std::vector<const char*> sheets;
        std::vector<std::string> growthCaptions;  // row 1 of the growth sheet, when there is one
    } cases[] = {
        {"nothing personal, no quantity",
         options([](ExportOptions& o) {
             o.personal.fill(false);
             o.quantities.fill(false);
         }),
         {},
         {}},
        {"nothing personal, no value kind",
         options([](ExportOptions& o) {
             o.personal.fill(false);
             o.value = o.percentile = o.zScore = false;
         }),
         {},
         {}},
        {"girls' growth only, and they have no measurements",
         options([](ExportOptions& o) {
             o.personal.fill(false);
             o.sexChoice = ExportOptions::Girls;
         }),
         {},
         {}},
        {"personal only",
         options([](ExportOptions& o) { o.quantities.fill(false); }),
         {kPersonalSheetName},
         {}},
        {"growth only", options([](ExportOptions& o) { o.personal.fill(false); }), {kGrowthSheetName}, {}},
        {"weight for height last, values only",
         options([](ExportOptions& o) {
             o.quantities = {true, true, true, true, false, false, false, false};
             o.percentile = o.zScore = false;
         }),
         {kPersonalSheetName, kGrowthSheetName},
         {"Příjmení a jméno", "Věk", "Tělesná výška", "Hmotnost", "BMI", "Hm/TV", "Datum měření",
          "Pozice dítěte"}},
        {"weight for height overwritten, values only",
         options([](ExportOptions& o) {
             o.quantities = {false, false, true, true, true, false, false, false};
             o.percentile = o.zScore = false;
         }),
         {kPersonalSheetName, kGrowthSheetName},
         {"Příjmení a jméno", "Věk", "BMI", "Obvod hlavy", "", "Datum měření", "Pozice dítěte"}},
    };
    for (const auto& c : cases) {
        const DatabaseExport plan(dir.path(), db->PersonList(), c.options);
        EXPECT_EQ(plan.Empty(), c.sheets.empty()) << c.what;
        RecordingSink sink;
        plan.Write(sink, *norms);
        ASSERT_EQ(sink.sheets.size(), c.sheets.size()) << c.what;
        for (std::size_t i = 0; i < c.sheets.size(); ++i)
            EXPECT_EQ(sink.sheets[i].name, QString::fromUtf8(c.sheets[i]));
        if (!c.growthCaptions.empty()) {
            EXPECT_EQ(Texts(sink.sheets.back().rows.at(0)), c.growthCaptions) << c.what;
        }
    }
}

TEST_F(DatabaseExportTest, WorkbookHoldsTextsAsTextsAndNumbersAsNumbers)
{
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    ExportToFile(DatabaseExport(dir.path(), db->PersonList(), ExportOptions{}), path, *norms);
    const QByteArray workbook = test::ZipEntry(path, QStringLiteral("xl/workbook.xml"));
    if (workbook.isEmpty()) GTEST_SKIP() << "unzip is not installed: the workbook cannot be read back";
    EXPECT_TRUE(workbook.contains("name=\"Personální data\"")) << workbook.constData();
    EXPECT_TRUE(workbook.contains("name=\"Antropometrická data\""));
    const QByteArray styles = test::ZipEntry(path, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("formatCode=\"d.m.yyyy\""));

    const auto cells = test::SheetCells(test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(cells.at(QStringLiteral("A1")), QStringLiteral("s:Příjmení a jméno"));
    EXPECT_EQ(cells.at(QStringLiteral("A3")), QStringLiteral("s:=HYPERLINK(\"x\") Jan"));
    EXPECT_EQ(cells.at(QStringLiteral("B3")), QStringLiteral("n:1"));
    EXPECT_TRUE(cells.at(QStringLiteral("C3")).startsWith(QStringLiteral("n:42036@")))
        << cells.at(QStringLiteral("C3")).toStdString();
    EXPECT_TRUE(cells.at(QStringLiteral("D3")).startsWith(QStringLiteral("n:50.5@")));
    EXPECT_EQ(cells.at(QStringLiteral("H3")), QStringLiteral("n:72"));
    EXPECT_EQ(cells.count(QStringLiteral("J3")), 0u);  // the mother's height: empty
    EXPECT_EQ(cells.at(QStringLiteral("O3")), QStringLiteral("s:+420 123"));
    EXPECT_EQ(cells.at(QStringLiteral("V1")), QStringLiteral("s:Pozice dítěte"));
    EXPECT_EQ(cells.at(QStringLiteral("V3")), QStringLiteral("n:0"));
    const auto growth = test::SheetCells(test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_EQ(growth.at(QStringLiteral("AA1")), QStringLiteral("s:Datum měření"));
    EXPECT_TRUE(growth.at(QStringLiteral("AA5")).startsWith(QStringLiteral("n:43862@")))  // 1.2.2020
        << growth.at(QStringLiteral("AA5")).toStdString();

    // Column widths fitted to the texts, before the rows as the format wants them: the name
    // (19 characters) and "Porodní hmotnost" get room, a one-digit column keeps the default.
    const QByteArray sheet = test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const qsizetype cols = sheet.indexOf("<cols>");
    ASSERT_GE(cols, 0);
    EXPECT_LT(cols, sheet.indexOf("<sheetData>"));
    EXPECT_TRUE(sheet.contains(R"(<col min="1" max="1" width="21.00" customWidth="1"/>)"))
        << sheet.left(900).constData();
    EXPECT_TRUE(sheet.contains(R"(<col min="2" max="2" width="9.00" customWidth="1"/>)"));  // "Pohlaví"
    EXPECT_TRUE(sheet.contains(R"(<col min="5" max="5" width="18.00" customWidth="1"/>)"));

    QString csv, why;
    if (!test::LibreOfficeCsv(path, csv, why)) GTEST_SKIP() << why.toStdString();
    const QStringList rows = csv.split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(
        "\"=HYPERLINK(\"\"x\"\") Jan\";1;1.2.2015;50.5;3.250;1980;180;72;1982;;74;;;3.4.2016;\"+420 123\"")))
        << rows[2].toStdString();

    // LibreOffice takes the widths: the names' column about 21 characters wide, the sex column
    // at the default width.
    std::vector<double> widths;
    if (!test::LibreOfficeColumnWidths(path, widths, why)) GTEST_SKIP() << why.toStdString();
    ASSERT_GE(widths.size(), 5u);
    EXPECT_GT(widths[0], 3.5);
    EXPECT_LT(widths[1], 2.5);
    EXPECT_GT(widths[0], 2 * widths[1]);
}

TEST(EvaluationWorkbook, LibreOfficeShowsTheTable)
{
    const auto norms = test::StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    ASSERT_TRUE(test::WriteFile(in,
                                "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot\r\n"
                                "007;=HYPERLINK(\"x\");1;1.2.2015;3.4.2020;110,5;18.2\r\n"
                                "+420 123;@SUM(A1);2;1.1.2019;1.1.2020;;10.1\r\n"));
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(EvaluateToFile(in, out, *norms));
    const auto cells = test::SheetCells(test::ZipEntry(out, QStringLiteral("xl/worksheets/sheet1.xml")));
    if (cells.empty()) GTEST_SKIP() << "unzip is not installed: the workbook cannot be read back";
    EXPECT_EQ(cells.at(QStringLiteral("A2")), QStringLiteral("s:007"));
    EXPECT_EQ(cells.at(QStringLiteral("B2")), QStringLiteral("s:=HYPERLINK(\"x\")"));
    EXPECT_EQ(cells.at(QStringLiteral("A3")), QStringLiteral("s:+420 123"));
    EXPECT_EQ(cells.at(QStringLiteral("C3")), QStringLiteral("n:2"));
    EXPECT_TRUE(cells.at(QStringLiteral("H3")).startsWith(QStringLiteral("n:-99@")));

    QString csv, why;
    if (!test::LibreOfficeCsv(out, csv, why)) GTEST_SKIP() << why.toStdString();
    const QStringList rows = csv.split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(
        rows[0].startsWith(QStringLiteral("\"Ident\";\"Jmeno\";\"Sex\";\"Datnar\";\"Datmer\";\"VekR\"")));
    EXPECT_TRUE(rows[1].startsWith(
        QStringLiteral("\"007\";\"=HYPERLINK(\"\"x\"\")\";1;1.2.2015;3.4.2020;5.17;62.03;110.50;")))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(
        "\"+420 123\";\"@SUM(A1)\";2;1.1.2019;1.1.2020;1.00;11.99;-99.00;-99.00;-99.00;10.10;")))
        << rows[2].toStdString();
    EXPECT_EQ(rows[1].count(QLatin1Char(';')), 17);  // 18 columns
}

}  // namespace
}  // namespace tavlin
