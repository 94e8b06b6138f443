// Reading "normy.bin" and the LMS lookups. The norm files here are assembled byte by byte, so
// the reader is checked against the layout itself and not against the tool that writes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/Errors.h"
#include "norms/Norms.h"
#include "norms/Stat.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using test::WriteFile;

qsizetype RecordOffset(int sex, int graph, int i)
{
    return 16 + ((sex * 8 + graph) * 181 + i) * 16;
}

void PutFloat(QByteArray& bytes, qsizetype offset, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
}

void PutRecord(QByteArray& bytes, int sex, int graph, int i, float x, float l, float m, float s)
{
    const qsizetype at = RecordOffset(sex, graph, i);
    PutFloat(bytes, at, x);
    PutFloat(bytes, at + 4, l);
    PutFloat(bytes, at + 8, m);
    PutFloat(bytes, at + 12, s);
}

// An age graph with X = i/10, L = 1 + i/100, M = 10 + i, S = 0.1.
void PutAgeGraph(QByteArray& bytes, int sex, int graph)
{
    for (int i = 0; i < kNormPoints; ++i)
        PutRecord(bytes, sex, graph, i, i / 10.0f, 1 + i / 100.0f, 10.0f + i, 0.1f);
}

QByteArray EmptyNormFile(std::uint8_t boys, std::uint8_t girls)
{
    QByteArray bytes(kNormFileSize, '\0');
    bytes[0] = static_cast<char>(boys);
    bytes[1] = static_cast<char>(girls);
    return bytes;
}

class NormFileTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("normy.bin"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<NormTables> norms = std::make_unique<NormTables>();
};

TEST_F(NormFileTest, HandMadeFileReadsBackInLayoutOrder)
{
    QByteArray bytes = EmptyNormFile(0x05, 0x80);
    // 1.5f little-endian, written as literal bytes: X of (girls, weight for height, point 7).
    const qsizetype at = RecordOffset(1, WeightForHeight, 7);
    bytes[at + 0] = '\x00';
    bytes[at + 1] = '\x00';
    bytes[at + 2] = '\xC0';
    bytes[at + 3] = '\x3F';
    PutRecord(bytes, 0, HeightForAge, 0, 0.0f, 1.0f, 49.88f, 0.038f);
    PutRecord(bytes, 0, BmiForAge, 180, 18.0f, -0.5f, 21.5f, 0.12f);
    PutRecord(bytes, 1, ArmForAge, 180, 18.0f, 0.25f, 26.0f, 0.09f);
    bytes.append("trailing bytes are ignored");
    Write(bytes);
    ASSERT_TRUE(LoadNorms(*norms, dir.path()));

    EXPECT_EQ(norms->availability[0], 0x05);
    EXPECT_EQ(norms->availability[1], 0x80);
    EXPECT_TRUE(norms->IsAvailable(0, HeightForAge));
    EXPECT_FALSE(norms->IsAvailable(0, WeightForAge));
    EXPECT_TRUE(norms->IsAvailable(0, BmiForAge));
    EXPECT_TRUE(norms->IsAvailable(1, ArmForAge));
    EXPECT_FALSE(norms->IsAvailable(1, HeightForAge));

    EXPECT_EQ(norms->tables[1][WeightForHeight][7].X, 1.5f);
    EXPECT_EQ(norms->tables[1][WeightForHeight][6].X, 0.0f);
    const struct {
        int sex, graph, i;
        NormRecord expected;
    } cases[] = {
        {0, HeightForAge, 0, {0.0f, 1.0f, 49.88f, 0.038f}},
        {0, BmiForAge, 180, {18.0f, -0.5f, 21.5f, 0.12f}},
        {1, ArmForAge, 180, {18.0f, 0.25f, 26.0f, 0.09f}},
    };
    for (const auto& c : cases) {
        const NormRecord& r = norms->tables[c.sex][c.graph][c.i];
        EXPECT_EQ(r.X, c.expected.X);
        EXPECT_EQ(r.L, c.expected.L);
        EXPECT_EQ(r.M, c.expected.M);
        EXPECT_EQ(r.S, c.expected.S);
    }
}

