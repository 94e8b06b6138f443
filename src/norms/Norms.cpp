// Reading "normy.bin" and evaluating the LMS references it holds.
#include "norms/Norms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "base/LittleEndian.h"
#include "norms/Stat.h"

namespace tavlin {
namespace {

constexpr int kRecordSize = 16;

[[noreturn]] void ThrowShort(const QString& path, qint64 bytesRead)
{
    throw FileError(QStringLiteral("Soubor růstových norem \"%1\" je poškozený: má jen %2 bajtů, "
                                   "očekáváno %3 bajtů.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(bytesRead)
                        .arg(kNormFileSize));
}

// Median heights at z0 = NormalQuantile(0.5), which is slightly below 0: the height age of
// every stored measurement depends on this exact value.
void ComputeMedianHeights(NormTables& norms)
{
    const double z0 = NormalQuantile(0.5);
    for (int sex = 0; sex < 2; ++sex) {
        auto& medians = norms.medianHeights[sex];
        if (!norms.IsAvailable(sex, HeightForAge)) {
            medians.fill(0.0);
            continue;
        }
        const auto& graph = norms.Graph(sex, HeightForAge);
        for (int i = 0; i < kNormPoints; ++i) medians[i] = LmsValue(graph[i], z0);
    }
}

LmsParameters ParametersOf(const NormRecord& r)
{
    return {r.L, r.M, r.S};
}

// Between points j and j + 1 (from the last point on, that point's parameters).
LmsParameters ParametersBetween(const std::array<NormRecord, kNormPoints>& points, int j, double x)
{
    if (j >= kNormPoints - 1) return ParametersOf(points[kNormPoints - 1]);
    const NormRecord& a = points[j];
    const NormRecord& b = points[j + 1];
    auto interpolate = [&](float pa, float pb) {
        return static_cast<float>(LinearInterpolate(a.X, pa, b.X, pb, x));
    };
    return {interpolate(a.L, b.L), interpolate(a.M, b.M), interpolate(a.S, b.S)};
}

}  // namespace

void ReadNormFile(NormTables& norms, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor růstových norem \"%1\" nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));

    // Record by record, as the program always did: whatever was read before a failure stays.
    char buffer[kRecordSize];
    auto readRecord = [&] {
        const qint64 got = file.read(buffer, kRecordSize);
        if (got < 0)
            throw FileError(QStringLiteral("Chyba při čtení souboru růstových norem \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        if (got < kRecordSize) ThrowShort(path, file.size());
    };

    readRecord();
    norms.availability[0] = static_cast<std::uint8_t>(buffer[0]);
    norms.availability[1] = static_cast<std::uint8_t>(buffer[1]);
    for (int sex = 0; sex < 2; ++sex) {
        for (int graph = 0; graph < kNormGraphCount; ++graph) {
            for (int i = 0; i < kNormPoints; ++i) {
                readRecord();
                NormRecord& r = norms.tables[sex][graph][i];
                r.X = GetLittleEndian<float>(buffer);
                r.L = GetLittleEndian<float>(buffer + 4);
                r.M = GetLittleEndian<float>(buffer + 8);
                r.S = GetLittleEndian<float>(buffer + 12);
            }
        }
    }
    ComputeMedianHeights(norms);
}

bool LoadNorms(NormTables& norms, const QString& folder, const std::function<QString()>& chooseFile)
{
    QString path = QDir(folder).filePath(QString::fromLatin1(kNormFileName));
    if (!QFileInfo::exists(path)) {
        if (!chooseFile) return false;
        path = chooseFile();
        if (path.isEmpty()) return false;
    }
    ReadNormFile(norms, path);
    ReadWhoNormsBeside(norms, path);
    return true;
}

void ReadWhoNormsBeside(NormTables& norms, const QString& normPath)
{
    const QString path = QFileInfo(normPath).dir().filePath(QString::fromLatin1(kWhoNormFileName));
    norms.who = WhoDailyNorms{};
    for (auto& m : norms.dailyMedianHeights) m.clear();
    norms.velocity = VelocityNorms{};
    const QString velocityPath =
        QFileInfo(normPath).dir().filePath(QString::fromLatin1(kVelocityNormFileName));
    if (QFileInfo::exists(velocityPath)) ReadVelocityNormFile(norms.velocity, velocityPath);
    if (!QFileInfo::exists(path)) return;
    ReadWhoNormFile(norms.who, path);
    // Up to 5 years; the same median as "normy.bin"'s (at z0 slightly below 0).
    const double z0 = NormalQuantile(0.5);
    constexpr int kFiveYears = 1826;
    for (int sex = 0; sex < 2; ++sex) {
        const WhoDailyTable& t = norms.who.Table(sex, WhoLengthForAge);
        auto& medians = norms.dailyMedianHeights[sex];
        for (int day = 0; day <= kFiveYears && day < static_cast<int>(t.Rows.size()); ++day) {
            const WhoRow& r = t.Rows[static_cast<std::size_t>(day)];
            medians.push_back(LmsValue(NormRecord{0, r.L, r.M, r.S}, z0));
        }
    }
}

double LmsPower(double base, double exponent)
{
    if (exponent == 0.0) return 1.0;
    if (base == 0.0 && exponent > 0.0) return 0.0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= std::numeric_limits<int>::max()) {
        // Square and multiply, the reciprocal taken last.
        long long n = static_cast<long long>(std::fabs(exponent));
        double result = 1.0;
        double square = base;
        while (true) {
            if (n & 1) result = result * square;
            n >>= 1;
            if (n == 0) break;
            square = square * square;
        }
        return exponent < 0 ? 1.0 / result : result;
    }
    return std::exp(exponent * std::log(base));
}

double LmsValue(const NormRecord& record, double z)
{
    const double l = record.L;
    const double base = 1.0 + l * static_cast<double>(record.S) * z;
    return static_cast<double>(record.M) * LmsPower(base, 1.0 / l);
}

int LastUsedPoint(const std::array<NormRecord, kNormPoints>& points)
{
    for (int i = kNormPoints - 1; i >= 1; --i)
        if (points[i].X != 0) return i;
    return 0;
}

int ScanDown(const std::array<NormRecord, kNormPoints>& points, int start, double x)
{
    int j = start;
    while (j > 0 && x < points[j].X) --j;
    return j;
}

LmsParameters WeightForHeightParametersAt(const std::array<NormRecord, kNormPoints>& points, int last,
                                          int start, double x)
{
    // Above the last used point the padding after it is no second point: hold the last one.
    if (last > 0 && x >= points[last].X) return ParametersOf(points[last]);
    return ParametersBetween(points, ScanDown(points, start, x), x);
}

LmsParameters NormParametersAt(const NormTables& norms, int sex, int graph, double x)
{
    const auto& points = norms.Graph(sex, graph);
    if (graph == WeightForHeight) {
        const int last = LastUsedPoint(points);
        return WeightForHeightParametersAt(points, last, last, x);
    }
    const double scaled = x * 10.0;
    if (!(scaled < kNormPoints - 1))  // also NaN
        return ParametersOf(points[kNormPoints - 1]);
    // A negative age (a measurement dated before birth) must not index before point 0;
    // it extrapolates from points 0 and 1 like a height below the first point does.
    return ParametersBetween(points, scaled > 0 ? static_cast<int>(scaled) : 0, x);
}

double HeightAge(const NormTables& norms, int sex, double heightCm)
{
    // Up to 5 years from WHO's daily medians (the first day whose median reaches the height; the
    // step from length to height at day 731 makes a few heights match twice).
    const auto& daily = norms.dailyMedianHeights[sex];
    if (daily.size() > 1 && heightCm >= daily.front() && heightCm <= daily.back()) {
        for (std::size_t d = 0; d + 1 < daily.size(); ++d)
            if (daily[d] <= heightCm && heightCm <= daily[d + 1])
                return LinearInterpolate(daily[d], double(d), daily[d + 1], double(d + 1), heightCm) / 365.25;
    }
    const auto& m = norms.medianHeights[sex];
    if (!(heightCm >= m[0] && heightCm <= m[kNormPoints - 1]))  // also NaN
        return -1.0;
    int i = 0;
    while (i < kNormPoints - 2 && !(m[i] <= heightCm && heightCm <= m[i + 1])) ++i;
    return LinearInterpolate(m[i], i / 10.0, m[i + 1], (i + 1) / 10.0, heightCm);
}

}  // namespace tavlin
