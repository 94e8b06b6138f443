// The one parse of the command line: the mode it chooses, the options each mode takes, the values
// it converts, and the refusals with their exit status and Czech text.
#include <gtest/gtest.h>

#include <QDir>

#include "cli/CommandLine.h"
#include "cli/CommandOptions.h"
#include "cli/ProgramFolders.h"

namespace tavlin {
namespace {

QStringList Line(std::initializer_list<const char*> arguments)
{
    QStringList line{QStringLiteral("tavlin")};
    for (const char* argument : arguments) line << QString::fromUtf8(argument);
    return line;
}

struct ModeCase {
    std::initializer_list<const char*> arguments;
    CommandMode mode;
};

TEST(CommandLineTest, ChoosesOneModeFromTheOptionsGiven)
{
    const ModeCase cases[] = {
        {{}, CommandMode::Window},
        {{"--dir", "data"}, CommandMode::Window},
        // The window takes any known option and reads none but --dir.
        {{"--select", "x", "--sex", "all", "--flags"}, CommandMode::Window},
        {{"--help"}, CommandMode::Help},
        {{"-h"}, CommandMode::Help},
        {{"--version"}, CommandMode::Version},
        {{"--dir", "data", "-v"}, CommandMode::Version},
        // Answered at once: what follows is not looked at.
        {{"--help", "--bogus"}, CommandMode::Help},
        {{"--select", "0", "--chart", "0", "--png", "a.png"}, CommandMode::ChartImage},
        {{"--select", "0", "--table", "a.rtf"}, CommandMode::Report},
        {{"--reference", "1", "--print", "charts", "--pdf", "a.pdf"}, CommandMode::Report},
        {{"--evaluate", "in.csv", "--output", "out.csv", "--flags"}, CommandMode::Evaluate},
        {{"--evaluate", "in.csv", "--summary", "souhrn.xlsx"}, CommandMode::Evaluate},
        {{"--dir", "data", "--export", "out.xlsx", "--sex", "girls"}, CommandMode::Export},
        // Qt's own options go with every mode.
        {{"--evaluate", "in.csv", "--output", "out.xlsx", "-platform", "offscreen"}, CommandMode::Evaluate},
        {{"-style", "fusion", "--select", "0", "--chart", "1", "--png", "a.png"}, CommandMode::ChartImage},
    };
    for (const ModeCase& c : cases) {
        const QStringList line = Line(c.arguments);
        EXPECT_EQ(ParseCommandLine(line).mode, c.mode) << line.join(QLatin1Char(' ')).toStdString();
    }
}

struct RefusalCase {
    std::initializer_list<const char*> arguments;
    int status;
    const char* message;
};

TEST(CommandLineTest, RefusesWhatItCannotCarryOut)
{
    const RefusalCase cases[] = {
        // The line itself: status 2, with the way to the help.
        {{"--bogus"}, 2, "neznámá volba „--bogus“."},
        {{"--bogus", "--help"}, 2, "neznámá volba „--bogus“."},
        {{"stray"}, 2, "nečekaný argument „stray“."},
        {{"--dir"}, 2, "volbě --dir chybí hodnota SLOŽKA."},
        {{"--dir", "--png", "x.png"}, 2, "volbě --dir chybí hodnota SLOŽKA."},
        {{"--dir", ""}, 2, "volbě --dir chybí hodnota SLOŽKA."},
        {{"--png", "out.png", "--chart", "-h"}, 2, "volbě --chart chybí hodnota DRUH."},
        // A mode that cannot work with the line: status 1.
        {{"--evaluate", "a.csv", "--export", "b.xlsx"}, 1, "Volby --evaluate a --export nelze spojit."},
        {{"--png", "a.png", "--table", "b.rtf", "--select", "0", "--chart", "0"},
         1,
         "Neznámý argument „--table“."},
        {{"--export", "b.xlsx", "--flags"}, 1, "Neznámý argument „--flags“."},
        {{"--select", "0", "--table", "a.rtf", "--velocity"}, 1, "Neznámý argument „--velocity“."},
        {{"--evaluate", "a.csv", "--output", "b.csv", "--select", "0"}, 1, "Neznámý argument „--select“."},
        {{"--png", "a.png", "--select", "-1", "--chart", "0"},
         1,
         "Neplatná pozice dítěte „-1“: zadejte celé číslo od 0."},
        {{"--png", "a.png", "--select", "0", "--chart", "12"},
         1,
         "Neznámý druh grafu „12“: zadejte číslo 0 až 11 nebo název, např. HeightTo18."},
        {{"--png", "a.png", "--reference", "2", "--chart", "0"},
         1,
         "Neznámé pohlaví „2“: zadejte 0 (chlapec) nebo 1 (dívka)."},
        {{"--png", "a.png", "--select", "0", "--chart", "0", "--size", "99x600"},
         1,
         "Neplatná velikost obrázku „99x600“: zadejte šířku x výšku v pixelech (100 až 10000), např. "
         "566x488."},
        {{"--png", "a.png", "--select", "0", "--reference", "0", "--chart", "0"},
         1,
         "Zadejte buď --select POZICE (graf dítěte), nebo --reference POHLAVÍ (referenční graf)."},
        {{"--png", "a.png", "--select", "0"}, 1, "Zadejte druh grafu volbou --chart."},
        {{"--pdf", "a.pdf", "--select", "0"},
         1,
         "Zadejte buď --table SOUBOR.rtf, nebo --print CO --pdf SOUBOR.pdf."},
        {{"--print", "all", "--select", "0"}, 1, "Zadejte soubor PDF volbou --pdf."},
        {{"--print", "vše", "--select", "0", "--pdf", "a.pdf"},
         1,
         "Neznámý tisk „vše“: zadejte druh grafu 0 až 11, charts, table, all nebo report."},
        {{"--table", "a.rtf", "--reference", "0"}, 1, "Tabulka dat patří k dítěti: zadejte --select POZICE."},
        {{"--print", "table", "--reference", "0", "--pdf", "a.pdf"},
         1,
         "Referenční grafy se tisknou bez tabulky: zadejte druh grafu nebo charts."},
        {{"--print", "report", "--reference", "0", "--pdf", "a.pdf"},
         1,
         "Zpráva o růstu patří k dítěti: zadejte --select POZICE."},
        {{"--print", "all", "--select", "0", "--pdf", "a.pdf", "--page-size", "A9x"},
         1,
         "Neznámá velikost stránky „A9x“: zadejte např. A4, A5, A3 nebo Letter."},
        {{"--evaluate", "a.csv"}, 1, "Zadejte výstupní soubor volbou --output."},
        {{"--evaluate", "a.csv", "--summary", "s.csv", "--output", "s.csv"},
         1,
         "Souhrn (--summary) a tabulka (--output) musí být různé soubory."},
        {{"--export", "b.xlsx", "--summary", "s.csv"}, 1, "Neznámý argument „--summary“."},
        {{"--export", "b.xlsx", "--sex", "all"},
         1,
         "Neznámý výběr pohlaví „all“: zadejte boys, girls nebo both."},
    };
    for (const RefusalCase& c : cases) {
        const QStringList line = Line(c.arguments);
        const std::string shown = line.join(QLatin1Char(' ')).toStdString();
        try {
            ParseCommandLine(line);
            ADD_FAILURE() << shown << ": accepted";
        } catch (const CommandLineError& error) {
            EXPECT_EQ(error.status(), c.status) << shown;
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << shown;
        }
    }
}

TEST(CommandLineTest, OutputNamesMustSuitTheMode)
{
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("b.txt"));
    try {
        ParseCommandLine(Line({"--evaluate", "a.csv", "--output", "b.txt"}));
        ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Výstupní soubor „%1“ musí mít příponu .xlsx nebo .csv.").arg(absolute));
    }
    EXPECT_THROW(ParseCommandLine(Line({"--export", "b.csv"})), CommandLineError);
    EXPECT_NO_THROW(ParseCommandLine(Line({"--export", "b.XLSX"})));
    EXPECT_NO_THROW(ParseCommandLine(Line({"--evaluate", "a.csv", "--output", "b.Csv"})));
    EXPECT_THROW(ParseCommandLine(Line({"--evaluate", "a.csv", "--summary", "s.txt"})), CommandLineError);
    EXPECT_THROW(ParseCommandLine(Line({"--evaluate", "a.csv", "--output", "b.csv", "--summary", "s"})),
                 CommandLineError);
}

TEST(CommandLineTest, ErrorTextsAsTheProgramPrintsThem)
{
    EXPECT_EQ(CommandLineError(QStringLiteral("neznámá volba „-x“."), 2).text(),
              QStringLiteral("tavlin: neznámá volba „-x“.\nNápověda: tavlin --help\n"));
    EXPECT_EQ(CommandLineError(QStringLiteral("Neznámý argument „--flags“."), 1).text(),
              QStringLiteral("tavlin: Neznámý argument „--flags“.\n"));
}

TEST(CommandLineTest, ConvertsValuesIntoTheRequest)
{
    const CommandLineRequest png =
        ParseCommandLine(Line({"--dir", "/data/skola/../mš/", "--png", "/vystup/g.png", "--select", "3",
                               "--chart", "weightto18", "--size", "800X600", "--select", "4"}));
    EXPECT_EQ(png.folder, QStringLiteral("/data/mš"));
    EXPECT_EQ(png.output, QStringLiteral("/vystup/g.png"));
    EXPECT_EQ(png.position, 4);  // the last one given
    EXPECT_EQ(png.referenceSex, -1);
    EXPECT_EQ(png.kind, 2);
    EXPECT_EQ(png.size, QSize(800, 600));

    const CommandLineRequest relative =
        ParseCommandLine(Line({"--dir", "data", "--reference", "dívky", "--print", "HeadTo3", "--pdf",
                               "t.pdf", "--page-size", "A5"}));
    EXPECT_EQ(relative.folder, QDir::current().absoluteFilePath(QStringLiteral("data")));
    EXPECT_EQ(relative.pdfOutput, QDir::current().absoluteFilePath(QStringLiteral("t.pdf")));
    EXPECT_EQ(relative.referenceSex, 1);
    EXPECT_TRUE(relative.print);
    EXPECT_EQ(relative.what, CommandLineRequest::What::Chart);
    EXPECT_EQ(relative.kind, 7);
    EXPECT_EQ(relative.pageSize.id(), QPageSize::A5);

    const CommandLineRequest plain = ParseCommandLine(Line({"--select", "0", "--table", "/vystup/t.rtf"}));
    EXPECT_TRUE(plain.folder.isEmpty());
    EXPECT_EQ(plain.tableOutput, QStringLiteral("/vystup/t.rtf"));
    EXPECT_FALSE(plain.print);
    EXPECT_EQ(plain.pageSize.id(), QPageSize::A4);

    const CommandLineRequest evaluate =
        ParseCommandLine(Line({"--evaluate", "/vystup/in.csv", "--flags", "--output", "/vystup/out.xlsx"}));
    EXPECT_EQ(evaluate.input, QStringLiteral("/vystup/in.csv"));
    EXPECT_EQ(evaluate.output, QStringLiteral("/vystup/out.xlsx"));
    EXPECT_TRUE(evaluate.flags);
    EXPECT_FALSE(evaluate.velocity);
    EXPECT_TRUE(
        ParseCommandLine(Line({"--evaluate", "/vystup/in.csv", "--output", "/vystup/o.csv", "--velocity"}))
            .velocity);
    EXPECT_TRUE(evaluate.summary.isEmpty());
    EXPECT_EQ(ParseCommandLine(Line({"--evaluate", "/vystup/in.csv", "--summary", "/vystup/s.csv"})).summary,
              QStringLiteral("/vystup/s.csv"));

    const CommandLineRequest exported =
        ParseCommandLine(Line({"--export", "/vystup/e.xlsx", "--sex", "boys"}));
    EXPECT_EQ(exported.output, QStringLiteral("/vystup/e.xlsx"));
    EXPECT_EQ(exported.sexChoice, 0);
    EXPECT_EQ(ParseCommandLine(Line({"--export", "/vystup/e.xlsx"})).sexChoice, 2);
}

TEST(CommandLineTest, HelpListsEveryOptionOnceWithItsAlias)
{
    const QString help = CommandLineHelp();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Použití: tavlin [VOLBY]\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("\n  --dir SLOŽKA            složka programu s daty")));
    EXPECT_TRUE(help.contains(QStringLiteral("\n  --help, -h              vypíše tuto nápovědu\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("\n  --version, -v           vypíše verzi programu\n")));
    for (const CommandOption& option : CommandOptions()) {
        EXPECT_EQ(FindCommandOption(QString::fromUtf8(option.name)), &option);
        EXPECT_EQ(help.count(QStringLiteral("\n  ") + QString::fromUtf8(option.name)), 1) << option.name;
    }
}

TEST(CommandLineTest, FoldersOfTheDirOption)
{
    // Without norms beside the executable nor in an installation, the executable's folder.
    const ProgramFolders own =
        ResolveProgramFolders({}, QStringLiteral("/nonexistent/bin"), QStringLiteral("/u"));
    EXPECT_EQ(own.reference, QStringLiteral("/nonexistent/bin"));
    const ProgramFolders given = ResolveProgramFolders(
        QStringLiteral("/data/skola/../mš/"), QStringLiteral("/nonexistent/bin"), QStringLiteral("/u"));
    EXPECT_EQ(given.data, QStringLiteral("/data/mš"));
    EXPECT_EQ(given.reference, QStringLiteral("/data/mš"));
}

}  // namespace
}  // namespace tavlin
