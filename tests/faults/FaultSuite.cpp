// Fault injection over every data operation: each file system call of the operation fails in turn
// (ENOSPC, EIO, EACCES) or the process is killed there (and where the kill left a journal, the
// recovery is killed in turn at some of its calls); then every call of one kind fails from call N
// on, for every N and kind (EIO, ENOSPC: a disk that stays broken); then a random sequence of
// operations with faults. After every run, and after the recovery the next start performs:
//   - the data files, their backups, the backup folder's copies and the settings file hold the
//     complete old state or the complete new state, byte for byte (so the backups are one pair);
//   - the data files pass the consistency check of `tavlin-db check`;
//   - success was reported exactly when the new state landed, an error exactly when the old state
//     stayed; a report that the change will be finished or undone at the next start allows both;
//   - the recovery never sets aside a journal the program wrote itself.
// Every call of every operation fails and is killed in turn, so the time grows with the list: by
// default the operations that repeat the file calls of another here (deleting several at once,
// restoring from the history, which the seed holds no full history to prune, and the deletion of
// a measurement before an edit) are left to FAULT_ALL_OPERATIONS=1.
// Prints the table of runs and faults found; exits 1 when any column is not 0.
//   fault_suite DRIVER SHIM [RANDOM_STEPS [OPERATION]]
#include "tests/faults/FaultSuite.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tavlin;
using faults::Suite;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: fault_suite DRIVER SHIM [RANDOM_STEPS [OPERATION]]\n");
        return 2;
    }
    Suite suite(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    Suite::Row errors, kills, killedRecoveries, persistent, random;
    if (argc > 4) suite.only_ = QString::fromLocal8Bit(argv[4]);
    if (qEnvironmentVariableIntValue("FAULT_ALL_OPERATIONS") != 1)
        suite.operations_.removeIf([](const QString& op) {
            return op == "delete-children" || op == "delete-measurements" || op == "restore-history" ||
                   op == "delete-measurement+edit-child";
        });
    const auto operations = suite.Operations();
    suite.Exhaustive(operations, errors, kills, killedRecoveries);
    suite.Persistent(operations, persistent);
    suite.RandomSequence(argc > 3 ? std::atoi(argv[3]) : 300, random);

    std::printf(
        "\n| injected | runs | files left mixed | data lost | success reported on failure | error reported "
        "on success | reported as finished at next start |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const auto line = [](const char* what, const Suite::Row& r, bool reports) {
        const auto n = [&](long v) { return reports ? QByteArray::number(qlonglong(v)) : QByteArray("–"); };
        std::printf("| %s | %ld | %ld | %ld | %s | %s | %s |\n", what, r.runs, r.mixed, r.lost,
                    n(r.falseSuccess).constData(), n(r.falseError).constData(), n(r.pending).constData());
    };
    line("error at each call (ENOSPC, EIO, EACCES)", errors, true);
    line("SIGKILL at each call", kills, false);
    line("SIGKILL at each call, then SIGKILL inside the recovery", killedRecoveries, false);
    line("same error from call N on, one kind of call at a time (EIO, ENOSPC)", persistent, true);
    line("random sequence with faults", random, true);
    long bad = 0;
    for (const Suite::Row* r : {&errors, &kills, &killedRecoveries, &persistent, &random})
        bad += r->mixed + r->lost + r->falseSuccess + r->falseError;
    return bad == 0 && suite.complaints_ == 0 ? 0 : 1;
}
