// "normy-prirustky.bin": a tag, then for each sex and table the row count and the rows (first and
// last day as 32-bit integers; L, M, S and Delta as doubles), all little-endian.
#include "norms/VelocityNorms.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "base/Errors.h"
#include "base/LittleEndian.h"

namespace tavlin {
namespace {

constexpr char kTag[8] = {'T', 'V', 'L', 'W', 'H', 'O', 'V', '1'};
constexpr int kMaxRows = 64;

bool Plausible(const VelocityRow& r)
{
    return r.FromDay >= 0 && r.ToDay > r.FromDay && std::isfinite(r.L) && r.L != 0 && r.M > 0 &&
           std::isfinite(r.M) && r.S > 0 && std::isfinite(r.S) && r.Delta >= 0 && std::isfinite(r.Delta);
}

}  // namespace

int NominalDay(double months)
{
    return static_cast<int>(std::nearbyint(months * kDaysPerMonth));
}

double VelocityValue(const VelocityRow& row, double z)
{
    return row.M * std::pow(1.0 + row.L * row.S * z, 1.0 / row.L) - row.Delta;
}

bool VelocityZScore(const VelocityRow& row, double x, double& z)
{
    const double shifted = x + row.Delta;
    if (!(shifted > 0)) return false;
    z = (std::pow(shifted / row.M, row.L) - 1.0) / (row.L * row.S);
    return std::isfinite(z);
}

void ReadVelocityNormFile(VelocityNorms& norms, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor norem přírůstků \"%1\" nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto bad = [&] {
        return FileError(QStringLiteral("Soubor norem přírůstků \"%1\" je poškozený.")
                             .arg(QDir::toNativeSeparators(path)));
    };
    qsizetype at = 0;
    const auto take = [&](qsizetype n) {
        if (at + n > bytes.size()) throw bad();
        const char* p = bytes.constData() + at;
        at += n;
        return p;
    };
    if (std::memcmp(take(sizeof kTag), kTag, sizeof kTag) != 0) throw bad();
    VelocityNorms read;
    for (auto& sex : read.Tables)
        for (VelocityTable& table : sex) {
            const qint32 count = qFromLittleEndian<qint32>(take(4));
            if (count < 1 || count > kMaxRows) throw bad();
            table.Rows.resize(static_cast<std::size_t>(count));
            for (VelocityRow& r : table.Rows) {
                r.FromDay = qFromLittleEndian<qint32>(take(4));
                r.ToDay = qFromLittleEndian<qint32>(take(4));
                r.L = GetLittleEndian<double>(take(8));
                r.M = GetLittleEndian<double>(take(8));
                r.S = GetLittleEndian<double>(take(8));
                r.Delta = GetLittleEndian<double>(take(8));
                if (!Plausible(r) || (&r != &table.Rows.front() && !((&r - 1)->FromDay < r.FromDay)))
                    throw bad();
            }
        }
    if (at != bytes.size()) throw bad();
    read.Loaded = true;
    norms = std::move(read);
}

QByteArray VelocityNormFileBytes(const VelocityNorms& norms)
{
    QByteArray out(kTag, sizeof kTag);
    for (const auto& sex : norms.Tables)
        for (const VelocityTable& table : sex) {
            AppendLittleEndian(out, static_cast<qint32>(table.Rows.size()));
            for (const VelocityRow& r : table.Rows) {
                AppendLittleEndian(out, qint32{r.FromDay});
                AppendLittleEndian(out, qint32{r.ToDay});
                AppendLittleEndian(out, r.L);
                AppendLittleEndian(out, r.M);
                AppendLittleEndian(out, r.S);
                AppendLittleEndian(out, r.Delta);
            }
        }
    return out;
}

}  // namespace tavlin
