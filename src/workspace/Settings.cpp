// The settings file's keys, their sections and defaults, and how each is kept.
#include "workspace/Settings.h"

#include <QDir>
#include <algorithm>

#include "norms/Breastfed.h"

namespace tavlin {

namespace {

const QString kBasic = QStringLiteral("Basic");
const QString kBackup = QStringLiteral("Backup");
const QString kWindowSizes = QStringLiteral("Window sizes");
const QString kExchange = QStringLiteral("Exchange");
const QString kAbout = QStringLiteral("About");

enum class Kept {
    WhenChanged,  // written when it differs from what the file says
    OnceSet,      // written once it differs from its default, and from then on at every save
    Always,       // written at every save
    WhileNormal,  // the window's bounds: written while the window is in its normal state
};

// Calls f(section, key, kept, the member of each settings value given) for every key.
template <typename F, typename... S>
void ForEachKey(F&& f, S&... s)
{
    f(kBasic, QStringLiteral("Lines"), Kept::Always, s.chart.joinPoints...);
    f(kBasic, QStringLiteral("Infants"), Kept::Always, s.chart.breastfedCurves...);
    f(kBasic, QStringLiteral("Corrected age"), Kept::OnceSet, s.chart.correctAge...);
    f(kBasic, QStringLiteral("Selected child"), Kept::OnceSet, s.selectedChild...);
    f(kBasic, QStringLiteral("Breastfed pass phrase"), Kept::WhenChanged, s.breastfedPassPhrase...);
    f(kBasic, QStringLiteral("Printer"), Kept::WhenChanged, s.printer...);
    f(kBasic, QStringLiteral("Paper size"), Kept::WhenChanged, s.paperSize...);
    f(kBasic, QStringLiteral("Print to PDF"), Kept::WhenChanged, s.printToPdf...);
    f(kBasic, QStringLiteral("Print preview"), Kept::WhenChanged, s.printPreview...);
    f(kBasic, QStringLiteral("PDF page size"), Kept::WhenChanged, s.pdfPageSize...);
    f(kBasic, QStringLiteral("PDF folder"), Kept::WhenChanged, s.pdfFolder...);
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
    const Settings defaults;
    for (const int chosen : chosen_) {
        int index = 0;
        ForEachKey(
            [&](const QString& section, const QString& key, Kept, const auto& value) {
                if (index++ == chosen) WriteValue(file, section, key, value);
            },
            *this);
    }
    ForEachKey(
        [&](const QString& section, const QString& key, Kept kept, const auto& value, const auto& before,
            const auto& byDefault) {
            bool write = false;
            switch (kept) {
                case Kept::WhenChanged:
                    write = value != before;
                    break;
                case Kept::OnceSet:
                    write = value != byDefault || file.HasKey(section, key);
                    break;
                case Kept::Always:
                    write = true;
                    break;
                case Kept::WhileNormal:
                    write = normalSize;
                    break;
            }
            if (write) WriteValue(file, section, key, value);
        },
        *this, stored, defaults);
}

void Settings::MarkChosen(const void* member)
{
    int index = 0;
    int found = -1;
    ForEachKey(
        [&](const QString&, const QString&, Kept, const auto& value) {
            if (static_cast<const void*>(&value) == member) found = index;
            ++index;
        },
        *this);
    Q_ASSERT(found >= 0);
    if (found >= 0 && std::find(chosen_.begin(), chosen_.end(), found) == chosen_.end())
        chosen_.push_back(found);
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
