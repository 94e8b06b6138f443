// The survey's summary: a small design worked by hand (and checked with R's survey package), the
// design's columns in the header and on the lines, and the summary written by the evaluation.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"
#include "exchange/SurveySummary.h"

namespace tavlin {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

const SurveyRow& Find(const std::vector<SurveyRow>& rows, const std::string& group,
                      const std::string& indicator, const std::string& limit)
{
    for (const SurveyRow& r : rows)
        if (r.group == group && r.indicator == indicator && r.limit == limit) return r;
    ADD_FAILURE() << group << " / " << indicator << " / " << limit << " missing";
    static const SurveyRow none;
    return none;
}

SurveyChild Child(int ageDays, int sex, double weight, const char* stratum, const char* cluster,
                  double heightZ)
{
    SurveyChild c;
    c.ageDays = ageDays;
    c.sex = sex;
    c.weight = weight;
    c.stratum = stratum;
    c.cluster = cluster;
    c.z[SurveyHeightForAge] = heightZ;
    return c;
}

struct Expected {
    const char* group;
    const char* limit;
    long long n;
    double weighted, estimate, se, lower, upper;
};

void ExpectRows(const std::vector<SurveyRow>& rows, std::initializer_list<Expected> cases)
{
    for (const Expected& e : cases) {
        SCOPED_TRACE(std::string(e.group) + " " + e.limit);
        const SurveyRow& r = Find(rows, e.group, "výška/věk", e.limit);
        EXPECT_EQ(r.n, e.n);
        EXPECT_NEAR(r.weighted, e.weighted, 1e-9);
        const double got[4] = {r.estimate, r.se, r.lower, r.upper};
        const double want[4] = {e.estimate, e.se, e.lower, e.upper};
        for (int k = 0; k < 4; ++k) {
            if (std::isnan(want[k]))
                EXPECT_TRUE(std::isnan(got[k])) << k << ": " << got[k];
            else
                EXPECT_NEAR(got[k], want[k], 1e-6) << k;
        }
    }
}

// Stratum A with three clusters (a3 holds a girl only), stratum B with a lone cluster; weights
// that move the shares. The expected values are those of R's survey package with lonely PSUs
// adjusted and the whole design's degrees of freedom (4 clusters - 2 strata).
TEST(SurveySummary, SmallDesignWorkedByHand)
{
    SurveySummary summary({.weight = 11, .cluster = 12, .stratum = 13});
    summary.Add(Child(100, 0, 1, "A", "a1", -2.5));
    summary.Add(Child(100, 0, 1, "A", "a1", 0));
    summary.Add(Child(100, 0, 2, "A", "a2", -1.5));
    summary.Add(Child(100, 0, 1, "B", "b1", -3.5));
    summary.Add(Child(400, 1, 1, "A", "a3", -2.2));
    summary.Add(Child(2000, 1, 4, "A", "a4", -2.2));  // over 59 months: apart, no cluster
    SurveyChild unmeasured = Child(100, 0, 7, "A", "a1", kNone);
    summary.Add(unmeasured);

    EXPECT_EQ(summary.Clusters(), 4);
    EXPECT_EQ(summary.Strata(), 2);
    EXPECT_EQ(summary.Older(), 1);
    EXPECT_DOUBLE_EQ(summary.OlderWeight(), 4);
    const std::vector<SurveyRow> rows = summary.Rows();
    const double t2 = 4.30265272975;
    ExpectRows(rows, {
                         // Weighted 2 of 5 (unweighted it would be 2 of 4); the girl's cluster adds a zero.
                         {"chlapci", "< -2", 4, 5, 40, 21.9089023002, 1.295502703, 97.131570},
                         {"chlapci", "průměr", 4, 5, -1.8, 0.389871773792, -1.8 - t2 * 0.389871773792,
                          -1.8 + t2 * 0.389871773792},
                         // sqrt(6.8 / 5 * 4 / 3)
                         {"chlapci", "SD", 4, 5, std::sqrt(6.8 / 5 * 4 / 3), kNone, kNone, kNone},
                         {"vše", "< -2", 5, 6, 50, 23.5702260396, 1.701364, 98.298636},
                         // sqrt(1.5 * 0.004267 + 0.16^2): the lone cluster uncentred.
                         {"chlapci 0-5 m", "< -3", 4, 5, 20, 17.88854382, 0.2031785720, 96.84528832},
                         // A domain without children.
                         {"dívky 0-5 m", "< -2", 0, 0, kNone, kNone, kNone, kNone},
                         {"dívky 0-5 m", "průměr", 0, 0, kNone, kNone, kNone, kNone},
                         // One child: a share of 100 % has no spread; the SD needs two.
                         {"dívky 12-23 m", "< -2", 1, 1, 100, 0, 100, 100},
                         {"dívky 12-23 m", "SD", 1, 1, kNone, kNone, kNone, kNone},
                     });
    EXPECT_EQ(rows.back().group, "starší 59 m (nezapočteno)");
    EXPECT_EQ(rows.back().n, 1);
    // 21 groups of 4 indices x 8 rows and 2 combined shares, and the line of the older children.
    EXPECT_EQ(rows.size(), 21u * 34 + 1);
}

// Without a design every child is a cluster of its own in one stratum: the SE of a share is
// sqrt(p (1 - p) / (n - 1)), the limits use n - 1 degrees of freedom.
TEST(SurveySummary, SimpleSampleWithoutDesign)
{
    SurveySummary summary;
    for (const double z : {-2.5, 0.0, 1.0, 2.5}) summary.Add(Child(800, 1, 1, "", "", z));
    EXPECT_EQ(summary.DegreesOfFreedom(), 3);
    const double t3 = 3.18244630528;
    const double half = t3 * 0.25 / (0.25 * 0.75);
    const double below = 100 / (1 + std::exp(-(std::log(1.0 / 3) - half)));
    const double above = 100 / (1 + std::exp(-(std::log(1.0 / 3) + half)));
    ExpectRows(summary.Rows(), {{"dívky 24-35 m", "< -2", 4, 4, 25, 25, below, above},
                                {"dívky", "> +2", 4, 4, 25, 25, below, above},
                                {"chlapci", "> +2", 0, 0, kNone, kNone, kNone, kNone}});
}

// Parts of the children gathered apart (as each evaluating thread does) and merged in order give
// the summary of all of them: for each kind of design, with clusters met in several parts, a part
// reused after each merge, parts of uneven sizes and children over 59 months.
TEST(SurveySummary, PartsMergeIntoTheWhole)
{
    const char* const strata[] = {"v1", "v2", "v3"};
    const char* const clusters[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6"};
    const struct {
        const char* name;
        SurveyColumns design;
    } designs[] = {{"none", {}},
                   {"strata", {.weight = 11, .stratum = 13}},
                   {"clusters", {.weight = 11, .cluster = 12, .stratum = 13}}};
    for (const auto& d : designs) {
        SCOPED_TRACE(d.name);
        SurveySummary whole(d.design), merged(d.design), part(d.design);
        for (int i = 0; i < 400; ++i) {
            SurveyChild c = Child(i * 7 % 2000, i % 2, d.design.weight < 0 ? 1 : 1 + i % 3 * 0.5,
                                  d.design.stratum < 0 ? "" : strata[i % 3],
                                  d.design.cluster < 0 ? "" : clusters[i * i % 7], -3.5 + i % 71 / 10.0);
            c.z[SurveyWeightForHeight] = i % 5 == 0 ? kNone : 2.5 - i % 53 / 10.0;
            whole.Add(c);
            part.Add(c);
            if (i % 37 == 36 || i % 101 == 0) merged.Merge(part);
        }
        merged.Merge(part);
        EXPECT_EQ(merged.Clusters(), whole.Clusters());
        EXPECT_EQ(merged.Strata(), whole.Strata());
        EXPECT_EQ(merged.Older(), whole.Older());
        EXPECT_DOUBLE_EQ(merged.OlderWeight(), whole.OlderWeight());
        const std::vector<SurveyRow> a = whole.Rows(), b = merged.Rows();
        ASSERT_EQ(a.size(), b.size());
        const auto near = [](double x, double y) {
            return (std::isnan(x) && std::isnan(y)) || std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
        };
        for (std::size_t r = 0; r < a.size(); ++r) {
            SCOPED_TRACE(a[r].group + " " + a[r].indicator + " " + a[r].limit);
            EXPECT_EQ(b[r].n, a[r].n);
            EXPECT_TRUE(near(a[r].weighted, b[r].weighted) && near(a[r].estimate, b[r].estimate) &&
                        near(a[r].se, b[r].se) && near(a[r].lower, b[r].lower) &&
                        near(a[r].upper, b[r].upper))
                << b[r].estimate << " " << b[r].se << " against " << a[r].estimate << " " << a[r].se;
        }
        EXPECT_GT(a[0].n, 0);
    }
}

TEST(SurveySummary, StudentQuantiles)
{
    const struct {
        double df, t;
    } cases[] = {{1, 12.70620473617},
                 {2, 4.30265272975},
                 {8, 2.30600413520},
                 {30, 2.04227245630},
                 {1e6, 1.95996635681}};
    for (const auto& c : cases) EXPECT_NEAR(StudentQuantile(0.975, c.df), c.t, 1e-9) << c.df;
    EXPECT_NEAR(StudentQuantile(0.025, 8), -2.30600413520, 1e-9);
    EXPECT_TRUE(std::isnan(StudentQuantile(0.975, 0)));
}

TEST(SurveySummary, DesignColumnsNamedAfterTheEleventhField)
{
    const std::string eleven = "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK";
    const struct {
        std::string header;
        int weight, cluster, stratum;
    } cases[] = {
        {eleven, -1, -1, -1},
        {eleven + ";Váha;KLASTR; vrstva ", 11, 12, 13},
        {eleven + ";vrstva;x;vaha", 13, -1, 11},
        {eleven + ";V\xE1ha;Klastr", 11, 12, -1},                                    // Windows-1250
        {"vaha;klastr;vrstva;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK", -1, -1, -1},  // not before the 12th
    };
    for (const auto& c : cases) {
        const SurveyColumns found = FindSurveyColumns(c.header, 11);
        EXPECT_EQ(found.weight, c.weight) << c.header;
        EXPECT_EQ(found.cluster, c.cluster) << c.header;
        EXPECT_EQ(found.stratum, c.stratum) << c.header;
    }
}

class SurveyEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }
    QString Write(const QStringList& lines)
    {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        EXPECT_TRUE(
            test::WriteFile(path, ToWin1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
        return path;
    }
    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
};

const QString kDesignHeader =
    QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK;vaha;klastr;vrstva");

TEST_F(SurveyEvaluation, MissingOrBadDesignValueStopsWithTheLine)
{
    const struct {
        QString line;
        const char* message;
    } cases[] = {
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;0;k1;v1"),
         "Chybná váha (sloupec „vaha“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;x;k1;v1"),
         "Chybná váha (sloupec „vaha“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;1,5; ;v1"),
         "Chybí klastr (sloupec „klastr“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;1,5;k1"),
         "Chybí vrstva (sloupec „vrstva“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10"), "Chybí váha (sloupec „vaha“) na řádce 3"},
        // The line ends at or right after its eleventh field.
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;"), "Chybná váha (sloupec „vaha“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;"), "Chybí váha (sloupec „vaha“) na řádce 3"},
        {QStringLiteral("2;B;1;1.1.2020;1.6.2021;80;10;;;;;1,5;k1;"),
         "Chybí vrstva (sloupec „vrstva“) na řádce 3"},
    };
    for (const auto& c : cases) {
        const QString path =
            Write({kDesignHeader, QStringLiteral("1;A;2;1.1.2020;1.6.2021;80;10;;;;;2;k1;v1"), c.line});
        try {
            CheckExternalFile(path);
            ADD_FAILURE() << c.line.toStdString();
        } catch (const ExternalCheckError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(error.line(), 3);
        }
    }
}

