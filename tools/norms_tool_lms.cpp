// tavlin-norms build/show/zscore/normal/quantile: the norm file from the reference CSVs, and
// command-line access to the same evaluation the program uses.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/Errors.h"
#include "base/LittleEndian.h"
#include "norms/DerivedMeasures.h"
#include "norms/Norms.h"
#include "norms/Stat.h"
#include "tools/NormsTool.h"

namespace tavlin::tool {
namespace {

constexpr const char* kSexFileNames[2] = {"boys", "girls"};
constexpr const char* kGraphNames[kNormGraphCount] = {"HeightForAge",    "WeightForAge", "BmiForAge",
                                                      "WeightForHeight", "HeadForAge",   "AbdomenForAge",
                                                      "HipForAge",       "ArmForAge"};

// Numbers in the tool's arguments and CSVs always use '.', whatever the locale.
bool ParseDouble(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return false;
    const char* first = s.data();
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

double DoubleArgument(const QString& text, const char* what)
{
    double value = 0;
    if (!ParseDouble(text, value))
        throw ConversionError(QStringLiteral("%1: '%2' není platné číslo").arg(QLatin1String(what), text));
    return value;
}

int IntArgument(const QString& text, const char* what, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw ConversionError(QStringLiteral("%1: '%2' není celé číslo %3 až %4")
                                  .arg(QLatin1String(what), text)
                                  .arg(low)
                                  .arg(high));
    return value;
}

void AppendFloat(QByteArray& out, double value)
{
    char bytes[4];
    PutLittleEndian(bytes, static_cast<float>(value));
    out.append(bytes, 4);
}

[[noreturn]] void CsvError(const QString& path, int line, const QString& what)
{
    throw ConversionError(
        QStringLiteral("%1, řádek %2: %3").arg(QDir::toNativeSeparators(path)).arg(line).arg(what));
}

// One table of 181 points; throws naming file and line.
std::array<NormRecord, kNormPoints> ReadLmsCsv(const QString& path, int graph)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileError(QStringLiteral("%1: soubor nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    std::array<NormRecord, kNormPoints> records{};
    int lineNumber = 0;
    int rows = 0;
    bool padding = false;
    double previousX = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != QLatin1String("x,L,M,S"))
                CsvError(path, lineNumber, QStringLiteral("očekávána hlavička x,L,M,S"));
            continue;
        }
        if (line.isEmpty()) continue;
        if (rows == kNormPoints)
            CsvError(path, lineNumber, QStringLiteral("více než %1 řádků hodnot").arg(kNormPoints));
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 4) CsvError(path, lineNumber, QStringLiteral("očekávány 4 hodnoty x,L,M,S"));
        double v[4];
        for (int k = 0; k < 4; ++k)
            if (!ParseDouble(fields[k], v[k]))
                CsvError(path, lineNumber, QStringLiteral("'%1' není platné číslo").arg(fields[k]));
        const bool zeroRow = v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
        if (graph == WeightForHeight && zeroRow && rows > 0) {
            padding = true;
        } else {
            if (padding) CsvError(path, lineNumber, QStringLiteral("hodnoty po nulových řádcích výplně"));
            if (v[1] == 0 || !(v[2] > 0) || !(v[3] > 0))
                CsvError(path, lineNumber, QStringLiteral("L musí být nenulové, M a S kladné"));
            if (graph == WeightForHeight) {
                if (!(v[0] > 0) || (rows > 0 && !(v[0] > previousX)))
                    CsvError(path, lineNumber, QStringLiteral("výšky musí být kladné a rostoucí"));
            } else if (std::fabs(v[0] - rows / 10.0) > 1e-6) {
                // The lookups find a point by its age i/10.
                CsvError(path, lineNumber, QStringLiteral("věk %1 místo %2").arg(fields[0]).arg(rows / 10.0));
            }
            previousX = v[0];
        }
        records[rows] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                         static_cast<float>(v[3])};
        ++rows;
    }
    if (rows != kNormPoints)
        CsvError(path, lineNumber, QStringLiteral("%1 řádků hodnot místo %2").arg(rows).arg(kNormPoints));
    return records;
}

int Build(const QString& lmsDir, const QString& outPath)
{
    const QDir dir(lmsDir);
    if (!dir.exists())
        throw FileError(QStringLiteral("Složka %1 neexistuje").arg(QDir::toNativeSeparators(lmsDir)));
    auto norms = std::make_unique<NormTables>();
    for (int sex = 0; sex < 2; ++sex) {
        for (int graph = 0; graph < kNormGraphCount; ++graph) {
            const QString pattern =
                QStringLiteral("%1-*-%2.csv").arg(graph).arg(QLatin1String(kSexFileNames[sex]));
            const QStringList found = dir.entryList({pattern}, QDir::Files, QDir::Name);
            if (found.isEmpty()) continue;
            if (found.size() > 1)
                throw FileError(
                    QStringLiteral("Složka %1 má více souborů %2: %3")
                        .arg(QDir::toNativeSeparators(lmsDir), pattern, found.join(QLatin1String(", "))));
            norms->tables[sex][graph] = ReadLmsCsv(dir.filePath(found.first()), graph);
            norms->availability[sex] |= static_cast<std::uint8_t>(1u << graph);
        }
    }

    QByteArray bytes;
    bytes.reserve(kNormFileSize);
    bytes.append(static_cast<char>(norms->availability[0]));
    bytes.append(static_cast<char>(norms->availability[1]));
    bytes.append(14, '\0');
    for (const auto& sex : norms->tables)
        for (const auto& graph : sex)
            for (const NormRecord& r : graph) {
                AppendFloat(bytes, r.X);
                AppendFloat(bytes, r.L);
                AppendFloat(bytes, r.M);
                AppendFloat(bytes, r.S);
            }

    // Written beside the target and renamed: a failed build never leaves half a file.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FileError(
            QStringLiteral("%1 nelze zapsat: %2").arg(QDir::toNativeSeparators(outPath), out.errorString()));
    return 0;
}

