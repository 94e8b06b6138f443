// The increment columns of the batch evaluation: children told apart by identifier, sex and birth
// date, their lines in any order and interleaved with other children's.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <set>

#include "base/Win1250.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"
#include "exchange/VelocityColumns.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;

class VelocityBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
        ASSERT_TRUE(norms->velocity.Loaded) << kVelocityNormFileName << " is not staged beside normy.bin";
    }
    // `surveyed`: the children surveyed with the check, as the program does, or by the evaluation.
    StoredSheet Evaluate(const QStringList& lines, bool flags, bool velocity, bool surveyed = true,
                         int threads = 1)
    {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        EXPECT_TRUE(
            test::WriteFile(path, ToWin1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
        RecordingSink sink;
        EvaluateExternalFile(path, CheckExternalFile(path, {}, velocity && surveyed, threads), *norms, sink,
                             {}, flags, nullptr, threads, velocity);
        EXPECT_EQ(sink.sheets.size(), 1u);
        return sink.sheets.at(0);
    }
    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
};

// A cell as the '.' locale writes it.
std::string Plain(const StoredSheet& sheet, int row, int column)
{
    std::string t = sheet.Text(row, column);
    t.erase(0, t.find_first_not_of(' '));
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

TEST_F(VelocityBatch, UnsortedInterleavedChildrenGetTheirIncrementsSinceThePreviousDate)
{
    const QStringList lines = {
        QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL"),
        QStringLiteral("B1;Chlapec;1;1.1.2020;2.3.2020;58;5,2;38,2"),    // 2 months, before his birth line
        QStringLiteral("G1;Dívka;2;1.1.2020;1.1.2020;49;3,2;34"),        // at birth
        QStringLiteral("B1;Chlapec;1;1.1.2020;1.1.2020;50;3,3;34,5"),    // at birth
        QStringLiteral("B1;Jiný;1;5.1.2020;1.4.2020;60;5,9;39"),         // another birth date: another child
        QStringLiteral("G1;Dívka;2;1.1.2020;31.1.2020;;4,1;"),           // 30 days: weight only
        QStringLiteral("B1;Chlapec;1;1.1.2020;1.4.2020;61;6,1;40,5"),    // 3 months
        QStringLiteral(";Bez identifikátoru;1;1.1.2020;1.4.2020;61;6"),  // no identifier: alone
        QStringLiteral("B1;Chlapec;1;1.1.2020;16.5.2020;;6,9;"),         // 45 days later: no interval
    };
    const StoredSheet plain = Evaluate(lines, true, false);
    const StoredSheet sheet = Evaluate(lines, true, true);
    ASSERT_EQ(sheet.columns, plain.columns + kVelocityColumnCount);
    const int first = plain.columns + 1;
    for (int c = 0; c < kVelocityColumnCount; ++c)
        EXPECT_EQ(sheet.Text(1, first + c), kVelocityColumnNames[static_cast<std::size_t>(c)]);
    EXPECT_EQ(sheet.Text(1, first), "PrirHm");
    EXPECT_EQ(sheet.Text(1, first + 14), "PrirOhZ");

    using Five = std::array<const char*, 5>;
    const Five none = {"", "", "", "-99", "-99"};
    const struct {
        int row;
        Five weight, length, head;
    } expected[] = {
        {2,
         {"1900", "61", "2m", "26", "-0.65"},
         {"8.0", "61", "2m", "34", "-0.42"},
         {"3.7", "61", "2m", "9", "-1.32"}},
        {3, none, none, none},
        {4, none, none, none},
        {5, none, none, none},
        {6, {"900", "30", "1m", "44", "-0.14"}, none, none},  // the girls' "0-4 wks", scaled to 28 days
        {7,
         {"900", "30", "1m", "64", "0.35"},
         {"3.0", "30", "", "-99", "-99"},
         {"2.3", "30", "", "-99", "-99"}},
        {8, none, none, none},
        {9, {"800", "45", "", "-99", "-99"}, none, none},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        // Everything before the increments is as without them.
        for (int c = 1; c < first; ++c) EXPECT_EQ(sheet.Text(e.row, c), plain.Text(e.row, c));
        const Five* measures[] = {&e.weight, &e.length, &e.head};
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(Plain(sheet, e.row, first + 5 * q + k), (*measures[q])[static_cast<std::size_t>(k)])
                    << kVelocityColumnNames[static_cast<std::size_t>(5 * q + k)];
    }
    EXPECT_EQ(sheet.At(2, first).kind, CellKind::Number);
    EXPECT_EQ(sheet.At(2, first + 2).kind, CellKind::Text);
}

TEST_F(VelocityBatch, ChildrenInFileOrderAndOutOfItGiveTheSameIncrements)
{
    // The same two children, once each child's lines in date order and interleaved, once reversed.
    QStringList ordered = {QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL")};
    for (int month = 0; month <= 12; ++month)
        for (int child = 0; child < 2; ++child)
            ordered.append(
                QStringLiteral("C%1;Dítě;%2;1.1.2021;%3;%4;%5;%6")
                    .arg(child)
                    .arg(child + 1)
                    .arg(QDate(2021, 1, 1).addDays(month * 30 + child).toString(QStringLiteral("d.M.yyyy")))
                    .arg(50 + 2.1 * month + child, 0, 'f', 1)
                    .arg(3.3 + 0.62 * month - 0.1 * child, 0, 'f', 2)
                    .arg(34 + 1.1 * month, 0, 'f', 1));
    QStringList reversed = {ordered.front()};
    for (qsizetype i = ordered.size() - 1; i >= 1; --i) reversed.append(ordered[i]);
    const StoredSheet a = Evaluate(ordered, false, true);
    const StoredSheet b = Evaluate(reversed, false, true);
    const StoredSheet late = Evaluate(reversed, false, true, false);  // surveyed by the evaluation
    const int n = static_cast<int>(ordered.size()) - 1;
    int scored = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 1; c <= a.columns; ++c) {
            EXPECT_EQ(a.Text(2 + i, c), b.Text(2 + (n - 1 - i), c)) << i << " " << c;
            EXPECT_EQ(b.Text(2 + i, c), late.Text(2 + i, c)) << i << " " << c;
            scored += c > a.columns - kVelocityColumnCount && a.Text(2 + i, c) == "1m";
        }
    EXPECT_EQ(scored, 2 * 12);  // monthly weights of both children
}

// Two threads evaluate chunks of a couple of thousand lines each: children whose lines lie in many
// chunks, in date order and out of it, beside children of one line, get what one thread gives them.
TEST_F(VelocityBatch, TwoThreadsGiveTheIncrementsOfOne)
{
    QStringList lines = {QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL")};
    const auto visit = [&](const QString& id, int sex, int month, double jitter) {
        if (month == 0) jitter = 0;  // not before birth
        const QDate day = QDate(2020, 1, 1).addDays(qRound(month * 30.4375 + jitter));
        lines.append(QStringLiteral("%1;Dítě;%2;1.1.2020;%3;%4;%5;%6")
                         .arg(id)
                         .arg(sex)
                         .arg(day.toString(QStringLiteral("d.M.yyyy")))
                         .arg(50 + 2 * month + jitter / 4, 0, 'f', 1)
                         .arg(3.3 + 0.5 * month + jitter / 20, 0, 'f', 2)
                         .arg(34.5 + 0.9 * month, 0, 'f', 1));
    };
    for (int month = 0; month <= 12; ++month)
        for (int i = 0; i < 300; ++i) {
            visit(QStringLiteral("F%1").arg(i), 1 + i % 2, month, i % 7 - 3);                // in date order
            if (i % 3 == 0) visit(QStringLiteral("R%1").arg(i), 2, 12 - month, i % 5);       // reversed
            if (i % 4 == 0) visit(QStringLiteral("S%1.%2").arg(month).arg(i), 1, month, 0);  // one line
        }
    const StoredSheet one = Evaluate(lines, true, true, true, 1);
    const StoredSheet two = Evaluate(lines, true, true, true, 2);
    ASSERT_EQ(two.rows.size(), one.rows.size());
    ASSERT_GT(one.rows.size(), 3u * 2048);
    int scored = 0;
    for (std::size_t r = 0; r < one.rows.size(); ++r)
        for (std::size_t c = 0; c < one.rows[r].size(); ++c) {
            ASSERT_EQ(two.rows[r][c].text, one.rows[r][c].text) << r << ", " << c;
            scored += one.rows[r][c].text == "1m";
        }
    EXPECT_GT(scored, 3000);  // the monthly weights of most children in and out of order
}

// The table of children doubles in place, again and again, with children crowding into the last
// homes of the small tables: every child keeps its count of lines and its own last measurements.
TEST_F(VelocityBatch, ManyChildrenKeepTheirOwnLines)
{
    // First two hundred children with one home while the table has up to 4096 homes, the last one;
    // then many more.
    std::vector<VelocityColumns::Key> keys;
    for (std::uint64_t k = 0; k < 200; ++k) keys.push_back({k << 12 | 0xfff, ~k});
    for (std::uint64_t k = 1; k <= 20000; ++k) keys.push_back({k * 0x9e3779b97f4a7c15ULL | 1, k});
    const auto lines = [](std::size_t k) { return static_cast<int>(k % 3) + 1; };
    const auto visit = [](std::size_t k, int r) {
        return DatedMeasurement{44000.0 + 30 * r, 3.0 + static_cast<double>(k % 7) + 0.25 * r, 0, 0};
    };
    VelocityColumns children;
    for (int r = 0; r < 3; ++r)
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (r < lines(k)) children.Survey({keys[k], static_cast<std::int32_t>(visit(k, r).day)});
    children.EndSurvey();
    EXPECT_FALSE(children.NeedsLinesAhead());
    children.BeginEvaluation();
    std::set<std::int32_t> places;
    for (int r = 0; r < 3; ++r)
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (r >= lines(k)) continue;
            const std::int32_t child = children.Locate(keys[k]);
            ASSERT_EQ(child >= 0, lines(k) > 1) << k;
            if (r == 0 && child >= 0) {
                EXPECT_TRUE(places.insert(child).second) << k;
            }
            const Increment weight = children.Next(child, 1, 43990, visit(k, r), *norms)[VelocityWeight];
            ASSERT_EQ(weight.present, r > 0) << k;
            if (r > 0) {
                EXPECT_DOUBLE_EQ(weight.amount, 250) << k;
            }
        }
}

// A child out of date order whose lines the second reading did not find (the file changed
// between the readings) gets no increments; the evaluation then tells of the change.
TEST_F(VelocityBatch, ChildOutOfOrderWithoutLinesReadAheadHasNoIncrements)
{
    const VelocityColumns::Key key{0x1234567, 1};
    VelocityColumns children;
    children.Survey({key, 44060});
    children.Survey({key, 44000});
    children.EndSurvey();
    ASSERT_TRUE(children.NeedsLinesAhead());
    children.EndReadingAhead();
    children.BeginEvaluation();
    for (const double day : {44060.0, 44000.0}) {
        const std::int32_t child = children.Locate(key);
        ASSERT_GE(child, 0);
        const MeasurementIncrements increments = children.Next(child, 1, 43990, {day, 4.5, 55, 37}, *norms);
        for (const Increment& increment : increments) EXPECT_FALSE(increment.present);
    }
}

// A check that fails part way stops its survey's thread and throws as without one.
TEST_F(VelocityBatch, ACheckThatFailsStopsItsSurvey)
{
    QStringList lines = {QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL")};
    for (int i = 0; i < 10000; ++i)
        lines.append(QStringLiteral("C%1;Dítě;1;1.1.2020;1.2.2020;55;4,5;37").arg(i));
    lines.append(QStringLiteral("X;Dítě;1;1.1.2020;31.2.2020;55;4,5;37"));
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    ASSERT_TRUE(test::WriteFile(path, ToWin1250(lines.join(QStringLiteral("\r\n")))));
    for (const int threads : {1, 2})
        EXPECT_THROW(CheckExternalFile(path, {}, true, threads), ExternalCheckError) << threads;
}

}  // namespace
}  // namespace tavlin
