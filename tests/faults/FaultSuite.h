// The runs both suites share: a fresh seed per worker, the fault driver started under the shim,
// snapshots of the files the operations change, and the checks of the next start.
#pragma once

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "records/Consistency.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "tests/faults/FaultFixture.h"

namespace tavlin::faults {

// Every file the operations may change; a missing file is an empty optional.
const char* const kWatched[] = {"prog/peda.tvl",   "prog/meda.tvl",  "prog/peda.~tvl", "prog/meda.~tvl",
                                "prog/tavlin.ini", "store/peda.tvl", "store/meda.tvl"};
using Snapshot = std::map<QString, std::optional<QByteArray>>;
using Pair = std::pair<std::optional<QByteArray>, std::optional<QByteArray>>;

inline std::optional<QByteArray> Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

inline Snapshot Take(const QString& root)
{
    Snapshot s;
    for (const char* name : kWatched)
        s[QString::fromLatin1(name)] = Read(QDir(root).filePath(QLatin1String(name)));
    return s;
}

// An absent measurement file and an empty one both mean "no measurements".
inline Pair DataPair(const QString& folder, const QString& person = QStringLiteral("peda.tvl"),
                     const QString& measurement = QStringLiteral("meda.tvl"))
{
    const QDir dir(folder);
    return {Read(dir.filePath(person)), Read(dir.filePath(measurement)).value_or(QByteArray())};
}

// An operation of several steps ("a+b") runs them in one process, one after the other.
const QStringList kOperations = {"add-child",
                                 "edit-child",
                                 "delete-child",
                                 "delete-children",
                                 "add-measurement",
                                 "correct-measurement",
                                 "delete-measurement",
                                 "delete-measurements",
                                 "delete-child+edit-child",
                                 "delete-measurement+edit-child",
                                 "backup",
                                 "restore",
                                 "restore-history",
                                 "return",
                                 "settings"};

// The operations that replace both data files and keep the pair before them in the history.
const QStringList kDestructive = {"delete-child",
                                  "delete-children",
                                  "delete-measurement",
                                  "delete-measurements",
                                  "delete-child+edit-child",
                                  "delete-measurement+edit-child",
                                  "restore",
                                  "restore-history",
                                  "return"};

// Whether `s` is the state before, after, or after a leading step of an operation.
inline bool WholeState(const Snapshot& s, const Snapshot& before, const Snapshot& after,
                       const std::vector<Snapshot>& between)
{
    return s == before || s == after || std::find(between.begin(), between.end(), s) != between.end();
}

enum class Outcome { Success, Error, Pending, Killed, Other };

extern "C" char** environ;

// The fault driver waiting for runs (`fault_driver serve`), started once under the shim: it forks
// a child for each run, which starts from the same state as a new process of the driver, without
// the cost of one.
class DriverServer {
public:
    DriverServer(const QString& driver, const QString& shim)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        std::vector<QByteArray> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "LD_BIND_NOW=", 12) != 0)
                env.emplace_back(*e);
        env.push_back("LD_PRELOAD=" + shim.toLocal8Bit());
        env.push_back("LD_BIND_NOW=1");  // resolved once here, not again in every child
        std::vector<char*> envp;
        for (QByteArray& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        QByteArray program = driver.toLocal8Bit(), serve = "serve";
        char* argv[] = {program.data(), serve.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, program.constData(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        socket_ = ends[0];
    }
    ~DriverServer()
    {
        if (socket_ >= 0) ::close(socket_);  // the driver ends at the end of its input
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    DriverServer(const DriverServer&) = delete;
    DriverServer& operator=(const DriverServer&) = delete;

    // The wait status of the run's child; nullopt when the driver is gone.
    std::optional<int> Run(const QByteArray& request)
    {
        if (pid_ <= 0 || socket_ < 0) return std::nullopt;
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n =
                send(socket_, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return std::nullopt;
            sent += n;
        }
        QByteArray answer;
        char c;
        while (recv(socket_, &c, 1, 0) == 1) {
            if (c == '\n') return answer.toInt();
            answer += c;
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int socket_ = -1;
};

struct Run {
    Outcome outcome;
    long calls;  // counted file system calls (only when counting)
    QString message;
    std::map<QString, long> perKind = {};
};

class Suite {
public:
    Suite(QString driver, QString shim) : driver_(std::move(driver)), shim_(std::move(shim)) {}

    Run Drive(const QString& root, const QString& op, const QString& other, long faultAt, const char* fault,
              const QString& kind = {}, bool persist = false, const QString& log = {})
    {
        thread_local std::unique_ptr<DriverServer> server;
        if (!server) server = std::make_unique<DriverServer>(driver_, shim_);
        const QDir dir(root);
        const QString otherPath = other.isEmpty()         ? QString()
                                  : other.startsWith('#') ? other.mid(1)
                                                          : dir.filePath(other);
        const QString report = root + QStringLiteral(".count"), errors = root + QStringLiteral(".stderr");
        const QStringList request = {op,
                                     dir.filePath("prog"),
                                     otherPath,
                                     errors,
                                     "FAULT_ROOT=" + root,
                                     "FAULT_AT=" + QString::number(faultAt),
                                     "FAULT_ERRNO=" + QString::fromLatin1(fault),
                                     "FAULT_KIND=" + kind,
                                     QStringLiteral("FAULT_PERSIST=") + (persist ? "1" : "0"),
                                     "FAULT_LOG=" + log,
                                     "FAULT_REPORT=" + report};
        const std::optional<int> status = server->Run(request.join('\t').toLocal8Bit() + '\n');
        Run run{Outcome::Other, 0, QString::fromLocal8Bit(Read(errors).value_or(QByteArray())).trimmed()};
        if (!status) {
            run.message = QStringLiteral("the fault driver is gone");
            server.reset();
        } else if (WIFSIGNALED(*status)) {
            if (WTERMSIG(*status) == SIGKILL)
                run.outcome = Outcome::Killed;
            else
                run.message += QStringLiteral(" (ended by signal %1)").arg(WTERMSIG(*status));
        } else if (WIFEXITED(*status)) {
            const int code = WEXITSTATUS(*status);
            run.outcome = code == 0   ? Outcome::Success
                          : code == 3 ? Outcome::Error
                          : code == 4 ? Outcome::Pending
                                      : Outcome::Other;
        }
        const QList<QByteArray> lines = Read(report).value_or("0").split('\n');
        run.calls = lines[0].trimmed().toLong();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].split(' ');
            if (f.size() == 2) run.perKind[QString::fromLatin1(f[0])] = f[1].toLong();
        }
        return run;
    }

    // The next start: the journals left behind, in the program folder and the backup folder, are
    // finished (none of them may be taken for a foreign one), then the pending history copies.
    bool Recover(const QString& root)
    {
        try {
            for (const char* folder : {"prog", "store"}) {
                const safefile::Recovery r = safefile::Recover(QDir(root).filePath(folder));
                if (r.outcome == safefile::Recovery::Outcome::SetAside) {
                    Complain(QStringLiteral("an own journal was set aside: ") + r.message);
                    return false;
                }
            }
            ResolvePendingHistory(QDir(root).filePath("prog"));
            return true;
        } catch (const TavlinError& e) {
            Complain(QStringLiteral("recovery failed: ") + e.message());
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

    // A new copy of the seed for one worker.
    QString Fresh(int worker = 0)
    {
        const QString root = work_.filePath(QStringLiteral("run%1").arg(worker));
        QDir(root).removeRecursively();
        if (!faults::WriteSeed(root)) std::fprintf(stderr, "cannot write the seed\n");
        return root;
    }

    void Complain(const QString& text)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (++complaints_ <= 40) std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    struct Row {
        long runs = 0, mixed = 0, lost = 0, falseSuccess = 0, falseError = 0, pending = 0;
    };

    // An operation and the states before and after it, from a run without faults; for one of
    // several steps also the states after its leading steps, each of which may be what an
    // interrupted run leaves.
    struct Operation {
        QString name, other;
        Snapshot before, after;
        Pair oldPair, newPair;
        Run clean;
        std::vector<Snapshot> between = {};

        bool Whole(const Snapshot& s) const { return WholeState(s, before, after, between); }
    };

    // The states after each leading step of an operation of several steps, each from a fresh seed.
    std::vector<Snapshot> StatesBetween(const QString& op,
                                        const std::function<void(const QString& root)>& prepare)
    {
        std::vector<Snapshot> states;
        const QStringList steps = op.split(QLatin1Char('+'));
        for (qsizetype n = 1; n < steps.size(); ++n) {
            const QString root = Fresh();
            prepare(root);
            const QString leading = steps.mid(0, n).join(QLatin1Char('+'));
            if (Drive(root, leading, OtherOf(leading), 0, "kill").outcome != Outcome::Success)
                Complain(op + QStringLiteral(": the step %1 does not work alone").arg(leading));
            states.push_back(Take(root));
        }
        return states;
    }

    // The folder (or, after '#', the text) an operation's run is given.
    static QString OtherOf(const QString& op)
    {
        return op == "backup" ? "store" : op == "restore" ? "src" : op == "settings" ? "#/elsewhere" : "";
    }

    std::vector<Operation> Operations()
    {
        std::vector<Operation> found;
        for (const QString& op : operations_) {
            if (!only_.isEmpty() && op != only_) continue;
            Operation o;
            o.name = op;
            o.other = OtherOf(op);
            const QString root = Fresh();
            o.before = Take(root);
            o.oldPair = DataPair(QDir(root).filePath("prog"));
            o.clean = Drive(root, op, o.other, 0, "kill");
            o.after = Take(root);
            o.newPair = DataPair(QDir(root).filePath("prog"));
            o.between = StatesBetween(op, [](const QString&) {});
            if (o.clean.outcome != Outcome::Success || o.before == o.after) {
                Complain(QStringLiteral("%1: the operation does not work without faults: %2")
                             .arg(op, o.clean.message));
                continue;
            }
            std::printf("%-20s %3ld file system calls\n", qPrintable(op), o.clean.calls);
            found.push_back(o);
        }
        return found;
    }

    // The files that differ from `before`, each marked as the new state or neither.
    static QString Changed(const Snapshot& later, const Snapshot& before, const Snapshot& after)
    {
        QStringList odd;
        for (const auto& [name, bytes] : later)
            if (bytes != before.at(name)) odd << name + (bytes == after.at(name) ? " (new)" : " (neither)");
        return odd.join(", ");
    }

    // One run with a fault and the next start after it.
    void Judge(Row& row, const Operation& o, const QString& where, const Run& run, const QString& root,
               bool kill)
    {
        const Snapshot right = Take(root);
        const bool recovered = Recover(root);
        const Snapshot later = Take(root);
        if (run.outcome == Outcome::Other || (kill != (run.outcome == Outcome::Killed))) {
            Complain(where + QStringLiteral(": unexpected end: ") + run.message);
            const std::lock_guard<std::mutex> hold(rowLock_);
            ++row.runs;
            ++row.mixed;
            return;
        }
        const bool whole = recovered && o.Whole(later) && Consistent(root);
        const std::lock_guard<std::mutex> hold(rowLock_);
        if (!whole) {
            ++row.mixed;
            Complain(where + QStringLiteral(": files left mixed; changed: ") +
                     Changed(later, o.before, o.after) + "; " + run.message);
            if (!Findable(root, o.oldPair) && DataPair(QDir(root).filePath("prog")) != o.newPair) ++row.lost;
        }
        if (run.outcome == Outcome::Success && !(right == o.after && later == o.after)) {
            ++row.falseSuccess;
            Complain(where + QStringLiteral(": success reported, but the change did not land"));
        }
        // A later step's error leaves what the steps before it made.
        if (run.outcome == Outcome::Error && !(right == later && later != o.after && o.Whole(later))) {
            ++row.falseError;
            Complain(where + QStringLiteral(": error reported, but the files changed: ") + run.message);
        }
        if (run.outcome == Outcome::Pending) ++row.pending;
        ++row.runs;
    }

    // The runs are independent: each worker has its own copy of the seed.
    static void InParallel(const std::vector<std::function<void(int worker)>>& tasks)
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < std::clamp(QThread::idealThreadCount(), 1, 4); ++w)
            workers.emplace_back([&, w] {
                for (size_t i; (i = next++) < tasks.size();) tasks[i](w);
            });
        for (std::thread& t : workers) t.join();
    }

    // Every call of every operation, failed or killed in turn.
    void Exhaustive(const std::vector<Operation>& operations, Row& errors, Row& kills, Row& killedRecoveries)
    {
        std::vector<std::function<void(int)>> tasks;
        for (const Operation& o : operations)
            for (long at = 1; at <= o.clean.calls; ++at)
                for (const char* fault : {"ENOSPC", "EIO", "EACCES", "kill"})
                    tasks.push_back([&, at, fault](int worker) {
                        const bool kill = QByteArray(fault) == "kill";
                        const QString root = Fresh(worker);
                        const Run run = Drive(root, o.name, o.other, at, fault);
                        const QString where =
                            QStringLiteral("%1, call %2, %3").arg(o.name).arg(at).arg(fault);
                        if (kill) KillTheRecovery(o, where, root, at, worker, killedRecoveries);
                        Judge(kill ? kills : errors, o, where, run, root, kill);
                    });
        InParallel(tasks);
    }

    // A kill that left a journal, then a start killed during its recovery, then the next start.
    // Three calls of the recovery, moving with the first kill's call, keep the suite short; with
    // FAULT_EVERY_RECOVERY_CALL=1 every call is tried.
    void KillTheRecovery(const Operation& o, const QString& where, const QString& root, long at, int worker,
                         Row& row)
    {
        const QDir dir(root);
        if (!safefile::JournalPending(dir.filePath("prog")) &&
            !safefile::JournalPending(dir.filePath("store")))
            return;
        const QString again = work_.filePath(QStringLiteral("again%1").arg(worker));
        const long calls = Drive(CopyOf(root, again), "recover", "store", 0, "kill").calls;
        std::set<long> points;
        for (long k = 1; k <= calls; ++k)
            if (qEnvironmentVariableIntValue("FAULT_EVERY_RECOVERY_CALL") == 1 || (k + at) % calls < 3 ||
                (k + at) % calls == calls / 2)
                points.insert(k);
        for (const long k : points) {
            const Run run = Drive(CopyOf(root, again), "recover", "store", k, "kill");
            Judge(row, o, where + QStringLiteral(", then the recovery killed at call %1").arg(k), run, again,
                  true);
        }
    }

    // A fresh copy of the folders under root at `copy`.
    QString CopyOf(const QString& root, const QString& copy)
    {
        QDir(copy).removeRecursively();
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = copy + QLatin1Char('/') + QDir(root).relativeFilePath(from);
            if (it.fileInfo().isDir())
                QDir().mkpath(to);
            else if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to))
                Complain(QStringLiteral("cannot copy %1").arg(from));
        }
        return copy;
    }

    // The same error from call N of one kind on, for every N and kind: the rollback meets it too.
    void Persistent(const std::vector<Operation>& operations, Row& row)
    {
        std::vector<std::function<void(int)>> tasks;
        for (const Operation& o : operations)
            for (const auto& [kind, count] : o.clean.perKind)
                for (long at = 1; at <= count; ++at)
                    for (const char* fault : {"EIO", "ENOSPC"})
                        tasks.push_back([&, kind = kind, at, fault](int worker) {
                            const QString root = Fresh(worker);
                            const Run run = Drive(root, o.name, o.other, at, fault, kind, true);
                            Judge(row, o,
                                  QStringLiteral("%1, %2 from call %3 on, %4")
                                      .arg(o.name, kind)
                                      .arg(at)
                                      .arg(fault),
                                  run, root, false);
                        });
        InParallel(tasks);
    }

    // Random operations with random faults; the states before the last kHistoryKept destructive
    // operations that landed must stay findable.
    void RandomSequence(int steps, Row& row)
    {
        const QString root = Fresh();
        const QString prog = QDir(root).filePath("prog");
        QRandomGenerator random(9);
        const QStringList& ops = operations_;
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
            // A destructive operation that landed, reported or not (a restore of the pair the
            // folder holds already lands without changing it, and still makes a history copy).
            if (kDestructive.contains(op) && (DataPair(prog) != current || run.outcome == Outcome::Success))
                before.push_back(current);
            // Only an operation of one step changes nothing when it reports an error.
            if (run.outcome == Outcome::Error && !op.contains(QLatin1Char('+')) &&
                (right != current || DataPair(prog) != current)) {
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
    std::mutex lock_, rowLock_;
    QString only_;  // one operation only, when looking into a fault
    QStringList operations_ = kOperations;
    QTemporaryDir work_;

private:
    QString driver_, shim_;
};

}  // namespace tavlin::faults
