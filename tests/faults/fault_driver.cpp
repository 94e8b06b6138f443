// Carries out one data operation on a program folder through the workspace the window uses, for
// the fault-injection suite: exit 0 when the operation reported success (or that the change is
// saved), 3 when it reported an error (the message goes to stderr), 4 when it reported that the
// change will be finished or undone at the next start, 2 for bad arguments.
// "recover" runs only the recovery the start performs (with the backup folder as OTHER_FOLDER);
// "start" runs the whole look at the data the window's start performs and prints its warning.
// The state the window would hold already (the person list, the selected child) is loaded first;
// only the operation itself runs with faults. An operation of several steps ("delete-child+edit-child")
// runs them one after the other on the same workspace, as a user gives one command after another;
// a step that fails ends it.
// "restore-history" restores the oldest copy in the history; where there is none, one of the
// automatic backups is put there first, outside the faults.
//   fault_driver OPERATION PROGRAM_FOLDER [OTHER_FOLDER | NUMBER]
// "serve" waits for runs on standard input instead, one a line (tab-separated: the operation, the
// program folder, the other folder, the file for the run's standard error, then NAME=VALUE for
// the shim's settings), forks a child for each, which runs it as a new process would, and answers
// each with a line holding the child's wait status. Starting a process that loads Qt costs ten
// times what the operation does; the suites make thousands of runs.
//   fault_driver serve
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "base/Errors.h"
#include "records/ChildDatabase.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "tests/faults/FaultFixture.h"
#include "workspace/IniFile.h"
#include "workspace/StartupCheck.h"
#include "workspace/Workspace.h"

using namespace tavlin;

namespace {

// Calls a function of the preloaded shim, where there is one.
void CallShim(const char* name)
{
    if (void* function = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<void (*)()>(function)();
}

// Tells the preloaded shim that the operation starts now.
void BeginFaults()
{
    CallShim("fault_shim_begin");
}

int RunOperation(const QString& op, const QString& folder, const QString& other)
{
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
        const QStringList steps = op.split(QLatin1Char('+'));
        if (steps.contains("restore-history") && HistoryEntries(folder).isEmpty() &&
            !faults::FillHistory(folder, 1))
            return 2;
        const QString oldestCopy = HistoryFolder(folder) + QLatin1Char('/') + HistoryEntries(folder).value(0);
        Workspace workspace(folder);
        workspace.Reload();
        // The child the first step that works on the selected child needs.
        for (const QString& step : steps)
            if (step == "edit-child" || step.endsWith("measurement") || step.endsWith("measurements")) {
                workspace.SelectChild(step == "edit-child" || step == "add-measurement" ? 1 : 0);
                break;
            }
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
            {"delete-children",
             [&] {
                 workspace.DeleteChildren({0, 2});
             }},
            {"add-measurement", [&] { workspace.AddMeasurement(faults::NewMeasurement({})); }},
            {"correct-measurement",
             [&] {
                 if (workspace.Measurements().empty()) throw FileError(QStringLiteral("no measurement"));
                 MeasurementRecord record = workspace.Measurements().back().Record;
                 record.SetValue(MeasureHeight, record.Value(MeasureHeight) + 0.5f);
                 workspace.CorrectMeasurement(int(workspace.Measurements().size()) - 1, record);
             }},
            {"delete-measurement", [&] { workspace.DeleteMeasurements({0}); }},
            {"delete-measurements",
             [&] {
                 workspace.DeleteMeasurements({0, 1});
             }},
            {"backup", [&] { workspace.BackupTo(other); }},
            {"restore", [&] { workspace.RestoreFrom(other); }},
            {"restore-history", [&] { workspace.RestoreFrom(oldestCopy); }},
            {"return", [&] { workspace.ReturnToPreviousFiles(); }},
            {"settings",
             [&] {
                 IniFile settings(SettingsFilePath(folder));
                 settings.Load();
                 settings.WriteString(QStringLiteral("Backup"), QStringLiteral("Folder"), other);
                 settings.Save();
             }},
        };
        for (const QString& step : steps)
            if (!operations.count(step)) return 2;
        BeginFaults();
        for (const QString& step : steps) {
            try {
                operations.at(step)();
            } catch (const ChangeSavedError&) {
                // The window says that the change is saved, and the user goes on.
            }
        }
    } catch (const safefile::ChangePendingError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 4;  // the change will be finished or undone by the next recovery
    } catch (const TavlinError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}

// One run, in a child forked for it; does not return.
[[noreturn]] void RunChild(const QList<QByteArray>& fields)
{
    for (qsizetype i = 4; i < fields.size(); ++i) {
        const qsizetype eq = fields[i].indexOf('=');
        if (eq > 0) setenv(fields[i].left(eq).constData(), fields[i].mid(eq + 1).constData(), 1);
    }
    const int err = open(fields[3].constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err < 0 || null < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(2);
    alarm(120);  // a run that hangs ends as no run may: by a signal other than SIGKILL
    CallShim("fault_shim_reset");
    const int code = RunOperation(QString::fromLocal8Bit(fields[0]), QString::fromLocal8Bit(fields[1]),
                                  QString::fromLocal8Bit(fields[2]));
    std::fflush(stdout);
    std::fflush(stderr);
    // The exit handlers are the waiting driver's: the run ends as its process would, report written.
    CallShim("fault_shim_report");
    _exit(code);
}

int Serve()
{
    char* text = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&text, &capacity, stdin)) > 0) {
        const QList<QByteArray> fields = QByteArray(text, length).chopped(1).split('\t');
        int status = 2 << 8;  // as exit code 2: a request the driver cannot read
        if (fields.size() >= 4) {
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) RunChild(fields);
            if (child < 0 || waitpid(child, &status, 0) != child) status = 2 << 8;
        }
        std::printf("%d\n", status);
        std::fflush(stdout);
    }
    std::free(text);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "serve") return Serve();
    if (args.size() < 3) return 2;
    return RunOperation(args[1], args[2], args.value(3));
}
