// The settings file on any bytes: it loads, every setting reads as its value or its default,
// and saving it and loading it again gives the same settings.
#include <cstdint>

#include "FuzzSupport.h"
#include "base/Errors.h"
#include "workspace/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavlin;
    fuzz::ClearScratch();
    const QString path = fuzz::WriteScratch(QStringLiteral("tavlin.ini"), fuzz::Bytes(data, size));
    IniFile settings(path);
    settings.Load();
    Settings read = Settings::Read(settings);
    (void)read.BreastfedPassPhrase();
    (void)settings.ReadBool(kSettingsBasic, kSettingsLines, true);
    (void)settings.ReadInteger(QStringLiteral("Window sizes"), QStringLiteral("Left"), -1);
    (void)settings.ReadString(QStringLiteral("Backup"), QStringLiteral("Folder"), {});
    read.chart.breastfedCurves = true;
    read.width = 800;
    read.normalSize = true;
    read.Write(settings);
    settings.WriteBool(kSettingsBasic, kSettingsInfants, true);
    settings.WriteInteger(QStringLiteral("Window sizes"), QStringLiteral("Width"), 800);
    const QString text = settings.ToText();
    try {
        settings.Save();
    } catch (const FileError&) {
        fuzz::Broken("a settings file that was read can be saved");
    }
    IniFile again(path);
    again.Load();
    if (again.ToText() != text) fuzz::Broken("saved settings load back as they were");
    if (!again.ReadBool(kSettingsBasic, kSettingsInfants, false) ||
        again.ReadInteger(QStringLiteral("Window sizes"), QStringLiteral("Width"), 0) != 800)
        fuzz::Broken("written settings read back");
    if (!(Settings::Read(again) == read)) fuzz::Broken("a settings value written reads back as it was");
    return 0;
}
