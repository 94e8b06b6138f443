// Fault injection over every data operation: each file system call of the operation fails in turn
// (ENOSPC, EIO, EACCES) or the process is killed there; then a random sequence of operations
// with faults. After every run, and after the recovery the next start performs:
//   - the data files, their backups, the backup folder's copies and the settings file hold the
//     complete old state or the complete new state, byte for byte (so the backups are one pair);
//   - the data files pass the consistency check of `tavlin-db check`;
//   - an error was reported exactly when the new state did not land.
// Prints the table of runs and faults found; exits 1 when any column is not 0.
//   fault_suite DRIVER SHIM
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "norms/Errors.h"
#include "records/Consistency.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "tests/faults/FaultFixture.h"

using namespace tavlin;

namespace {

// Every file the operations may change; a missing file is an empty optional.
const char* const kWatched[] = {"prog/peda.tvl",   "prog/meda.tvl",  "prog/peda.~tvl", "prog/meda.~tvl",
                                "prog/tavlin.ini", "store/peda.tvl", "store/meda.tvl"};
using Snapshot = std::map<QString, std::optional<QByteArray>>;
using Pair = std::pair<std::optional<QByteArray>, std::optional<QByteArray>>;

std::optional<QByteArray> Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

Snapshot Take(const QString& root)
{
    Snapshot s;
    for (const char* name : kWatched)
        s[QString::fromLatin1(name)] = Read(QDir(root).filePath(QLatin1String(name)));
    return s;
}

// An absent measurement file and an empty one both mean "no measurements".
Pair DataPair(const QString& folder, const QString& person = QStringLiteral("peda.tvl"),
              const QString& measurement = QStringLiteral("meda.tvl"))
{
    const QDir dir(folder);
    return {Read(dir.filePath(person)), Read(dir.filePath(measurement)).value_or(QByteArray())};
}

enum class Outcome { Success, Error, Killed, Other };

struct Run {
    Outcome outcome;
    long calls;  // counted file system calls (only when counting)
    QString message;
};

class Suite {
public:
    Suite(QString driver, QString shim) : driver_(std::move(driver)), shim_(std::move(shim)) {}

    Run Drive(const QString& root, const QString& op, const QString& other, long faultAt, const char* fault)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", shim_);
        env.insert("FAULT_ROOT", root);
        env.insert("FAULT_AT", QString::number(faultAt));
        env.insert("FAULT_ERRNO", QString::fromLatin1(fault));
        const QString report = work_.filePath("count");
        env.insert("FAULT_REPORT", report);
        process.setProcessEnvironment(env);
        const QDir dir(root);
        const QString otherPath = other.isEmpty()         ? QString()
                                  : other.startsWith('#') ? other.mid(1)
                                                          : dir.filePath(other);
        process.start(driver_, {op, dir.filePath("prog"), otherPath});
        process.waitForFinished(60000);
        Run run{Outcome::Other, 0, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
        if (process.exitStatus() == QProcess::CrashExit)
            run.outcome = Outcome::Killed;
        else if (process.exitCode() == 0)
            run.outcome = Outcome::Success;
        else if (process.exitCode() == 3)
            run.outcome = Outcome::Error;
        run.calls = Read(report).value_or("0").trimmed().toLong();
        return run;
    }

    // The next start: a journal left behind is finished.
    static bool Recover(const QString& root)
    {
        try {
            safefile::Recover(QDir(root).filePath("prog"));
            return true;
        } catch (const TavlinError&) {
            return false;
        }
    }

    static bool Consistent(const QString& root)
    {
        const QDir dir(root);
        try {
            return CheckDataFiles(dir.filePath("prog")).isEmpty() &&
                   CheckDataFiles(dir.filePath("store")).isEmpty();
        } catch (const TavlinError&) {
            return false;
        }
    }

    // Whether the pair is anywhere the user can get it back from: the data files, the automatic
    // backups or the history.
    static bool Findable(const QString& root, const Pair& pair)
    {
        const QString prog = QDir(root).filePath("prog");
        if (DataPair(prog) == pair || DataPair(prog, "peda.~tvl", "meda.~tvl") == pair) return true;
        for (const QString& entry : HistoryEntries(prog))
            if (DataPair(HistoryFolder(prog) + QLatin1Char('/') + entry) == pair) return true;
        return false;
    }

    struct Row {
        long runs = 0, mixed = 0, lost = 0, falseSuccess = 0, falseError = 0;
    };

    QString Fresh()
    {
        const QString root = work_.filePath("run");
        QDir(root).removeRecursively();
        if (!faults::WriteSeed(root)) std::fprintf(stderr, "cannot write the seed\n");
        return root;
    }