TEST_F(NormFileTest, MediansOnlyForSexesWithHeightGraph)
{
    QByteArray bytes = EmptyNormFile(0x01, 0x00);
    PutAgeGraph(bytes, 0, HeightForAge);
    PutAgeGraph(bytes, 1, HeightForAge);  // data present, bit clear: loaded but absent
    Write(bytes);
    ASSERT_TRUE(LoadNorms(*norms, dir.path()));

    EXPECT_FALSE(norms->IsAvailable(1, HeightForAge));
    EXPECT_EQ(norms->tables[1][HeightForAge][50].M, 60.0f);

    const double z0 = NormalQuantile(0.5);
    ASSERT_LT(z0, 0.0);  // the median table sits a hair below M
    for (int i : {0, 1, 90, 179, 180}) {
        const NormRecord& r = norms->tables[0][HeightForAge][i];
        EXPECT_EQ(norms->medianHeights[0][i], LmsValue(r, z0)) << i;
        EXPECT_LT(norms->medianHeights[0][i], r.M) << i;
        EXPECT_EQ(norms->medianHeights[1][i], 0.0) << i;
    }
    for (double h : {0.001, 10.0, 50.0, 100.0, 190.0}) EXPECT_EQ(HeightAge(*norms, 1, h), -1.0) << h;
    EXPECT_NEAR(HeightAge(*norms, 0, 60.0), 5.0, 1e-3);
}

TEST_F(NormFileTest, ShortFileKeepsWhatWasReadAndNamesTheFile)
{
    QByteArray full = EmptyNormFile(0x01, 0x01);
    PutAgeGraph(full, 0, HeightForAge);
    const struct {
        qsizetype size;
        std::uint8_t expectedBoys;
        int recordsRead;  // whole records of the boys' height graph that stay
    } cases[] = {
        {0, 0x00, 0},
        {10, 0x00, 0},  // not even the header record
        {16, 0x01, 0},
        {16 + 5 * 16 + 3, 0x01, 5},
        {kNormFileSize - 1, 0x01, kNormPoints},
    };
    for (const auto& c : cases) {
        auto loaded = std::make_unique<NormTables>();
        const QString path = Write(full.left(c.size), QStringLiteral("short-%1.bin").arg(c.size));
        try {
            ReadNormFile(*loaded, path);
            ADD_FAILURE() << "no error for " << c.size << " bytes";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::number(c.size))) << e.what();
        }
        EXPECT_EQ(loaded->availability[0], c.expectedBoys) << c.size;
        for (int i = 0; i < kNormPoints; ++i)
            EXPECT_EQ(loaded->tables[0][HeightForAge][i].M, i < c.recordsRead ? 10.0f + i : 0.0f)
                << c.size << " bytes, point " << i;
        for (int i = 0; i < kNormPoints; ++i) ASSERT_EQ(loaded->medianHeights[0][i], 0.0) << c.size;
    }
}

