// Carries out one data operation on a program folder through the workspace the window uses, for
// the fault-injection suite: exit 0 when the operation reported success (or that the change is
// saved), 3 when it reported an error (the message goes to stderr), 4 when it reported that the
// change will be finished or undone at the next start, 2 for bad arguments.
// "recover" runs only the recovery the start performs (with the backup folder as OTHER_FOLDER);
// "start" runs the whole look at the data the window's start performs and prints its warning.
// The state the window would hold already (the person list, the selected child) is loaded first;
// only the operation itself runs with faults.
//   fault_driver OPERATION PROGRAM_FOLDER [OTHER_FOLDER | NUMBER]
#include <dlfcn.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>

#include "base/Errors.h"
#include "records/ChildDatabase.h"
#include "records/FileTransaction.h"
#include "tests/faults/FaultFixture.h"
#include "workspace/IniFile.h"
#include "workspace/StartupCheck.h"
#include "workspace/Workspace.h"

using namespace tavlin;

namespace {

// Tells the preloaded shim that the operation starts now.
void BeginFaults()
{
    if (void* begin = dlsym(RTLD_DEFAULT, "fault_shim_begin")) reinterpret_cast<void (*)()>(begin)();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString op = args[1], folder = args[2], other = args.value(3);
    try {
        if (op == "recover") {
            // The start's recovery alone, of the program folder and the backup folder.
            BeginFaults();
            safefile::Recover(folder);
            if (!other.isEmpty()) safefile::Recover(other);
            return 0;
        }
        if (op == "start") {
            BeginFaults();
            const StartupFindings found = CheckAtStart(folder, other);
            if (!found.Empty()) std::printf("%s\n", qPrintable(StartupWarning(found, folder)));
            return 0;
        }
        Workspace workspace(folder);
        workspace.Reload();
        const bool selects = op == "edit-child" || op.endsWith("measurement");
        if (selects) workspace.SelectChild(op == "edit-child" || op == "add-measurement" ? 1 : 0);
        const std::map<QString, std::function<void()>> operations = {
            {"add-child", [&] { workspace.CreateChild(faults::NewChild(other.toInt())); }},
            {"edit-child",
             [&] {
                 PersonRecord child = workspace.SelectedChild();
                 child.FirstName =
                     child.FirstName == "Josef" ? QStringLiteral("Jan") : QStringLiteral("Josef");
                 workspace.EditChild(child);
             }},
            {"delete-child", [&] { workspace.DeleteChildren({0}); }},
            {"add-measurement", [&] { workspace.AddMeasurement(faults::NewMeasurement({})); }},
            {"correct-measurement",
             [&] {
                 if (workspace.Measurements().empty()) throw FileError(QStringLiteral("no measurement"));
                 MeasurementRecord record = workspace.Measurements().back().Record;
                 record.SetValue(MeasureHeight, record.Value(MeasureHeight) + 0.5f);
                 workspace.CorrectMeasurement(int(workspace.Measurements().size()) - 1, record);
             }},
            {"delete-measurement", [&] { workspace.DeleteMeasurements({0}); }},
            {"backup", [&] { workspace.BackupTo(other); }},
            {"restore", [&] { workspace.RestoreFrom(other); }},
            {"return", [&] { workspace.ReturnToPreviousFiles(); }},
            {"settings",
             [&] {
                 IniFile settings(SettingsFilePath(folder));
                 settings.Load();
                 settings.WriteString(QStringLiteral("Backup"), QStringLiteral("Folder"), other);
                 settings.Save();
             }},
        };
        const auto found = operations.find(op);
        if (found == operations.end()) return 2;
        BeginFaults();
        found->second();
    } catch (const ChangeSavedError&) {
        return 0;  // the window says that the change is saved
    } catch (const safefile::ChangePendingError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 4;  // the change will be finished or undone by the next recovery
    } catch (const TavlinError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
