// The command-line parser: the arguments are read once, the mode is chosen from the options
// given, and every option is checked against that mode and its value converted.
#include "cli/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <vector>

#include "base/SystemErrors.h"
#include "charts/ChartCatalogue.h"
#include "cli/CommandOptions.h"
#include "reports/ReportCommands.h"

namespace tavlin {

namespace {

// The chart kinds by name, as a script may prefer them to numbers.
const std::array<const char*, kChartKindCount> kChartKindNames{"HeightTo18",
                                                               "LengthTo2",
                                                               "WeightTo18",
                                                               "WeightTo2",
                                                               "Bmi",
                                                               "WeightForHeightTo100",
                                                               "WeightForHeightOver100",
                                                               "HeadTo3",
                                                               "HeadTo18",
                                                               "Arm",
                                                               "Abdomen",
                                                               "Hip"};

QSize ParseSize(const QString& text)
{
    // Large enough for a printed page at 300 dpi, small enough to stay within memory.
    constexpr int kMinSide = 100;
    constexpr int kMaxSide = 10000;
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})[xX](\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide)
            return {width, height};
    }
    throw ConversionError(
        QStringLiteral(
            "Neplatná velikost obrázku „%1“: zadejte šířku x výšku v pixelech (%2 až %3), např. 566x488.")
            .arg(text)
            .arg(kMinSide)
            .arg(kMaxSide));
}

CommandLineRequest::What ParseWhat(const QString& text, int& kind)
{
    using What = CommandLineRequest::What;
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("charts")) return What::Charts;
    if (word == QLatin1String("table")) return What::Table;
    if (word == QLatin1String("all")) return What::All;
    if (word == QLatin1String("report")) return What::Report;
    try {
        kind = ParseChartKindArgument(text);
    } catch (const ConversionError&) {
        throw ConversionError(
            QStringLiteral("Neznámý tisk „%1“: zadejte druh grafu 0 až 11, charts, table, all nebo report.")
                .arg(text));
    }
    return What::Chart;
}

int ParseSexChoice(const QString& value)
{
    if (value == QLatin1String("boys")) return 0;
    if (value == QLatin1String("girls")) return 1;
    if (value == QLatin1String("both")) return 2;
    throw ConversionError(
        QStringLiteral("Neznámý výběr pohlaví „%1“: zadejte boys, girls nebo both.").arg(value));
}

void CheckOutputName(const QString& output, bool csvAllowed)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || (csvAllowed && suffix == QLatin1String("csv"))) return;
    throw ConversionError(
        csvAllowed ? QStringLiteral("Výstupní soubor „%1“ musí mít příponu .xlsx nebo .csv.").arg(output)
                   : QStringLiteral("Výstupní soubor „%1“ musí mít příponu .xlsx.").arg(output));
}

QString Absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// An option as given: its table entry, the name typed and its value.
struct Given {
    const CommandOption* option;
    QString typed;
    QString value;
    bool Is(const char* name) const { return qstrcmp(option->name, name) == 0; }
};

CommandLineRequest Answer(CommandMode mode)
{
    CommandLineRequest request;
    request.mode = mode;
    return request;
}

CommandLineError Refusal(const QString& what)
{
    return CommandLineError(what, 2);
}

// The options a mode works with, besides Qt's own; the window takes any.
bool BelongsTo(CommandMode mode, const Given& given)
{
    if (given.option->name[1] != '-') return true;  // -platform, -display, -style: Qt's
    static const std::vector<std::pair<CommandMode, std::vector<const char*>>> modes{
        {CommandMode::ChartImage, {"--dir", "--select", "--reference", "--chart", "--png", "--size"}},
        {CommandMode::Report,
         {"--dir", "--select", "--reference", "--table", "--print", "--pdf", "--page-size"}},
        {CommandMode::Evaluate, {"--evaluate", "--output", "--dir", "--flags", "--summary", "--velocity"}},
        {CommandMode::Export, {"--export", "--sex", "--dir"}},
    };
    for (const auto& [m, names] : modes) {
        if (m != mode) continue;
        for (const char* name : names)
            if (given.Is(name)) return true;
        return false;
    }
    return true;
}