TEST_F(NormFileTest, MissingFileAsksTheChooser)
{
    // No file and no chooser, or the dialog cancelled: nothing read, nothing available.
    EXPECT_FALSE(LoadNorms(*norms, dir.path()));
    int asked = 0;
    EXPECT_FALSE(LoadNorms(*norms, dir.path(), [&] {
        ++asked;
        return QString();
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(norms->availability[0], 0);
    EXPECT_EQ(norms->availability[1], 0);
    EXPECT_EQ(norms->tables[0][0][10].M, 0.0f);

    // A chosen file elsewhere is read.
    QByteArray bytes = EmptyNormFile(0x01, 0x00);
    PutAgeGraph(bytes, 0, HeightForAge);
    const QString chosen = Write(bytes, QStringLiteral("other.bin"));
    EXPECT_TRUE(LoadNorms(*norms, dir.path(), [&] { return chosen; }));
    EXPECT_TRUE(norms->IsAvailable(0, HeightForAge));

    // A chosen file that cannot be opened is an error naming it.
    const QString gone = dir.filePath(QStringLiteral("gone.bin"));
    try {
        LoadNorms(*norms, dir.path(), [&] { return gone; });
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(gone))) << e.what();
    }

    // With "normy.bin" present the chooser is not asked.
    Write(bytes);
    EXPECT_TRUE(LoadNorms(*norms, dir.path(), [&] {
        ADD_FAILURE() << "asked although the file is there";
        return QString();
    }));
}

TEST(LmsValue, PowerRule)
{
    const struct {
        NormRecord r;
        double z, expected;
    } cases[] = {
        {{0, 1.0f, 50.0f, 0.04f}, 1.5, 50.0 * (1.0 + double(0.04f) * 1.5)},  // L = 1: M(1+Sz)
        {{0, -1.0f, 20.0f, 0.125f}, 2.0, 20.0 / (1.0 - 0.125 * 2.0)},        // L = -1: M/(1-Sz)
        {{0, 0.5f, 10.0f, 0.25f}, -2.0, 10.0 * 0.75 * 0.75},                 // exponent 2
        {{0, 0.25f, 10.0f, 0.5f}, -4.0, 10.0 * 0.5 * 0.5 * 0.5 * 0.5},       // exponent 4
        {{0, 1.0f, 10.0f, 0.5f}, -3.0, -5.0},  // negative base, integral exponent: no NaN
        {{0, 1.0f, 10.0f, 0.1f}, 0.0, 10.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LmsValue(c.r, c.z), c.expected) << "L " << c.r.L << " z " << c.z;

    const NormRecord skewed{0, -0.3521f, 2.441f, 0.09182f};
    for (double z : {-3.0, -1.88, 0.0, 1.0, 2.5})
        EXPECT_NEAR(
            LmsValue(skewed, z),
            double(2.441f) * std::pow(1.0 + double(-0.3521f) * double(0.09182f) * z, 1.0 / double(-0.3521f)),
            1e-12);
}

TEST(LmsPower, Cases)
{
    const struct {
        double base, exponent, expected;
    } cases[] = {
        {7.5, 0.0, 1.0},  {0.0, 0.0, 1.0},   {0.0, 2.5, 0.0}, {0.0, 3.0, 0.0},     {-2.0, 3.0, -8.0},
        {-2.0, 2.0, 4.0}, {2.0, -2.0, 0.25}, {3.0, 1.0, 3.0}, {2.0, 10.0, 1024.0}, {1.0, 2147483647.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LmsPower(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
    EXPECT_DOUBLE_EQ(LmsPower(4.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(LmsPower(2.0, 1e10), INFINITY);  // beyond the integer range: exp/ln
    EXPECT_TRUE(std::isnan(LmsPower(-8.0, 1.0 / 3.0)));
}

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kNormPoints; ++i)
            norms->tables[0][HeightForAge][i] = {i / 10.0f, 1 + i / 100.0f, 10.0f + i, 0.1f};
        // Weight for height: 151 used points 45.0 ... 120.0 cm, then padding.
        for (int i = 0; i < 151; ++i)
            norms->tables[0][WeightForHeight][i] = {45.0f + 0.5f * i, -0.35f, 2.0f + 0.125f * i, 0.09f};
        norms->availability = {0x09, 0x00};
    }
    std::unique_ptr<NormTables> norms = std::make_unique<NormTables>();
};

TEST_F(ParametersTest, AgeGraphs)
{
    const struct {
        double age;
        float l, m, s;
    } cases[] = {
        {1.0, 1.10f, 20.0f, 0.1f},      // on a point
        {0.95, 1.095f, 19.5f, 0.1f},    // between points 9 and 10
        {17.95, 2.795f, 189.5f, 0.1f},  // between points 179 and 180
        {18.0, 2.80f, 190.0f, 0.1f},    // the last point, unchanged
        {25.0, 2.80f, 190.0f, 0.1f},    // no extrapolation beyond it
        {0.0, 1.0f, 10.0f, 0.1f},
        {-0.5, 0.95f, 5.0f, 0.1f},  // before birth: the line through points 0 and 1, not a crash
    };
    for (const auto& c : cases) {
        const LmsParameters p = NormParametersAt(*norms, 0, HeightForAge, c.age);
        EXPECT_FLOAT_EQ(p.L, c.l) << c.age;
        EXPECT_FLOAT_EQ(p.M, c.m) << c.age;
        EXPECT_FLOAT_EQ(p.S, c.s) << c.age;
    }
    // The last point is returned bit for bit.
    const LmsParameters last = NormParametersAt(*norms, 0, HeightForAge, 18.0);
    EXPECT_EQ(last.L, norms->tables[0][0][180].L);
    EXPECT_EQ(last.M, norms->tables[0][0][180].M);
    // Results are the double interpolation rounded to single precision.
    const double age = 7.3456;
    const auto& a = norms->tables[0][0][73];
    const auto& b = norms->tables[0][0][74];
    EXPECT_EQ(NormParametersAt(*norms, 0, HeightForAge, age).M,
              static_cast<float>(LinearInterpolate(a.X, a.M, b.X, b.M, age)));
}

TEST_F(ParametersTest, WeightForHeight)
{
    const auto& points = norms->tables[0][WeightForHeight];
    // On a stored height: that point's parameters.
    for (int i : {0, 1, 10, 77, 149, 150}) {
        const LmsParameters p = NormParametersAt(*norms, 0, WeightForHeight, points[i].X);
        EXPECT_EQ(p.L, points[i].L) << i;
        EXPECT_EQ(p.M, points[i].M) << i;
        EXPECT_EQ(p.S, points[i].S) << i;
    }
    EXPECT_FLOAT_EQ(NormParametersAt(*norms, 0, WeightForHeight, 50.25).M, 2.0f + 0.125f * 10.5f);
    // Below the first height: extrapolated along points 0 and 1.
    EXPECT_FLOAT_EQ(NormParametersAt(*norms, 0, WeightForHeight, 44.0).M, 1.75f);
    // Above the last used height the last point holds, never the zero padding after it.
    for (double height : {120.2, 130.0, 250.0}) {
        const LmsParameters p = NormParametersAt(*norms, 0, WeightForHeight, height);
        EXPECT_EQ(p.L, points[150].L) << height;
        EXPECT_EQ(p.M, points[150].M) << height;
        EXPECT_EQ(p.S, points[150].S) << height;
    }
}

TEST_F(ParametersTest, WeightForHeightWithAllPointsUsed)
{
    auto& points = norms->tables[0][WeightForHeight];
    for (int i = 0; i < kNormPoints; ++i) points[i] = {40.0f + 0.5f * i, -0.35f, 2.0f + 0.125f * i, 0.09f};
    EXPECT_EQ(NormParametersAt(*norms, 0, WeightForHeight, 200.0).M, points[180].M);
    EXPECT_FLOAT_EQ(NormParametersAt(*norms, 0, WeightForHeight, 129.75).M, 2.0f + 0.125f * 179.5f);
}

TEST(HeightAge, MedianTableLookup)
{
    auto norms = std::make_unique<NormTables>();
    auto& m = norms->medianHeights[0];
    for (int i = 0; i < kNormPoints; ++i) m[i] = 50.0 + i;  // 50 ... 230 cm
    const struct {
        double height, age;
    } cases[] = {
        {50.0, 0.0}, {230.0, 18.0}, {100.5, 5.05}, {51.0, 0.1}, {49.999, -1}, {230.0001, -1}, {NAN, -1},
    };
    for (const auto& c : cases) EXPECT_NEAR(HeightAge(*norms, 0, c.height), c.age, 1e-12) << c.height;

    // A plateau at the start: the first interval that holds the height gives the mean age.
    m[1] = 50.0;
    EXPECT_DOUBLE_EQ(HeightAge(*norms, 0, 50.0), 0.05);
}

TEST(StagedNormFile, MatchesTheReferenceTables)
{
    const QString stage = test::StageDir();
    if (test::StagedFile(QStringLiteral("normy.bin")).isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    auto norms = std::make_unique<NormTables>();
    ASSERT_TRUE(LoadNorms(*norms, stage));
    EXPECT_EQ(norms->availability[0], 0xFF);
    EXPECT_EQ(norms->availability[1], 0xFF);
    // Rows of the CSVs: boys height at 1.0 y, boys weight for height at 45 cm.
    EXPECT_EQ(norms->tables[0][HeightForAge][10].M, 75.74885f);
    EXPECT_EQ(norms->tables[0][HeightForAge][10].S, 0.0313725f);
    EXPECT_EQ(norms->tables[0][WeightForHeight][0].L, -0.3521f);
    EXPECT_EQ(norms->tables[0][WeightForHeight][0].M, 2.441f);
    EXPECT_EQ(norms->tables[0][WeightForHeight][151].X, 0.0f);
    EXPECT_GT(HeightAge(*norms, 0, 75.74885), 0.99);
    EXPECT_LT(HeightAge(*norms, 0, 75.74885), 1.01);
}

TEST(StagedNormFile, WeightCurvesRunSmoothlyThroughFourYears)
{
    const QString stage = test::StageDir();
    if (test::StagedFile(QStringLiteral("normy.bin")).isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    auto norms = std::make_unique<NormTables>();
    ASSERT_TRUE(LoadNorms(*norms, stage));
    // Rows of the CSVs inside the WHO 2006 to UK90 blend (4.5 y) and at its ends.
    EXPECT_EQ(norms->tables[0][WeightForAge][40].M, 16.3489f);
    EXPECT_EQ(norms->tables[0][WeightForAge][45].L, -0.31328125f);
    EXPECT_EQ(norms->tables[0][WeightForAge][45].M, 17.44661875f);
    EXPECT_EQ(norms->tables[1][WeightForAge][45].S, 0.136259375f);
    EXPECT_EQ(norms->tables[1][WeightForAge][50].M, 18.299f);
    // A join of two references shows as one step of a percentile curve far larger than its
    // neighbours (the boys' 3rd percentile once rose 0.6 kg from 3.9 to 4.0 y). Every step from
    // 3.5 to 5.5 y must stay within twice the step before it.
    for (int sex = 0; sex < 2; ++sex)
        for (double z : {-1.881, 0.0, 1.881}) {
            const auto value = [&](int i) { return LmsValue(norms->tables[sex][WeightForAge][i], z); };
            for (int i = 36; i <= 55; ++i) {
                const double before = value(i - 1) - value(i - 2);
                const double step = value(i) - value(i - 1);
                EXPECT_GT(step, 0.0) << "sex " << sex << " z " << z << " row " << i;
                EXPECT_LT(step, 2.0 * before) << "sex " << sex << " z " << z << " row " << i;
            }
        }
}

}  // namespace
}  // namespace tavlin
