// The settings file's keys, their sections and defaults, and how each is kept.
#include "workspace/Settings.h"

#include <QDir>

#include "norms/Breastfed.h"

namespace tavlin {

namespace {

const QString kBackup = QStringLiteral("Backup");
const QString kWindowSizes = QStringLiteral("Window sizes");
const QString kExchange = QStringLiteral("Exchange");
const QString kAbout = QStringLiteral("About");

enum class Kept {
    WhenChanged,  // written when it differs from what the file says
    Always,       // written at every save
    WhileNormal,  // the window's bounds: written while the window is in its normal state
};

// Calls f(section, key, kept, the member of each settings value given) for every key.
template <typename F, typename... S>
void ForEachKey(F&& f, S&... s)
{
    f(kSettingsBasic, kSettingsLines, Kept::Always, s.chart.joinPoints...);
    f(kSettingsBasic, kSettingsInfants, Kept::Always, s.chart.breastfedCurves...);
    f(kSettingsBasic, kSettingsCorrectedAge, Kept::WhenChanged, s.chart.correctAge...);
    f(kSettingsBasic, kSettingsSelectedChild, Kept::WhenChanged, s.selectedChild...);
    f(kSettingsBasic, QStringLiteral("Breastfed pass phrase"), Kept::WhenChanged, s.breastfedPassPhrase...);
    f(kSettingsBasic, QStringLiteral("Printer"), Kept::WhenChanged, s.printer...);
    f(kSettingsBasic, QStringLiteral("Paper size"), Kept::WhenChanged, s.paperSize...);
    f(kSettingsBasic, QStringLiteral("Print to PDF"), Kept::WhenChanged, s.printToPdf...);
    f(kSettingsBasic, QStringLiteral("Print preview"), Kept::WhenChanged, s.printPreview...);
    f(kSettingsBasic, QStringLiteral("PDF page size"), Kept::WhenChanged, s.pdfPageSize...);
    f(kSettingsBasic, QStringLiteral("PDF folder"), Kept::WhenChanged, s.pdfFolder...);
    f(kBackup, QStringLiteral("Folder"), Kept::Always, s.backupFolder...);
    f(kWindowSizes, QStringLiteral("Normal size"), Kept::Always, s.normalSize...);
    f(kWindowSizes, QStringLiteral("Width"), Kept::WhileNormal, s.width...);
    f(kWindowSizes, QStringLiteral("Height"), Kept::WhileNormal, s.height...);
    f(kWindowSizes, QStringLiteral("Left"), Kept::WhileNormal, s.left...);
    f(kWindowSizes, QStringLiteral("Top"), Kept::WhileNormal, s.top...);
    f(kExchange, QStringLiteral("Folder"), Kept::WhenChanged, s.exchangeFolder...);
    f(kExchange, QStringLiteral("Input folder"), Kept::WhenChanged, s.inputFolder...);
    f(kAbout, QStringLiteral("Publisher"), Kept::WhenChanged, s.publisher...);
    f(kAbout, QStringLiteral("Web address"), Kept::WhenChanged, s.webAddress...);
}

void ReadValue(const IniFile& file, const QString& section, const QString& key, bool& value)
{
    value = file.ReadBool(section, key, value);
}

void ReadValue(const IniFile& file, const QString& section, const QString& key, int& value)
{
    value = file.ReadInteger(section, key, value);
}

void ReadValue(const IniFile& file, const QString& section, const QString& key, QString& value)
{
    value = file.ReadString(section, key, value);
}

void WriteValue(IniFile& file, const QString& section, const QString& key, bool value)
{
    file.WriteBool(section, key, value);
}

void WriteValue(IniFile& file, const QString& section, const QString& key, int value)
{
    file.WriteInteger(section, key, value);
}

void WriteValue(IniFile& file, const QString& section, const QString& key, const QString& value)
{
    file.WriteString(section, key, value);
}

}  // namespace

Settings::Settings()
    : pdfFolder(QDir::homePath()), backupFolder(QDir::homePath()), exchangeFolder(QDir::homePath())
{
}

Settings Settings::Read(const IniFile& file)
{
    Settings settings;
    ForEachKey([&file](const QString& section, const QString& key, Kept,
                       auto& value) { ReadValue(file, section, key, value); },
               settings);
    return settings;
}

void Settings::Write(IniFile& file) const
{
    const Settings stored = Read(file);
    ForEachKey(
        [&](const QString& section, const QString& key, Kept kept, const auto& value, const auto& before) {
            const bool write = kept == Kept::Always || (kept == Kept::WhileNormal && normalSize) ||
                               (kept == Kept::WhenChanged && value != before);
            if (write) WriteValue(file, section, key, value);
        },
        *this, stored);
}

QString Settings::BreastfedPassPhrase() const
{
    // An empty value cannot open any file, so it means "not set".
    return breastfedPassPhrase.isEmpty() ? DefaultBreastfedPassPhrase() : breastfedPassPhrase;
}

Settings LoadSettings(const QString& path)
{
    IniFile file(path);
    file.Load();
    return Settings::Read(file);
}

}  // namespace tavlin
