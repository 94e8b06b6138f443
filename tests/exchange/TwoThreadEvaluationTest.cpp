// The evaluation on two threads: the same rows in the file's order and the same summary as on one,
// the first error of the file whatever thread meets it, and a cancellation that stops both.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"
#include "exchange/SurveySummary.h"

namespace tavlin {
namespace {

using test::RecordingSink;

class TwoThreadEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }
    // Enough lines for several chunks on each thread; `bad` lines (from 1) hold an unreadable weight.
    QString Write(int lines, std::initializer_list<int> bad = {})
    {
        QByteArray bytes = "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK;vaha;klastr\n";
        for (int i = 1; i <= lines; ++i) {
            const bool broken = std::find(bad.begin(), bad.end(), i) != bad.end();
            bytes += QByteArray::number(i) + ";D;" + QByteArray::number(1 + i % 2) + ";1.1.2019;" +
                     QByteArray::number(1 + i % 28) + ".6.2022;" + QByteArray::number(80 + i % 300 / 10.0) +
                     ";" + (broken ? "x" : QByteArray::number(9 + i % 70 / 10.0)) + ";;;;;" +
                     QByteArray::number(1 + i % 3) + ";k" + QByteArray::number(i % 17) + "\n";
        }
        const QString path = dir.filePath(QStringLiteral("in%1.csv").arg(++written));
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }
    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
    int written = 0;
};

TEST_F(TwoThreadEvaluation, SameRowsAndSummaryAsOneThread)
{
    const QString path = Write(20000);
    const ExternalFileCheck check = CheckExternalFile(path);
    RecordingSink one;
    RecordingSink two;
    SurveySummary summaryOne(check.design);
    SurveySummary summaryTwo(check.design);
    EvaluateExternalFile(path, check, *norms, one, {}, true, &summaryOne, 1);
    EvaluateExternalFile(path, check, *norms, two, {}, true, &summaryTwo, 2);
    ASSERT_EQ(two.sheets.size(), 1u);
    ASSERT_EQ(two.sheets[0].rows.size(), 20001u);
    for (std::size_t r = 0; r < one.sheets[0].rows.size(); ++r)
        for (std::size_t c = 0; c < one.sheets[0].rows[r].size(); ++c)
            ASSERT_EQ(two.sheets[0].rows[r][c].text, one.sheets[0].rows[r][c].text) << r << ", " << c;
    const std::vector<SurveyRow> a = summaryOne.Rows();
    const std::vector<SurveyRow> b = summaryTwo.Rows();
    ASSERT_EQ(a.size(), b.size());
    // Children added in the file's order: the sums are the same to the last bit.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    for (std::size_t r = 0; r < a.size(); ++r) {
        EXPECT_EQ(a[r].n, b[r].n) << r;
        EXPECT_TRUE(same(a[r].estimate, b[r].estimate) && same(a[r].se, b[r].se) &&
                    same(a[r].upper, b[r].upper))
            << r;
    }
    EXPECT_GT(a[0].n, 0);
}

TEST_F(TwoThreadEvaluation, FirstErrorOfTheFileWins)
{
    // Bad lines in a later chunk than the first bad one, and in the same one after it.
    for (const auto& bad :
         {std::vector<int>{9000, 3000}, std::vector<int>{3000, 3001}, std::vector<int>{20000}}) {
        const QString path = Write(20000, {bad[0], bad.size() > 1 ? bad[1] : bad[0]});
        const int first = *std::min_element(bad.begin(), bad.end());
        RecordingSink sink;
        try {
            EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink, {}, false, nullptr, 2);
            ADD_FAILURE() << first;
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("na řádce %1 v poli 7").arg(first + 1)))
                << error.message().toStdString();
        }
    }
}

TEST_F(TwoThreadEvaluation, CancelledOnTheCallingThread)
{
    const QString path = Write(20000);
    const std::thread::id caller = std::this_thread::get_id();
    int reports = 0;
    RecordingSink sink;
    EXPECT_THROW(EvaluateExternalFile(
                     path, CheckExternalFile(path), *norms, sink,
                     [&](qint64, qint64) {
                         EXPECT_TRUE(std::this_thread::get_id() == caller);
                         return ++reports < 2;
                     },
                     false, nullptr, 2),
                 EvaluationCancelled);
    EXPECT_EQ(reports, 2);
}

}  // namespace
}  // namespace tavlin
