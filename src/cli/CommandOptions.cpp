// The option table and the --help text.
#include "cli/CommandOptions.h"

#include <algorithm>

namespace tavlin {

const std::vector<CommandOption>& CommandOptions()
{
    // An option is one entry here; --help and the manual page list it, and the parser
    // (CommandLine.cpp) gives it its meaning and the modes it belongs to.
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
        {"--velocity", nullptr,
         "přírůstky hmotnosti, délky a obvodu hlavy od předchozího měření, s --evaluate"},
        {"--summary", "SOUHRN.csv|.xlsx",
         "souhrn populace: podíly a průměry Z-skóre s intervaly spolehlivosti, s --evaluate"},
        {"--export", "VÝSTUP.xlsx", "exportuje databázi dětí do sešitu místo otevření okna"},
        {"--sex", "boys|girls|both", "pohlaví exportovaných dětí (výchozí both), s --export"},
        {"--help", nullptr, "vypíše tuto nápovědu", "-h"},
        {"--version", nullptr, "vypíše verzi programu", "-v"},
        // Qt's own options, passed on to it.
        {"-platform", "NÁZEV", "grafická platforma Qt (např. xcb, offscreen)"},
        {"-display", "DISPLEJ", "displej X11"},
        {"-style", "STYL", "vzhled ovládacích prvků Qt"},
    };
    return options;
}

const CommandOption* FindCommandOption(const QString& name)
{
    const auto& options = CommandOptions();
    const auto it = std::find_if(options.begin(), options.end(), [&name](const CommandOption& o) {
        return name == QString::fromUtf8(o.name) || (o.alias && name == QString::fromUtf8(o.alias));
    });
    return it == options.end() ? nullptr : &*it;
}

QString CommandOptionNames(const CommandOption& option)
{
    QString names = QString::fromUtf8(option.name);
    if (option.alias) names += QStringLiteral(", ") + QString::fromUtf8(option.alias);
    return names;
}

QString CommandLineHelp()
{
    QString text = QStringLiteral(
        "Použití: tavlin [VOLBY]\n"
        "Posuzování růstu dětí. Bez voleb otevře okno programu.\n\n"
        "Volby:\n");
    for (const CommandOption& option : CommandOptions()) {
        QString left = CommandOptionNames(option);
        if (option.value) left += QLatin1Char(' ') + QString::fromUtf8(option.value);
        text += QStringLiteral("  %1  %2\n").arg(left, -22).arg(QString::fromUtf8(option.help));
    }
    return text;
}

}  // namespace tavlin
