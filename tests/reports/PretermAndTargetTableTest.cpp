// The summary document of a preterm child (values at corrected age, the gestation line) and the
// target height line after the parents.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "RecordingPrintJobs.h"
#include "ReportTestData.h"
#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "reports/ChartPrint.h"
#include "reports/DataTable.h"

namespace tavlin {
namespace {
using test::L;


// '~' stands for the decimal separator of the running locale.
QString Table(const PersonRecord& child, const std::vector<MeasurementEntry>& m, const NormTables& norms,
              bool correctAge = true)
{
    return FromWin1250(BuildDataTable(child, m, norms, correctAge));
}

TEST(PretermDataTable, GestationLineAndValuesAtCorrectedAge)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);
    m.insert(m.begin(), test::At(183, 0, 6.0));
    const QString unknown = Table(child, m, norms);
    const QString personal = L("Pohlaví: dívka\\par ");

    // Born at 30 weeks, 183 days old: 113 days corrected. Weight M = 3 + 2 x, S = 0.1, L = 1:
    // z = 10 (6 / (3 + 2 * 113 / 365.25) - 1) = 6.58 instead of 4.99 at the real age.
    child.GestationWeeks = 30;
    const QString preterm = Table(child, m, norms);
    EXPECT_TRUE(preterm.contains(personal + L("Gestační týden: 30, věk korigován do 2 let\\par \\par ")));
    EXPECT_TRUE(unknown.contains(L("  0~50")) && unknown.contains(L(" 4~99")));
    EXPECT_TRUE(preterm.contains(L("  0~31")) && preterm.contains(L(" 6~58")));
    EXPECT_FALSE(preterm.contains(L(" 4~99")));
    // The rows at four and eight years are past the correction and stay as they were.
    const qsizetype rows = unknown.indexOf(L("  4~00"));
    EXPECT_EQ(preterm.mid(preterm.indexOf(L("  4~00"))), unknown.mid(rows));

    // Without the correction, or born at term, only the weeks are added.
    const struct {
        int weeks;
        bool correct;
        const char* line;
    } cases[] = {
        {30, false, "Gestační týden: 30"},
        {38, true, "Gestační týden: 38"},
        {34, true, "Gestační týden: 34, věk korigován do 1 roku"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeks);
        child.GestationWeeks = std::uint8_t(c.weeks);
        const QString line = L(c.line) + L("\\par ");
        QString table = Table(child, m, norms, c.correct);
        EXPECT_TRUE(table.contains(personal + line));
        if (c.weeks == 34) continue;  // its first row is corrected too
        EXPECT_EQ(table.remove(table.indexOf(line), line.size()), unknown);
    }
}

TEST(TargetHeightTableLine, AfterTheParentsOnlyWithBothHeights)
{
    NormTables norms;
    const QString stage = qEnvironmentVariable("TAVLIN_STAGE_DIR");
    if (stage.isEmpty() || !QFile::exists(QDir(stage).filePath(QStringLiteral("normy.bin"))))
        GTEST_SKIP() << "no staged normy.bin";
    ASSERT_TRUE(LoadNorms(norms, stage));
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::FullChild(child, m);
    child.Parents[0].Height = 178;
    child.Parents[1].Height = 165;
    // Worked out by hand for a boy from the 18-year rows of the height references.
    const QString line = L("Cílová výška: 177~6 cm (165~6 – 189~6), SDS 0~20\\par ");
    const QString table = Table(child, m, norms);
    EXPECT_EQ(TargetHeightLine(child, norms), line.chopped(5));
    const qsizetype at = table.indexOf(line);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(table.left(at).endsWith(L(" [kg]\\par ")) ||
                table.left(at).endsWith(L("\\nosupersub ]\\par ")))
        << table.left(at).right(60).toStdString();
    EXPECT_TRUE(table.mid(at + line.size()).startsWith(L("\\par \\b\\i Důležité")));

    for (const int parent : {0, 1}) {
        PersonRecord one = child;
        one.Parents[parent].Height = 0;
        EXPECT_FALSE(Table(one, m, norms).contains(L("Cílová")));
    }
}

TEST(PretermPrintedChart, TableRowsAtCorrectedAge)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);
    child.GestationWeeks = 30;
    m = {test::At(183, 0, 6.0)};
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct);
        RecordingPrintJobs jobs{{0, 0, 1000, 600}};
        ChartInput input;
        input.norms = &norms;
        input.child = &child;
        input.measurements = &m;
        input.correctAge = correct;
        PrintChart(jobs, input, ChartMode::Print, WeightTo2, kPrintWidthFactor, kChildHeightFactor, child.Sex,
                   test::Birth() + 400);
        const QStringList texts = jobs.Texts(0);
        // In months: 12 * 113 / 365.25 = 3.7 corrected, 6.0 real; the Z-scores as in the document.
        EXPECT_EQ(texts.contains(L(" 3~7")), correct);
        EXPECT_EQ(texts.contains(L(" 6~58")), correct);
        EXPECT_EQ(texts.contains(L(" 6~0")), !correct);
        EXPECT_EQ(texts.contains(L(" 4~99")), !correct);
        // The page says that its ages are corrected, right under the child's header.
        const qsizetype header = texts.indexOf(L(" *") + DateToText(child.BirthDate));
        ASSERT_GE(header, 0);
        EXPECT_EQ(texts.value(header + 1) == L("Věk korigován: gestační týden 30, do 2 let"), correct);
        EXPECT_EQ(texts.filter(L("Věk korigován")).size(), correct ? 1 : 0);
    }

    // Born at 34 weeks the correction lasts a year; a weight-for-height chart has no ages.
    child.GestationWeeks = 34;
    EXPECT_EQ(CorrectedAgeNote(child, true), L("Věk korigován: gestační týden 34, do 1 roku"));
    child.GestationWeeks = 37;
    EXPECT_EQ(CorrectedAgeNote(child, true), QString());
    child.GestationWeeks = 30;
    m = {test::At(183, 65, 6.0)};
    RecordingPrintJobs jobs{{0, 0, 1000, 600}};
    ChartInput input;
    input.norms = &norms;
    input.child = &child;
    input.measurements = &m;
    PrintChart(jobs, input, ChartMode::Print, WeightForHeightTo100, kPrintWidthFactor, kChildHeightFactor,
               child.Sex, test::Birth() + 400);
    EXPECT_TRUE(jobs.Texts(0).filter(L("Věk korigován")).isEmpty());
}

}  // namespace
}  // namespace tavlin