CommandMode ChooseMode(const std::vector<Given>& options)
{
    auto has = [&options](const char* name) {
        return std::any_of(options.begin(), options.end(), [name](const Given& g) { return g.Is(name); });
    };
    if (has("--evaluate") && has("--export"))
        throw CommandLineError(QStringLiteral("Volby --evaluate a --export nelze spojit."), 1);
    if (has("--evaluate")) return CommandMode::Evaluate;
    if (has("--export")) return CommandMode::Export;
    if (has("--png")) return CommandMode::ChartImage;
    if (has("--table") || has("--print") || has("--pdf")) return CommandMode::Report;
    return CommandMode::Window;
}

// The value of one option into the request; throws ConversionError naming the value at fault.
void Take(CommandLineRequest& request, const Given& given)
{
    const QString& value = given.value;
    if (given.Is("--dir")) {
        request.folder = QDir::cleanPath(Absolute(value));
    } else if (request.mode == CommandMode::Window) {
        // The window reads nothing else from the command line.
    } else if (given.Is("--select")) {
        request.position = ParsePositionArgument(value);
    } else if (given.Is("--reference")) {
        request.referenceSex = ParseSexArgument(value);
    } else if (given.Is("--chart")) {
        request.kind = ParseChartKindArgument(value);
    } else if (given.Is("--png") || given.Is("--output") || given.Is("--export")) {
        request.output = Absolute(value);
    } else if (given.Is("--size")) {
        request.size = ParseSize(value);
    } else if (given.Is("--table")) {
        request.tableOutput = Absolute(value);
    } else if (given.Is("--print")) {
        request.print = true;
        request.what = ParseWhat(value, request.kind);
    } else if (given.Is("--pdf")) {
        request.pdfOutput = Absolute(value);
    } else if (given.Is("--page-size")) {
        if (!PageSizeFromName(value, request.pageSize))
            throw ConversionError(
                QStringLiteral("Neznámá velikost stránky „%1“: zadejte např. A4, A5, A3 nebo Letter.")
                    .arg(value));
    } else if (given.Is("--evaluate")) {
        request.input = Absolute(value);
    } else if (given.Is("--flags")) {
        request.flags = true;
    } else if (given.Is("--velocity")) {
        request.velocity = true;
    } else if (given.Is("--summary")) {
        request.summary = Absolute(value);
    } else if (given.Is("--sex")) {
        request.sexChoice = ParseSexChoice(value);
    }
}

// What each mode needs beyond its single options.
void CheckComplete(const CommandLineRequest& request, bool haveSelect, bool haveReference)
{
    using What = CommandLineRequest::What;
    switch (request.mode) {
        case CommandMode::ChartImage:
            if (haveSelect == haveReference)
                throw ConversionError(
                    QStringLiteral("Zadejte buď --select POZICE (graf dítěte), nebo --reference POHLAVÍ "
                                   "(referenční graf)."));
            if (request.kind < 0) throw ConversionError(QStringLiteral("Zadejte druh grafu volbou --chart."));
            break;
        case CommandMode::Report:
            if (haveSelect == haveReference)
                throw ConversionError(
                    QStringLiteral("Zadejte buď --select POZICE (dítě), nebo --reference POHLAVÍ "
                                   "(referenční grafy)."));
            if (request.tableOutput.isEmpty() == !request.print)
                throw ConversionError(
                    QStringLiteral("Zadejte buď --table SOUBOR.rtf, nebo --print CO --pdf SOUBOR.pdf."));
            if (!request.tableOutput.isEmpty() && haveReference)
                throw ConversionError(QStringLiteral("Tabulka dat patří k dítěti: zadejte --select POZICE."));
            if (request.print && request.pdfOutput.isEmpty())
                throw ConversionError(QStringLiteral("Zadejte soubor PDF volbou --pdf."));
            if (haveReference && request.what == What::Report)
                throw ConversionError(
                    QStringLiteral("Zpráva o růstu patří k dítěti: zadejte --select POZICE."));
            if (haveReference && (request.what == What::Table || request.what == What::All))
                throw ConversionError(QStringLiteral(
                    "Referenční grafy se tisknou bez tabulky: zadejte druh grafu nebo charts."));
            break;
        case CommandMode::Evaluate:
            // The summary alone needs no table.
            if (request.output.isEmpty() && request.summary.isEmpty())
                throw ConversionError(QStringLiteral("Zadejte výstupní soubor volbou --output."));
            if (!request.output.isEmpty()) CheckOutputName(request.output, true);
            if (!request.summary.isEmpty()) CheckOutputName(request.summary, true);
            if (request.summary == request.output)
                throw ConversionError(
                    QStringLiteral("Souhrn (--summary) a tabulka (--output) musí být různé soubory."));
            break;
        case CommandMode::Export:
            CheckOutputName(request.output, false);
            break;
        default:
            break;
    }
}

}  // namespace

