// Carries out one data operation on a program folder through the library code the window uses,
// for the fault-injection suite: exit 0 when the operation reported success, 3 when it reported
// an error (the message goes to stderr), 2 for bad arguments.
//   fault_driver OPERATION PROGRAM_FOLDER [OTHER_FOLDER]
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>

#include "app/IniFile.h"
#include "norms/Errors.h"
#include "records/ChildDatabase.h"
#include "records/DataFiles.h"
#include "records/FileOps.h"
#include "tests/faults/FaultFixture.h"

using namespace tavlin;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString op = args[1], folder = args[2], other = args.value(3);
    ChildDatabase db(folder);
    const std::map<QString, std::function<void()>> operations = {
        {"add-child", [&] { db.WritePersonRecord(faults::NewChild(other.toInt()), -1); }},
        {"edit-child",
         [&] {
             PersonRecord child = db.ReadPersonRecord(1);
             child.FirstName =
                 child.FirstName == QStringLiteral("Josef") ? QStringLiteral("Jan") : QStringLiteral("Josef");
             db.WritePersonRecord(child, 1);
         }},
        {"delete-child", [&] { db.RemovePersons({0}); }},
        {"add-measurement",
         [&] {
             PersonRecord child = db.ReadPersonRecord(1);
             db.AddMeasurement(faults::NewMeasurement(child.Id), child, 1);
         }},
        {"correct-measurement",
         [&] {
             MeasurementRecord record;
             fileops::ScanRecords(db.MeasurementFilePath(), kMeasurementRecordSize,
                                  [&](const char* bytes, qint64 at) {
                                      if (at == 1) record = DecodeMeasurementRecord(bytes);
                                      return at < 1;
                                  });
             if (record.Date == 0) throw FileError(QStringLiteral("no measurement at position 1"));
             record.SetValue(MeasureHeight, record.Value(MeasureHeight) + 0.5f);
             db.WriteMeasurementRecord(record, 1);
         }},
        {"delete-measurement", [&] { db.RemoveMeasurements({0}); }},
        {"backup", [&] { BackupDataFiles(folder, other); }},
        {"restore", [&] { RestoreDataFiles(other, folder); }},
        {"return", [&] { ReturnToPreviousData(folder); }},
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
    try {
        found->second();
    } catch (const ChangeSavedError&) {
        return 0;  // the window says the change is saved
    } catch (const TavlinError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
