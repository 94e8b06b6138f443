// The settings value: every key read with its default, and what a save adds to or changes in a
// settings file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <array>

#include "norms/Breastfed.h"
#include "workspace/Settings.h"

using namespace tavlin;

namespace {

IniFile Parsed(const QString& text)
{
    IniFile file;
    file.Parse(text);
    return file;
}

}  // namespace

TEST(SettingsTest, EveryKeyReadsItsValueOrItsDefault)
{
    const Settings defaults = Settings::Read(IniFile());
    EXPECT_EQ(defaults.chart, ChartSettings{});
    EXPECT_TRUE(defaults.chart.correctAge);
    EXPECT_EQ(defaults.backupFolder, QDir::homePath());
    EXPECT_EQ(defaults.pdfFolder, QDir::homePath());
    EXPECT_EQ(defaults.InputFolder(), QDir::homePath());
    EXPECT_EQ(defaults.pdfPageSize, QStringLiteral("A4"));
    EXPECT_EQ(defaults.publisher, QStringLiteral("Tavlin"));
    EXPECT_EQ(defaults.webAddress, QStringLiteral("README.md"));
    EXPECT_EQ(defaults.BreastfedPassPhrase(), DefaultBreastfedPassPhrase());

    // Section and key names in any letter case, as the old settings files have them.
    const Settings read = Settings::Read(Parsed(QStringLiteral(
        "[basic]\nlines=1\nInfants=1\nCorrected age=0\nSelected child=00ff\nBreastfed pass phrase=heslo\n"
        "Printer=Laser\nPaper size=Letter\nPrint to PDF=1\nPrint preview=1\nPDF page size=A5\n"
        "PDF folder=/pdf\n[Backup]\nFolder=/zaloha\n[Window sizes]\nNormal size=1\nWidth=800\n"
        "Height=600\nLeft=-10\nTop=20\n[Exchange]\nFolder=/export\n[About]\nPublisher=Ústav\n"
        "Web address=https://example.org\n")));
    EXPECT_EQ(read.chart, (ChartSettings{true, true, false}));
    EXPECT_EQ(read.selectedChild, QStringLiteral("00ff"));
    EXPECT_EQ(read.BreastfedPassPhrase(), QStringLiteral("heslo"));
    EXPECT_EQ(read.printer, QStringLiteral("Laser"));
    EXPECT_EQ(read.paperSize, QStringLiteral("Letter"));
    EXPECT_TRUE(read.printToPdf);
    EXPECT_TRUE(read.printPreview);
    EXPECT_EQ(read.pdfPageSize, QStringLiteral("A5"));
    EXPECT_EQ(read.pdfFolder, QStringLiteral("/pdf"));
    EXPECT_EQ(read.backupFolder, QStringLiteral("/zaloha"));
    EXPECT_TRUE(read.normalSize);
    EXPECT_EQ((std::array{read.width, read.height, read.left, read.top}), (std::array{800, 600, -10, 20}));
    EXPECT_EQ(read.exchangeFolder, QStringLiteral("/export"));
    EXPECT_EQ(read.InputFolder(), QStringLiteral("/export"));  // none of its own yet
    EXPECT_EQ(read.publisher, QStringLiteral("Ústav"));
    EXPECT_EQ(read.webAddress, QStringLiteral("https://example.org"));

    // A value that is not a number keeps the default; an empty pass phrase is no pass phrase.
    const Settings odd = Settings::Read(Parsed(
        QStringLiteral("[Basic]\nCorrected age=ano\nBreastfed pass phrase=\n[Window sizes]\nWidth=x\n")));
    EXPECT_TRUE(odd.chart.correctAge);
    EXPECT_EQ(odd.width, 0);
    EXPECT_EQ(odd.BreastfedPassPhrase(), DefaultBreastfedPassPhrase());
}

// A save writes the check boxes, the backup folder and the window's state; any other key only
// once its value differs from the file's, so a file nobody changed keeps its text.
TEST(SettingsTest, ASaveChangesOnlyWhatChanged)
{
    const QString kept = QStringLiteral(
        "; by hand\r\n[Basic]\r\nLines=1\r\nInfants=0\r\nPrint preview=2\r\n[Backup]\r\nFolder=/zaloha\r\n"
        "[Window sizes]\r\nNormal size=1\r\nWidth=800\r\nHeight=600\r\nLeft=10\r\nTop=20\r\n");
    IniFile file = Parsed(kept);
    Settings::Read(file).Write(file);
    EXPECT_EQ(file.ToText(), kept);

    IniFile empty;
    Settings::Read(empty).Write(empty);
    EXPECT_EQ(empty.ToText(), QStringLiteral("[Basic]\r\nLines=0\r\nInfants=0\r\n[Backup]\r\nFolder=") +
                                  QDir::homePath() +
                                  QStringLiteral("\r\n[Window sizes]\r\nNormal size=0\r\n"));

    // Turned off, chosen or moved: written. A window that is not in its normal state keeps the
    // bounds of the last one.
    Settings changed = Settings::Read(file);
    changed.chart.correctAge = false;
    changed.selectedChild = QStringLiteral("ab12");
    changed.inputFolder = QStringLiteral("/vstup");
    changed.normalSize = false;
    changed.width = 1;
    changed.Write(file);
    EXPECT_EQ(
        file.ToText(),
        QStringLiteral("; by hand\r\n[Basic]\r\nLines=1\r\nInfants=0\r\nPrint preview=2\r\n"
                       "Corrected age=0\r\nSelected child=ab12\r\n[Backup]\r\nFolder=/zaloha\r\n"
                       "[Window sizes]\r\nNormal size=0\r\nWidth=800\r\nHeight=600\r\nLeft=10\r\nTop=20\r\n"
                       "[Exchange]\r\nInput folder=/vstup\r\n"));
    changed.width = 800;
    EXPECT_EQ(Settings::Read(file), changed);
}

// A value chosen in the window is kept even when it ends where it began, and the keys first chosen
// in a run come before those a save always writes, in the order they were chosen; a key set once
// is written again at every save.
TEST(SettingsTest, ChosenValuesKeepTheirKeysInTheOrderChosen)
{
    IniFile file = Parsed(QStringLiteral("[Basic]\r\nCorrected age=2\r\nSelected child=\r\n"));
    Settings settings = Settings::Read(file);
    settings.Choose(&Settings::exchangeFolder, QStringLiteral("/export"));
    settings.Choose(&Settings::printToPdf, true);
    settings.Choose(&Settings::exchangeFolder, QDir::homePath());  // back to the default
    settings.Choose(&Settings::printToPdf, false);
    settings.Choose(&Settings::pdfPageSize, QStringLiteral("A4"));
    settings.Write(file);
    const QString home = QDir::homePath();
    EXPECT_EQ(file.ToText(),
              QStringLiteral("[Basic]\r\nCorrected age=1\r\nSelected child=\r\nPrint to PDF=0\r\n"
                             "PDF page size=A4\r\nLines=0\r\nInfants=0\r\n[Exchange]\r\nFolder=") +
                  home + QStringLiteral("\r\n[Backup]\r\nFolder=") + home +
                  QStringLiteral("\r\n[Window sizes]\r\nNormal size=0\r\n"));
}

TEST(SettingsTest, LoadedFromTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = SettingsFilePath(dir.path());
    EXPECT_EQ(LoadSettings(path), Settings());  // no file yet
    Settings settings;
    settings.chart.joinPoints = true;
    settings.backupFolder = QStringLiteral("/data/Záloha dětí");
    IniFile file(path);
    settings.Write(file);
    file.Save();
    EXPECT_EQ(LoadSettings(path), settings);
}
