// Flags of implausible Z-scores after the evaluation table's own columns.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/Win1250.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;

class ImplausibleFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }
    StoredSheet Evaluate(const QStringList& lines, bool flags)
    {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        EXPECT_TRUE(
            test::WriteFile(path, ToWin1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
        RecordingSink sink;
        EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink, {}, flags);
        EXPECT_EQ(sink.sheets.size(), 1u);
        return sink.sheets.at(0);
    }
    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
};

using test::kHeader;

TEST_F(ImplausibleFlags, OneFlagPerZScoreColumnEmptyWhereNoneWasComputed)
{
    const QStringList narrow = {
        kHeader,
        QStringLiteral("A1;Těžký;1;1.1.2010;1.1.2020;140;300"),  // weight far above: z > 5
        QStringLiteral("A2;Malý;1;1.1.2010;1.1.2020;20"),        // height far below: z < -6
        QStringLiteral("A3;Běžný;2;1.1.2010;1.1.2020;140;32"),
    };
    const StoredSheet plain = Evaluate(narrow, false);
    const StoredSheet flagged = Evaluate(narrow, true);
    ASSERT_EQ(flagged.columns, plain.columns + 4);
    const std::vector<std::string> names = {"VyskaF", "HmotF", "BMIF", "HmvyskF"};
    const std::vector<std::vector<std::string>> flags = {
        {"0", "1", "1", "2"}, {"1", "", "", ""}, {"0", "0", "0", "2"}};  // 140 cm: beyond weight for height
    for (int c = 0; c < 4; ++c) EXPECT_EQ(flagged.Text(1, plain.columns + 1 + c), names[c]);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // The table's own columns stay as they were without the option.
        for (int c = 1; c <= plain.columns; ++c) EXPECT_EQ(flagged.Text(r + 2, c), plain.Text(r + 2, c));
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(flagged.Text(r + 2, plain.columns + 1 + c), flags[r][c]) << names[c];
            if (!flags[r][c].empty()) {
                EXPECT_EQ(flagged.At(r + 2, plain.columns + 1 + c).kind, CellKind::Number);
            }
        }
    }

    // All eleven fields: eight Z-score columns, eight flags.
    const StoredSheet wide =
        Evaluate({kHeader, QStringLiteral("A4;Svobodová Eva;2;5.6.2012;7.8.2020;130;25;52;18;55;65"),
                  QStringLiteral("A5;Obvody;2;5.6.2012;7.8.2020;;;90;60;20;20")},
                 true);
    ASSERT_EQ(wide.columns, 38);
    EXPECT_EQ(wide.Text(1, 35), "OHLF");
    EXPECT_EQ(wide.Text(1, 38), "OBKF");
    for (int c = 31; c <= 38; ++c) EXPECT_EQ(wide.Text(2, c), c == 34 ? "2" : "0") << c;  // 130 cm
    const std::vector<std::string> circumferences = {"", "", "", "", "1", "1", "1", "1"};
    for (int c = 31; c <= 38; ++c) EXPECT_EQ(wide.Text(3, c), circumferences[c - 31]) << c;
}

TEST_F(ImplausibleFlags, OutsideTheReferenceNoZScoreAndAFlagSayingSo)
{
    const StoredSheet sheet = Evaluate(
        {kHeader,
         QStringLiteral(
             "B1;Novorozenec;1;1.1.2020;1.2.2020;44;2,5;35;10"),          // under 45 cm, arm before 91 days
         QStringLiteral("B2;Batole;2;1.1.2020;1.3.2022;121;22;48;16"),    // height table ends at 120 cm
         QStringLiteral("B3;Dospělá;2;1.1.2000;1.3.2020;165;60;55;27")},  // beyond 18 years
        true);
    const std::string outside = std::to_string(kFlagOutsideReference);
    // Z columns 10 13 16 18 21 24; flags after the 24 columns.
    const std::vector<std::vector<std::string>> z = {{"", "", "", "-99", "", "-99"},
                                                     {"", "", "", "-99", "", ""},
                                                     {"-99", "-99", "-99", "-99", "-99", "-99"}};
    const int zColumns[] = {10, 13, 16, 18, 21, 24};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << zColumns[k]);
            if (z[r][k].empty()) {
                EXPECT_NE(sheet.Text(r + 2, zColumns[k]), "-99");
                EXPECT_NE(sheet.Text(r + 2, 25 + k), outside);
            } else {
                EXPECT_EQ(sheet.Text(r + 2, zColumns[k]), "-99");
                EXPECT_EQ(sheet.Text(r + 2, zColumns[k] - 1), "-99");  // nor a percentile
                EXPECT_EQ(sheet.Text(r + 2, 25 + k), outside);
            }
        }
}

}  // namespace
}  // namespace tavlin