    void Complain(const QString& text)
    {
        if (++complaints_ <= 40) std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    // Every call of every operation, failed or killed in turn.
    void Exhaustive(Row& errors, Row& kills)
    {
        const QStringList ops = {
            "add-child",          "edit-child", "delete-child", "add-measurement", "correct-measurement",
            "delete-measurement", "backup",     "restore",      "return",          "settings"};
        for (const QString& op : ops) {
            const QString other = op == "backup"     ? "store"
                                  : op == "restore"  ? "src"
                                  : op == "settings" ? "#/elsewhere"
                                                     : "";
            QString root = Fresh();
            const Snapshot before = Take(root);
            const Pair oldPair = DataPair(QDir(root).filePath("prog"));
            const Run clean = Drive(root, op, other, 0, "kill");
            const Snapshot after = Take(root);
            const Pair newPair = DataPair(QDir(root).filePath("prog"));
            if (clean.outcome != Outcome::Success || before == after) {
                Complain(QStringLiteral("%1: the operation does not work without faults: %2")
                             .arg(op, clean.message));
                continue;
            }
            std::printf("%-20s %3ld file system calls\n", qPrintable(op), clean.calls);
            for (long at = 1; at <= clean.calls; ++at)
                for (const char* fault : {"ENOSPC", "EIO", "EACCES", "kill"}) {
                    const bool kill = QByteArray(fault) == "kill";
                    Row& row = kill ? kills : errors;
                    root = Fresh();
                    const Run run = Drive(root, op, other, at, fault);
                    const Snapshot right = Take(root);
                    const bool recovered = Recover(root);
                    const Snapshot later = Take(root);
                    const QString where = QStringLiteral("%1, call %2, %3").arg(op).arg(at).arg(fault);
                    ++row.runs;
                    if (run.outcome == Outcome::Other || (kill != (run.outcome == Outcome::Killed))) {
                        Complain(where + QStringLiteral(": unexpected end: ") + run.message);
                        ++row.mixed;
                        continue;
                    }
                    const bool whole = recovered && (later == before || later == after) && Consistent(root);
                    if (!whole) {
                        ++row.mixed;
                        Complain(where + QStringLiteral(": files left mixed"));
                        if (!Findable(root, oldPair) && DataPair(QDir(root).filePath("prog")) != newPair)
                            ++row.lost;
                    }
                    if (run.outcome == Outcome::Success && !(right == after && later == after)) {
                        ++row.falseSuccess;
                        Complain(where + QStringLiteral(": success reported, but the change did not land"));
                    }
                    if (run.outcome == Outcome::Error && !(right == before && later == before)) {
                        ++row.falseError;
                        Complain(where + QStringLiteral(": error reported, but the files changed: ") +
                                 run.message);
                    }
                }
        }
    }

    // Random operations with random faults; the states before the last kHistoryKept destructive
    // operations that landed must stay findable.
    void RandomSequence(int steps, Row& row)
    {
        const QString root = Fresh();
        const QString prog = QDir(root).filePath("prog");
        QRandomGenerator random(9);
        const QStringList ops = {
            "add-child",          "edit-child", "delete-child", "add-measurement", "correct-measurement",
            "delete-measurement", "backup",     "restore",      "return",          "settings"};
        const QStringList destructive = {"delete-child", "delete-measurement", "restore", "return"};
        const char* const faults[] = {"", "ENOSPC", "EIO", "EACCES", "kill"};
        std::vector<Pair> before;  // the data pair before each destructive operation
        for (int step = 0; step < steps; ++step) {
            const QString op = ops[random.bounded(int(ops.size()))];
            const char* fault = faults[random.bounded(5)];
            const long at = *fault ? 1 + random.bounded(90) : 0;
            const QString other = op == "backup"      ? "store"
                                  : op == "restore"   ? "src"
                                  : op == "add-child" ? QString("#%1").arg(step)
                                                      : "";
            const Pair current = DataPair(prog);
            const Run run = Drive(root, op, other, at, *fault ? fault : "kill");
            ++row.runs;
            const Pair right = DataPair(prog);
            const bool recovered = Recover(root);
            const QString where =
                QStringLiteral("random step %1: %2, call %3, %4").arg(step).arg(op).arg(at).arg(fault);
            if (!recovered || !Consistent(root)) {
                ++row.mixed;
                Complain(where + QStringLiteral(": files inconsistent after recovery"));
            }
            // A destructive operation that landed, reported or not.
            if (destructive.contains(op) && DataPair(prog) != current) before.push_back(current);
            if (run.outcome == Outcome::Error && (right != current || DataPair(prog) != current)) {
                ++row.falseError;
                Complain(where + QStringLiteral(": error reported, but the files changed"));
            }
            for (size_t k = before.size() > size_t(kHistoryKept) ? before.size() - kHistoryKept : 0;
                 k < before.size(); ++k)
                if (!Findable(root, before[k])) {
                    ++row.lost;
                    Complain(where +
                             QStringLiteral(": the state before destructive operation %1 is lost").arg(k));
                    before[k] = DataPair(prog);  // counted once
                }
        }
    }

    int complaints_ = 0;
    QTemporaryDir work_;

private:
    QString driver_, shim_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: fault_suite DRIVER SHIM [RANDOM_STEPS]\n");
        return 2;
    }
    Suite suite(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    Suite::Row errors, kills, random;
    suite.Exhaustive(errors, kills);
    suite.RandomSequence(argc > 3 ? std::atoi(argv[3]) : 300, random);

    std::printf(
        "\n| injected | runs | files left mixed | data lost | success reported on failure | error reported "
        "on success |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const auto line = [](const char* what, const Suite::Row& r, bool reports) {
        std::printf("| %s | %ld | %ld | %ld | %s | %s |\n", what, r.runs, r.mixed, r.lost,
                    reports ? QByteArray::number(qlonglong(r.falseSuccess)).constData() : "–",
                    reports ? QByteArray::number(qlonglong(r.falseError)).constData() : "–");
    };
    line("error at each call (ENOSPC, EIO, EACCES)", errors, true);
    line("SIGKILL at each call", kills, false);
    line("random sequence with faults", random, true);
    const long bad = errors.mixed + errors.lost + errors.falseSuccess + errors.falseError + kills.mixed +
                     kills.lost + random.mixed + random.lost + random.falseSuccess + random.falseError;
    return bad == 0 && suite.complaints_ == 0 ? 0 : 1;
}