QString CommandLineError::text() const
{
    if (status_ == 2) return QStringLiteral("tavlin: %1\nNápověda: tavlin --help\n").arg(message());
    return QStringLiteral("tavlin: %1\n").arg(WithCzechSystemErrors(message()));
}

int ParseChartKindArgument(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok && number >= 0 && number < kChartKindCount) return number;
    for (int k = 0; k < kChartKindCount; ++k)
        if (text.compare(QLatin1String(kChartKindNames[k]), Qt::CaseInsensitive) == 0) return k;
    throw ConversionError(
        QStringLiteral("Neznámý druh grafu „%1“: zadejte číslo 0 až 11 nebo název, např. HeightTo18.")
            .arg(text));
}

int ParseSexArgument(const QString& text)
{
    const QString word = text.toLower();
    if (word == QLatin1String("0") || word == QStringLiteral("chlapec") || word == QStringLiteral("chlapci"))
        return 0;
    if (word == QLatin1String("1") || word == QStringLiteral("dívka") || word == QStringLiteral("dívky"))
        return 1;
    throw ConversionError(
        QStringLiteral("Neznámé pohlaví „%1“: zadejte 0 (chlapec) nebo 1 (dívka).").arg(text));
}

int ParsePositionArgument(const QString& text)
{
    bool ok = false;
    const int position = text.toInt(&ok);
    if (!ok || position < 0)
        throw ConversionError(
            QStringLiteral("Neplatná pozice dítěte „%1“: zadejte celé číslo od 0.").arg(text));
    return position;
}

CommandLineRequest ParseCommandLine(const QStringList& arguments)
{
    // The options and their values, in order; --help and --version answer at once.
    std::vector<Given> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const CommandOption* option = FindCommandOption(argument);
        if (!option) {
            if (argument.startsWith(QLatin1Char('-')))
                throw Refusal(QStringLiteral("neznámá volba „%1“.").arg(argument));
            throw Refusal(QStringLiteral("nečekaný argument „%1“.").arg(argument));
        }
        if (qstrcmp(option->name, "--help") == 0) return Answer(CommandMode::Help);
        if (qstrcmp(option->name, "--version") == 0) return Answer(CommandMode::Version);
        if (!option->value) {
            options.push_back({option, argument, {}});
            continue;
        }
        // The next argument is the value, unless it is missing or is itself an option.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty() ||
            FindCommandOption(arguments.at(i + 1)))
            throw Refusal(
                QStringLiteral("volbě %1 chybí hodnota %2.").arg(argument, QString::fromUtf8(option->value)));
        options.push_back({option, argument, arguments.at(++i)});
    }

    CommandLineRequest request;
    request.mode = ChooseMode(options);
    bool haveSelect = false;
    bool haveReference = false;
    try {
        for (const Given& given : options) {
            if (!BelongsTo(request.mode, given))
                throw ConversionError(QStringLiteral("Neznámý argument „%1“.").arg(given.typed));
            Take(request, given);
            haveSelect |= given.Is("--select");
            haveReference |= given.Is("--reference");
        }
        CheckComplete(request, haveSelect, haveReference);
    } catch (const ConversionError& error) {
        throw CommandLineError(error.message(), 1);
    }
    return request;
}

}  // namespace tavlin