std::unique_ptr<NormTables> Load(const QString& path)
{
    auto norms = std::make_unique<NormTables>();
    ReadNormFile(*norms, path);
    return norms;
}

int Show(const QString& path)
{
    const auto norms = Load(path);
    for (int sex = 0; sex < 2; ++sex) {
        std::printf("%s (sex %d):\n", kSexFileNames[sex], sex);
        for (int graph = 0; graph < kNormGraphCount; ++graph) {
            const auto& points = norms->Graph(sex, graph);
            if (!norms->IsAvailable(sex, graph)) {
                std::printf("  %d %-16s absent\n", graph, kGraphNames[graph]);
                continue;
            }
            int last = kNormPoints - 1;
            if (graph == WeightForHeight)
                while (last > 0 && points[last].X == 0) --last;
            std::printf("  %d %-16s %g .. %g %s (%d points)\n", graph, kGraphNames[graph],
                        double(points[0].X), double(points[last].X), graph == WeightForHeight ? "cm" : "y",
                        last + 1);
        }
    }
    return 0;
}

int ZScoreCommand(const QStringList& args)
{
    const auto norms = Load(args[0]);
    const int sex = IntArgument(args[1], "SEX", 0, 1);
    const int graph = IntArgument(args[2], "GRAPH", 0, kNormGraphCount - 1);
    const double x = DoubleArgument(args[3], "X");
    const double value = DoubleArgument(args[4], "VALUE");
    if (!norms->IsAvailable(sex, graph))
        throw ConversionError(
            QStringLiteral("Graf %1 pro pohlaví %2 v souboru norem chybí").arg(graph).arg(sex));
    if (!(value > 0)) throw ConversionError(QStringLiteral("VALUE musí být kladné"));
    const LmsParameters p = NormParametersAt(*norms, sex, graph, x);
    const double z = ZScore(*norms, sex, graph, value, x);
    const int percentile = Percentile(*norms, sex, graph, value, x);
    std::printf("%.17g %.17g %.17g %.17g %d\n", double(p.L), double(p.M), double(p.S), z, percentile);
    return 0;
}

}  // namespace

const char* NormsUsage()
{
    return "usage: tavlin-norms COMMAND ...\n"
           "  build LMS_DIR OUT.bin                      norm file from <g>-<Name>-<boys|girls>.csv tables\n"
           "  build-who WHO_DIR COVERAGE.csv OUT.bin     second norm file from WHO's daily tables\n"
           "  build-velocity VELOCITY_DIR OUT.bin        increment norm file from WHO's velocity tables\n"
           "  show FILE.bin                              available graphs and their abscissa ranges\n"
           "  zscore FILE.bin SEX GRAPH X VALUE          prints L M S Z P\n"
           "  normal Z                                   standard normal distribution at Z\n"
           "  quantile P                                 its inverse at P\n"
           "  seal --passphrase TEXT IN.csv OUT.tvk      enciphers a breastfed-infant table\n"
           "  open --passphrase TEXT FILE.tvk            prints a breastfed-infant table\n";
}

int RunLmsCommand(const QString& command, const QStringList& args)
{
    // Output with '.', whatever locale the environment asks for.
    std::setlocale(LC_NUMERIC, "C");
    if (command == QLatin1String("build-who")) {
        if (args.size() != 3) {
            std::fputs(NormsUsage(), stderr);
            return 2;
        }
        return BuildWho(args[0], args[1], args[2]);
    }
    if (command == QLatin1String("build-velocity")) {
        if (args.size() != 2) {
            std::fputs(NormsUsage(), stderr);
            return 2;
        }
        return BuildVelocity(args[0], args[1]);
    }
    const qsizetype expected = command == QLatin1String("build")    ? 2
                               : command == QLatin1String("zscore") ? 5
                                                                    : 1;
    if (args.size() != expected) {
        std::fputs(NormsUsage(), stderr);
        return 2;
    }
    if (command == QLatin1String("build")) return Build(args[0], args[1]);
    if (command == QLatin1String("show")) return Show(args[0]);
    if (command == QLatin1String("zscore")) return ZScoreCommand(args);
    if (command == QLatin1String("normal")) {
        std::printf("%.17g\n", NormalDistribution(DoubleArgument(args[0], "Z")));
        return 0;
    }
    if (command == QLatin1String("quantile")) {
        const double p = DoubleArgument(args[0], "P");
        if (!(p > 0 && p < 1)) throw ConversionError(QStringLiteral("P musí ležet mezi 0 a 1"));
        std::printf("%.17g\n", NormalQuantile(p));
        return 0;
    }
    std::fputs(NormsUsage(), stderr);
    return 2;
}

}  // namespace tavlin::tool
