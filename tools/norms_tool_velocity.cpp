// tavlin-norms build-velocity: "normy-prirustky.bin" from WHO's increment tables.
#include <QDir>

#include "base/Errors.h"
#include "norms/VelocityNorms.h"
#include "tools/NormsTool.h"

namespace tavlin::tool {
namespace {

// In VelocityTableId order; the weight tables' L, M, S and Delta come from the files that also
// carry WHO's SD values.
constexpr const char* kSources[kVelocityTableCount] = {
    "weight-increments-1mon-sd.csv", "weight-increments-2mon-sd.csv", "length-increments-2mon.csv",
    "head-circumference-increments-2mon.csv"};

// An interval's end in days: weeks of 7 days, or the nominal day of a month.
int EndDay(const QString& path, int line, const QString& value, const QString& unit)
{
    double v = 0;
    if (!Number(value, v) || v < 0) Fail(path, line, QStringLiteral("'%1' není platný věk").arg(value));
    if (unit == QLatin1String("wks")) return static_cast<int>(v * 7);
    if (unit == QLatin1String("mo")) return NominalDay(v);
    Fail(path, line, QStringLiteral("jednotka musí být wks nebo mo, ne '%1'").arg(unit));
}

void ReadTable(const QString& path, VelocityNorms& norms, int table)
{
    const QList<QStringList> rows =
        ReadCsv(path, QStringLiteral("sex,interval,from,from_unit,to,to_unit,l,m,s,delta"));
    int line = 1;
    for (const QStringList& fields : rows) {
        ++line;
        if (fields.size() < 10)
            Fail(path, line, QStringLiteral("očekáváno pohlaví, interval, od, do, L, M, S, delta"));
        double sex = 0;
        if (!Number(fields[0], sex) || (sex != 1 && sex != 2))
            Fail(path, line, QStringLiteral("pohlaví musí být 1 nebo 2"));
        VelocityRow row;
        row.FromDay = EndDay(path, line, fields[2], fields[3]);
        row.ToDay = EndDay(path, line, fields[4], fields[5]);
        double* const lmsd[4] = {&row.L, &row.M, &row.S, &row.Delta};
        for (int k = 0; k < 4; ++k)
            if (!Number(fields[6 + k], *lmsd[k]))
                Fail(path, line, QStringLiteral("'%1' není platné číslo").arg(fields[6 + k]));
        if (row.L == 0 || !(row.M > 0) || !(row.S > 0) || row.Delta < 0)
            Fail(path, line, QStringLiteral("L musí být nenulové, M a S kladné, delta nezáporná"));
        if (!(row.ToDay > row.FromDay))
            Fail(path, line, QStringLiteral("interval musí končit po svém začátku"));
        std::vector<VelocityRow>& list = norms.Tables[static_cast<int>(sex) - 1][table].Rows;
        if (!list.empty() && !(list.back().FromDay < row.FromDay))
            Fail(path, line, QStringLiteral("intervaly musí jít po sobě podle začátku"));
        list.push_back(row);
    }
    for (int sex = 0; sex < 2; ++sex)
        if (norms.Tables[sex][table].Rows.empty())
            Fail(path, line, QStringLiteral("chybí řádky pohlaví %1").arg(sex + 1));
}

}  // namespace

int BuildVelocity(const QString& velocityDir, const QString& outPath)
{
    VelocityNorms norms;
    const QDir dir(velocityDir);
    for (int t = 0; t < kVelocityTableCount; ++t)
        ReadTable(dir.filePath(QLatin1String(kSources[t])), norms, t);
    WriteWhole(outPath, VelocityNormFileBytes(norms));
    return 0;
}

}  // namespace tavlin::tool