TEST_F(SurveyEvaluation, SummaryFileBesideTheTableAndAsAWorkbookSheet)
{
    const QString path = Write({
        kDesignHeader,
        QStringLiteral("1;A;2;1.1.2020;1.6.2021;70;10;;;;;2;k1;v1"),  // short: below -3
        QStringLiteral("2;B;2;1.1.2020;1.6.2021;80;10;;;;;1;k2;v1"),
        QStringLiteral("3;C;1;1.1.2010;1.6.2021;140;30;;;;;1;k3;v2"),  // eleven years: apart
    });
    const QString summary = dir.filePath(QStringLiteral("souhrn.csv"));
    ASSERT_TRUE(EvaluateToFile(path, QString(), *norms, {}, false, {.path = summary}));
    const QStringList lines =
        QString::fromUtf8(test::ReadFile(summary)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 21 * 34 + 1);
    EXPECT_EQ(lines[0], QString::fromUtf8(kSurveyHeader));
    // Weighted 2 of 3 stunted; one stratum of two clusters: SE 4/9, 1 degree of freedom.
    const QString dm = QString(DecimalSeparator());
    EXPECT_EQ(lines[2],
              QStringLiteral("vše;výška/věk;< -2;2;3.0000;66.667;44.444;0.000;100.000").replace('.', dm));
    EXPECT_EQ(lines.last(), QStringLiteral("starší 59 m (nezapočteno);;;1;1.0000;;;;").replace('.', dm));

    // The same table in a sheet after the evaluation's, under a caption naming the design.
    test::RecordingSink sink;
    SurveySummary gathered(CheckExternalFile(path).design);
    EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink, {}, false, &gathered);
    WriteSurveySummary(gathered, sink, true);
    ASSERT_EQ(sink.sheets.size(), 2u);
    const test::StoredSheet& sheet = sink.sheets[1];
    EXPECT_EQ(sheet.name, QStringLiteral("Souhrn"));
    EXPECT_EQ(QString::fromStdString(sheet.Text(1, 1)),
              QStringLiteral("Návrh výběru: váhy ze sloupce vaha; klastry ze sloupce klastr: 2; vrstvy ze "
                             "sloupce vrstva: 1; stupně volnosti 1."));
    EXPECT_EQ(sheet.At(4, 4).kind, CellKind::Number);
    EXPECT_EQ(sheet.At(4, 6).decimals, 3);
}

}  // namespace
}  // namespace tavlin
