// The option table, --help and --version, and the refusal of unknown options and missing values.
#include "app/CommandLine.h"

#include <algorithm>

#include "app/Version.h"

namespace tavlin {

const std::vector<CommandOption>& CommandOptions()
{
    // Add an option here with one line; --help lists it and the check accepts it.
    static const std::vector<CommandOption> options{
        {"--dir", "SLOŽKA", "složka programu s daty a nastavením (jinak složka, kde je program)"},
        {"--png", "SOUBOR.png", "nakreslí graf do obrázku PNG místo otevření okna"},
        {"--select", "POZICE", "dítě na této pozici v souboru dětí (od 0), s --png, --table nebo --print"},
        {"--reference", "POHLAVÍ", "referenční grafy: 0 nebo chlapci, 1 nebo dívky, s --png nebo --print"},
        {"--chart", "DRUH", "druh grafu: číslo 0 až 11 nebo název (např. HeightTo18), s --png"},
        {"--size", "ŠxV", "velikost obrázku v pixelech (výchozí 566x488), s --png"},
        {"--table", "SOUBOR.rtf", "zapíše tabulku dat dítěte (RTF) místo otevření okna"},
        {"--print", "CO", "vytiskne do PDF: graf 0 až 11 (nebo název), charts, table, all nebo report"},
        {"--pdf", "SOUBOR.pdf", "soubor PDF pro --print"},
        {"--page-size", "FORMÁT", "velikost stránky pro --print (výchozí A4; A3, A5, Letter ...)"},
        {"--evaluate", "VSTUP.csv", "vyhodnotí soubor externích dat (s --output) místo otevření okna"},
        {"--output", "VÝSTUP.xlsx|.csv", "sešit nebo text CSV s výsledky, s --evaluate"},
        {"--flags", nullptr, "ke každému Z-skóre sloupec příznaku nepravděpodobné hodnoty, s --evaluate"},
        {"--export", "VÝSTUP.xlsx", "exportuje databázi dětí do sešitu místo otevření okna"},
        {"--sex", "boys|girls|both", "pohlaví exportovaných dětí (výchozí both), s --export"},
        {"--help", nullptr, "vypíše tuto nápovědu"},
        {"--version", nullptr, "vypíše verzi programu"},
        // Qt's own options, passed on to it.
        {"-platform", "NÁZEV", "grafická platforma Qt (např. xcb, offscreen)"},
        {"-display", "DISPLEJ", "displej X11"},
        {"-style", "STYL", "vzhled ovládacích prvků Qt"},
    };
    return options;
}

namespace {

const CommandOption* FindOption(const QString& name)
{
    const auto& options = CommandOptions();
    const auto it = std::find_if(options.begin(), options.end(), [&name](const CommandOption& o) {
        return name == QString::fromUtf8(o.name);
    });
    return it == options.end() ? nullptr : &*it;
}

CommandLineVerdict Refuse(const QString& what)
{
    return {true, 2, {}, QStringLiteral("tavlin: %1\nNápověda: tavlin --help\n").arg(what)};
}

}  // namespace

QString CommandLineHelp()
{
    QString text = QStringLiteral(
        "Použití: tavlin [VOLBY]\n"
        "Posuzování růstu dětí. Bez voleb otevře okno programu.\n\n"
        "Volby:\n");
    for (const CommandOption& option : CommandOptions()) {
        QString left = QString::fromUtf8(option.name);
        if (option.value) left += QLatin1Char(' ') + QString::fromUtf8(option.value);
        text += QStringLiteral("  %1  %2\n").arg(left, -22).arg(QString::fromUtf8(option.help));
    }
    return text;
}

CommandLineVerdict CheckCommandLine(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const CommandOption* option = FindOption(argument);
        if (!option) {
            if (argument.startsWith(QLatin1Char('-')))
                return Refuse(QStringLiteral("neznámá volba „%1“.").arg(argument));
            return Refuse(QStringLiteral("nečekaný argument „%1“.").arg(argument));
        }
        if (argument == QLatin1String("--help")) return {true, 0, CommandLineHelp(), {}};
        if (argument == QLatin1String("--version"))
            return {true, 0, QStringLiteral("Tavlin %1\n").arg(ProgramVersion()), {}};
        if (!option->value) continue;
        // The next argument is the value, unless it is missing or is itself an option.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty() || FindOption(arguments.at(i + 1)))
            return Refuse(
                QStringLiteral("volbě %1 chybí hodnota %2.").arg(argument, QString::fromUtf8(option->value)));
        ++i;
    }
    return {};
}

}  // namespace tavlin
