// tavlin-manpage: writes the manual page tavlin(1) from the program's own option table, the one
// --help prints, so that the two cannot disagree.
#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

#include "cli/CommandOptions.h"
#include "cli/Version.h"

using namespace tavlin;

namespace {

// Text as troff reads it: backslashes and hyphens escaped, no line taken for a request.
QString Roff(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString ManPage()
{
    const QString version = ProgramVersion();
    QString page = QStringLiteral(
                       "'\\\" -*- coding: UTF-8 -*-\n"
                       ".TH TAVLIN 1 \"\" \"Tavlin %1\" \"Uživatelské příkazy\"\n"
                       // Czech words broken by English hyphenation rules read wrong: none at all.
                       ".nh\n"
                       ".ad l\n"
                       ".SH JMÉNO\n"
                       "tavlin \\- posuzování růstu dětí\n"
                       ".SH POUŽITÍ\n"
                       ".B tavlin\n"
                       "[\\fIVOLBY\\fR]\n"
                       ".SH POPIS\n"
                       "Tavlin vede malou databázi dětí a jejich měření (výška nebo délka, hmotnost, "
                       "obvod hlavy, paže, břicha a boků), počítá věk, BMI, percentily, Z\\-skóre a "
                       "výškový věk podle růstových referencí LMS a kreslí percentilové grafy růstu.\n"
                       ".PP\n"
                       "Bez voleb otevře okno programu. Volby \\fB\\-\\-png\\fR, \\fB\\-\\-table\\fR, "
                       "\\fB\\-\\-print\\fR, \\fB\\-\\-evaluate\\fR a \\fB\\-\\-export\\fR místo okna "
                       "zapíší soubor a skončí; displej k tomu není potřeba.\n"
                       ".SH VOLBY\n")
                       .arg(version);
    for (const CommandOption& option : CommandOptions()) {
        page += QStringLiteral(".TP\n\\fB%1\\fR").arg(Roff(QString::fromUtf8(option.name)));
        if (option.alias) page += QStringLiteral(", \\fB%1\\fR").arg(Roff(QString::fromUtf8(option.alias)));
        if (option.value) page += QStringLiteral(" \\fI%1\\fR").arg(Roff(QString::fromUtf8(option.value)));
        page += QLatin1Char('\n') + Roff(QString::fromUtf8(option.help)) + QLatin1Char('\n');
    }
    page += QStringLiteral(
        ".SH SOUBORY\n"
        ".TP\n"
        "\\fI~/.local/share/tavlin\\fR\n"
        "Data a nastavení instalovaného programu (\\fI$XDG_DATA_HOME/tavlin\\fR), pro každého "
        "uživatele zvlášť: děti \\fIpeda.tvl\\fR, měření \\fImeda.tvl\\fR, jejich předchozí stav "
        "\\fIpeda.~tvl\\fR a \\fImeda.~tvl\\fR a nastavení \\fItavlin.ini\\fR.\n"
        ".TP\n"
        "\\fI/usr/share/tavlin\\fR\n"
        "Růstové normy \\fInormy.bin\\fR, tabulky kojených dětí (\\fI*.tvk\\fR), strany metodiky a "
        "návody v PDF.\n"
        ".PP\n"
        "Složka, ve které je vedle programu soubor \\fInormy.bin\\fR a do které lze zapisovat, je "
        "přenosná: data a nastavení zůstávají v ní.\n"
        ".SH NÁVRATOVÝ KÓD\n"
        "0 po úspěchu, 1 když soubor nelze přečíst nebo zapsat, 2 při neznámé volbě nebo chybějící "
        "hodnotě.\n"
        ".SH PŘÍKLADY\n"
        "Graf výšky prvního dítěte do obrázku:\n"
        ".PP\n"
        ".RS\n"
        "tavlin \\-\\-select 0 \\-\\-chart 0 \\-\\-png vyska.png\n"
        ".RE\n"
        ".PP\n"
        "Vyhodnocení externích dat do sešitu:\n"
        ".PP\n"
        ".RS\n"
        "tavlin \\-\\-evaluate mereni.csv \\-\\-output vysledky.xlsx\n"
        ".RE\n");
    return page;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: tavlin-manpage OUT.1\n", stderr);
        return 2;
    }
    QSaveFile file(args.at(1));
    const QByteArray text = ManPage().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "tavlin-manpage: %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
