// WHO's own software (its R package for the growth standards) scored the children of
// tests/data/who-anthro-sample.csv; where WHO is the program's reference the program must agree,
// through the norms library and through the batch evaluation, flags included.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include "exchange/ExchangeTestSupport.h"
#include "exchange/ExternalData.h"
#include "norms/DerivedMeasures.h"
#include "norms/ImplausibleValues.h"
#include "norms/Scoring.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;

struct PeerRow {
    QStringList input;  // the batch's nine fields
    int sex = 0;        // the program's 0/1
    int ageDays = 0;
    QStringList peer;  // zlen, flen, zwei, fwei, zbmi, fbmi, zwfl, fwfl, zhc, fhc, zac, fac
};

std::optional<double> Number(const QString& text)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    QString t = text;
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

std::vector<PeerRow> ReadPeerSample()
{
    QFile file(QDir(test::SourceDir()).filePath(QStringLiteral("tests/data/who-anthro-sample.csv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<PeerRow> rows;
    file.readLine();  // header
    while (!file.atEnd()) {
        const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(';'));
        if (f.size() < 23) continue;
        rows.push_back({f.mid(0, 9), f[2].toInt() - 1, f[9].toInt(), f.mid(11, 12)});
    }
    return rows;
}

// One indicator of the comparison: the peer's Z-score and flag, the batch's Z column and flag
// column, and the graph.
struct Indicator {
    const char* name;
    int peerZ;    // index into PeerRow::peer
    int zColumn;  // batch column, from 1
    int flag;     // index of the flag after the table's columns
    int graph;
};
constexpr Indicator kIndicators[] = {{"length/height", 0, 10, 0, HeightForAge},
                                     {"weight", 2, 13, 1, WeightForAge},
                                     {"BMI", 4, 16, 2, BmiForAge},
                                     {"weight for length/height", 6, 18, 3, WeightForHeight},
                                     {"arm", 10, 24, 5, ArmForAge}};

// Weight joins UK90 from 4 years: the peer's weight is compared under 4 years only.
bool WhoIsReference(const Indicator& ind, const PeerRow& row)
{
    return ind.graph != WeightForAge || row.ageDays < 1461;
}

class WhoPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged norms";
        ASSERT_TRUE(norms->who.Loaded) << "normy-who.bin is not staged beside normy.bin";
        rows = ReadPeerSample();
        ASSERT_EQ(rows.size(), 2993u);
    }
    std::unique_ptr<NormTables> norms;
    std::vector<PeerRow> rows;
};

TEST_F(WhoPeer, LibraryZScoresAndFlagsAgreeWithWho)
{
    int compared = 0;
    int beyondThree = 0;
    for (const PeerRow& row : rows) {
        const double age = row.ageDays / kDaysPerYear;
        const auto height = Number(row.input[5]);
        const auto weight = Number(row.input[6]);
        const auto arm = Number(row.input[8]);
        for (const Indicator& ind : kIndicators) {
            if (!WhoIsReference(ind, row)) continue;
            std::optional<double> value;
            double x = age;
            switch (ind.graph) {
                case HeightForAge:
                    value = height;
                    break;
                case WeightForAge:
                    value = weight;
                    break;
                case BmiForAge:
                    if (height && weight) value = BodyMassIndex(*height, *weight);
                    break;
                case WeightForHeight:
                    value = height ? weight : std::nullopt;
                    x = height.value_or(0);
                    break;
                default:
                    value = arm;
                    break;
            }
            if (!value) continue;
            SCOPED_TRACE(testing::Message() << row.input.join(';').toStdString() << " " << ind.name);
            const Score score = ScoreOf(*norms, row.sex, ind.graph, *value, x, age);
            const auto peer = Number(row.peer[ind.peerZ]);
            if (!peer) {
                EXPECT_FALSE(score.Covered) << "WHO gives no Z-score";
                continue;
            }
            ASSERT_TRUE(score.Covered);
            EXPECT_NEAR(score.Z, *peer, 0.01);
            EXPECT_EQ(IsImplausibleZScore(ind.graph, score.Z), row.peer[ind.peerZ + 1] == QLatin1String("1"));
            ++compared;
            beyondThree += std::fabs(*peer) > 3;
        }
    }
    EXPECT_GT(compared, 12000);
    EXPECT_GT(beyondThree, 300);  // the sample's extreme rows are part of it
}

TEST_F(WhoPeer, BatchEvaluationAgreesWithWho)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peer.csv"));
    QByteArray text = "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP\r\n";
    for (const PeerRow& row : rows) text += row.input.join(QLatin1Char(';')).toUtf8() + "\r\n";
    ASSERT_TRUE(test::WriteFile(path, text));
    RecordingSink sink;
    EvaluateExternalFile(path, CheckExternalFile(path), *norms, sink, {}, true);
    const StoredSheet& sheet = sink.sheets.at(0);
    const int columns = 24;
    ASSERT_EQ(sheet.columns, columns + 6);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PeerRow& row = rows[r];
        const int out = static_cast<int>(r) + 2;
        for (const Indicator& ind : kIndicators) {
            if (!WhoIsReference(ind, row)) continue;
            SCOPED_TRACE(testing::Message() << row.input.join(';').toStdString() << " " << ind.name);
            const auto peer = Number(row.peer[ind.peerZ]);
            const std::string z = sheet.Text(out, ind.zColumn);
            const std::string flag = sheet.Text(out, columns + 1 + ind.flag);
            if (!peer) {
                // Not measured, or outside the reference: no Z-score either way.
                EXPECT_EQ(z, "-99");
                if (!flag.empty()) {
                    EXPECT_EQ(flag, std::to_string(kFlagOutsideReference));
                }
                continue;
            }
            double ours = 0;
            ASSERT_TRUE(NumberTextValue(z, ours)) << z;
            EXPECT_NEAR(ours, *peer, 0.01 + 1e-9);
            EXPECT_EQ(flag, row.peer[ind.peerZ + 1].toStdString());
        }
    }
}

}  // namespace
}  // namespace tavlin
