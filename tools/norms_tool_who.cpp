// tavlin-norms build-who: "normy-who.bin" from WHO's daily LMS tables and the covered ranges.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <string>

#include "base/Errors.h"
#include "norms/Norms.h"
#include "norms/WhoDaily.h"
#include "tools/NormsTool.h"

namespace tavlin::tool {

void Fail(const QString& path, int line, const QString& what)
{
    throw ConversionError(
        QStringLiteral("%1, řádek %2: %3").arg(QDir::toNativeSeparators(path)).arg(line).arg(what));
}

bool Number(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

QList<QStringList> ReadCsv(const QString& path, const QString& expectedHeaderStart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileError(QStringLiteral("%1: soubor nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    QList<QStringList> rows;
    const QString header = QString::fromUtf8(file.readLine()).trimmed();
    if (!header.startsWith(expectedHeaderStart))
        Fail(path, 1, QStringLiteral("očekávána hlavička %1").arg(expectedHeaderStart));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty()) rows.append(line.split(QLatin1Char(',')));
    }
    return rows;
}

namespace {

struct Source {
    const char* file;
    const char* xColumn;
    double step;
};
// In WhoTable order.
constexpr Source kSources[kWhoTableCount] = {
    {"weight-for-age.csv", "age", 1.0},       {"length-height-for-age.csv", "age", 1.0},
    {"bmi-for-age.csv", "age", 1.0},          {"arm-circumference-for-age.csv", "age", 1.0},
    {"weight-for-length.csv", "length", 0.1}, {"weight-for-height.csv", "height", 0.1}};

// Every row of one sex, consecutive at the table's step.
void ReadTable(const QString& path, const Source& source, WhoDailyNorms& who, int table)
{
    const QList<QStringList> rows =
        ReadCsv(path, QStringLiteral("sex,%1,l,m,s").arg(QLatin1String(source.xColumn)));
    int line = 1;
    for (const QStringList& fields : rows) {
        ++line;
        double v[5];
        if (fields.size() < 5) Fail(path, line, QStringLiteral("očekáváno pohlaví, x, L, M, S"));
        for (int k = 0; k < 5; ++k)
            if (!Number(fields[k], v[k]))
                Fail(path, line, QStringLiteral("'%1' není platné číslo").arg(fields[k]));
        if (v[0] != 1 && v[0] != 2) Fail(path, line, QStringLiteral("pohlaví musí být 1 nebo 2"));
        if (v[2] == 0 || !(v[3] > 0) || !(v[4] > 0))
            Fail(path, line, QStringLiteral("L musí být nenulové, M a S kladné"));
        WhoDailyTable& t = who.Tables[static_cast<int>(v[0]) - 1][table];
        if (t.Rows.empty()) {
            t.First = v[1];
            t.Step = source.step;
        } else if (std::fabs(t.First + t.Step * double(t.Rows.size()) - v[1]) > 1e-6) {
            Fail(path, line, QStringLiteral("x %1 nenavazuje krokem %2").arg(fields[1]).arg(t.Step));
        }
        t.Rows.push_back({static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4])});
    }
    for (int sex = 0; sex < 2; ++sex)
        if (who.Tables[sex][table].Rows.size() < 2)
            Fail(path, line, QStringLiteral("chybí řádky pohlaví %1").arg(sex + 1));
}

void ReadCoverage(const QString& path, WhoDailyNorms& who)
{
    const QList<QStringList> rows = ReadCsv(path, QStringLiteral("graph,from,to"));
    int line = 1;
    unsigned seen = 0;
    for (const QStringList& fields : rows) {
        ++line;
        double v[3];
        if (fields.size() != 3) Fail(path, line, QStringLiteral("očekáváno graph,from,to"));
        for (int k = 0; k < 3; ++k)
            if (!Number(fields[k], v[k]))
                Fail(path, line, QStringLiteral("'%1' není platné číslo").arg(fields[k]));
        const int graph = static_cast<int>(v[0]);
        if (graph != v[0] || graph < 0 || graph >= kNormGraphCount || !(v[1] <= v[2]))
            Fail(path, line, QStringLiteral("neplatný graf nebo rozsah"));
        for (auto& sex : who.Covered) sex[graph] = {static_cast<float>(v[1]), static_cast<float>(v[2])};
        seen |= 1u << graph;
    }
    if (seen != (1u << kNormGraphCount) - 1) Fail(path, line, QStringLiteral("chybí rozsah některého grafu"));
}

}  // namespace

int BuildWho(const QString& whoDir, const QString& coveragePath, const QString& outPath)
{
    WhoDailyNorms who;
    const QDir dir(whoDir);
    for (int t = 0; t < kWhoTableCount; ++t) ReadTable(dir.filePath(kSources[t].file), kSources[t], who, t);
    ReadCoverage(coveragePath, who);
    WriteWhole(outPath, WhoNormFileBytes(who));
    return 0;
}

void WriteWhole(const QString& outPath, const QByteArray& bytes)
{
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FileError(
            QStringLiteral("%1 nelze zapsat: %2").arg(QDir::toNativeSeparators(outPath), out.errorString()));
}

}  // namespace tavlin::tool
