// Power loss over every data operation. Each operation runs once under the shim, which logs its
// file operations with the bytes written (FAULT_LOG); from the log the suite builds the states a
// power cut may leave on the disk, under two models (tests/faults/README.md):
//   - weak: an fsync of a file makes its data durable, not its name; the names made, renamed or
//     removed in a folder are durable once that folder is fsynced, and until then any subset of
//     them may have persisted; an unsynced write may have persisted in part, cut at a 512-byte or
//     4 KiB boundary;
//   - ordered (ext4 data=ordered): every fsync commits everything before it; after the last one
//     the operations persist as a prefix of their order, the last write maybe cut.
// At every point of the log, the operations no barrier has made durable yet may each have
// persisted or not: every subset of up to kExhaustive of them, kRandomSubsets random ones (fixed
// seed) beyond. The program's start runs on each distinct state; then the files must hold the
// whole old or the whole new state and pass the consistency check, and a pair the user could get
// back before the start (data files, automatic backups, history) must still be there. Under the
// weak model the power fails once more during the start, and the start after it is judged alike.
// Prints the table of states per operation and model; exits 1 when a state is bad.
//   power_loss_suite DRIVER SHIM [OPERATION]
#include <fcntl.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <cstdio>
#include <map>
#include <set>

#include "tests/faults/FaultSuite.h"

using namespace tavlin;
using faults::Suite;

namespace {

constexpr int kExhaustive = 8;      // unsynced operations whose subsets are all tried
constexpr int kRandomSubsets = 64;  // subsets tried beyond that
constexpr int kSecondCuts = 3;      // states of an interrupted recovery tried per first state

using Key = std::pair<int, QString>;  // a name in a folder, the folder by its inode

struct Op {
    enum Kind { Create, MakeDir, Remove, RemoveDir, Rename, Write, Truncate, SyncFile, SyncFolder };
    Op(Kind k = Create, int i = -1, Key t = {-1, {}}, Key f = {-1, {}})
        : kind(k), inode(i), to(std::move(t)), from(std::move(f))
    {
    }
    Kind kind;
    int inode;          // the file or folder made, changed, moved, removed or synced
    Key to;             // the name it gets
    Key from;           // the name it loses
    qint64 offset = 0;  // Write: where; Truncate: the new size
    QByteArray bytes;
    bool Names() const { return kind <= Rename; }
    bool Barrier() const { return kind >= SyncFile; }
};

// A file system as a power cut leaves it: names pointing at inodes, and the inodes' contents.
struct Tree {
    std::vector<char> dir;
    std::vector<QByteArray> content;
    std::map<Key, int> entries;

    int Add(bool isDir, const QByteArray& bytes = {})
    {
        dir.push_back(isDir);
        content.push_back(bytes);
        return int(dir.size()) - 1;
    }

    static Tree Scan(const QString& root)
    {
        Tree t;
        t.Add(true);
        t.ScanInto(root, 0);
        return t;
    }

    void ScanInto(const QString& folder, int inode)
    {
        const QDir d(folder);
        for (const QFileInfo& info :
             d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const bool isDir = info.isDir();
            const int child = Add(isDir, isDir ? QByteArray() : faults::Read(info.filePath()).value_or(""));
            entries[{inode, info.fileName()}] = child;
            if (isDir) ScanInto(info.filePath(), child);
        }
    }

    // Writes the tree into an empty folder; returns its digest when `into` is empty.
    QByteArray Lay(const QString& into) const
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        LayFolder(0, into, QString(), hash);
        return hash.result();
    }

    void LayFolder(int inode, const QString& into, const QString& relative, QCryptographicHash& hash) const
    {
        for (auto it = entries.lower_bound({inode, QString()});
             it != entries.end() && it->first.first == inode; ++it) {
            const QString path = relative + QLatin1Char('/') + it->first.second;
            hash.addData(path.toUtf8());
            if (dir[it->second]) {
                hash.addData(QByteArrayView("/", 2));
                if (!into.isEmpty()) QDir().mkpath(into + path);
                LayFolder(it->second, into, path, hash);
            } else {
                const QByteArray& bytes = content[it->second];
                hash.addData(QByteArray::number(bytes.size()) + ':');
                hash.addData(bytes);
                if (!into.isEmpty()) faults::WriteBytes(into + path, bytes);
            }
        }
    }
};

// The operations of one run, replayed on the tree it started from.
struct Trace {
    Tree start;
    std::vector<Op> ops;

    // Reads the shim's log; false when it holds something the replay does not know.
    bool Parse(const QByteArray& log)
    {
        std::map<Key, int> live = start.entries;
        std::map<int, int> files;  // descriptor -> inode
        const auto resolve = [&](const QByteArray& path, Key& key) {
            const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'));
            int folder = 0;
            for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
                const auto found = live.find({folder, parts[i]});
                if (found == live.end()) return false;
                folder = found->second;
            }
            key = {folder, parts.last()};
            return true;
        };
        qsizetype at = 0;
        while (at < log.size()) {
            const qsizetype end = log.indexOf('\n', at);
            if (end < 0) return false;
            const QList<QByteArray> f = log.mid(at, end - at).split('\t');
            at = end + 1;
            Op op;
            const QByteArray& tag = f[0];
            if (tag == "O" && f.size() == 4) {
                Key key;
                if (!resolve(f[3], key)) return false;
                const int flags = f[2].toInt();
                const auto found = live.find(key);
                if (found != live.end()) {
                    files[f[1].toInt()] = found->second;
                    if (!(flags & O_TRUNC) || (flags & O_ACCMODE) == O_RDONLY) continue;
                    op = {Op::Truncate, found->second};
                } else if (flags & O_CREAT) {
                    op = {Op::Create, start.Add(false), key};
                    files[f[1].toInt()] = op.inode;
                    live[key] = op.inode;
                } else {
                    return false;
                }
            } else if ((tag == "W" || tag == "T" || tag == "S") && files.count(f.value(1).toInt())) {
                const int inode = files[f[1].toInt()];
                if (tag == "S") {
                    op = {start.dir[inode] ? Op::SyncFolder : Op::SyncFile, inode};
                } else {
                    op = {tag == "W" ? Op::Write : Op::Truncate, inode};
                    op.offset = f.value(2).toLongLong();
                }
                if (tag == "W") {
                    const qsizetype size = f.value(3).toLongLong();
                    op.bytes = log.mid(at, size);
                    at += size + 1;
                }
            } else if (tag == "R" && f.size() == 3) {
                Key from, to;
                if (!resolve(f[1], from) || !resolve(f[2], to) || !live.count(from)) return false;
                op = {Op::Rename, live[from], to, from};
                live.erase(from);
                live[to] = op.inode;
            } else if ((tag == "U" || tag == "D") && f.size() == 2) {
                Key key;
                if (!resolve(f[1], key) || !live.count(key)) return false;
                op = {tag == "U" ? Op::Remove : Op::RemoveDir, live[key], {-1, {}}, key};
                live.erase(key);
            } else if (tag == "M" && f.size() == 2) {
                Key key;
                if (!resolve(f[1], key)) return false;
                op = {Op::MakeDir, start.Add(true), key};
                live[key] = op.inode;
            } else {
                return false;
            }
            ops.push_back(op);
        }
        return true;
    }

    // The tree with the operations marked in `kept` carried out, write `cutOp` only up to `cutAt`.
    Tree Crash(const std::vector<char>& kept, size_t cutOp = SIZE_MAX, qint64 cutAt = 0) const
    {
        Tree t = start;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (!kept[i]) continue;
            const Op& op = ops[i];
            QByteArray& bytes = t.content[size_t(op.inode)];
            switch (op.kind) {
                case Op::Create:
                case Op::MakeDir:
                    t.entries[op.to] = op.inode;
                    break;
                case Op::Rename:
                    t.entries[op.to] = op.inode;
                    [[fallthrough]];
                case Op::Remove:
                case Op::RemoveDir: {
                    const auto found = t.entries.find(op.from);
                    if (found != t.entries.end() && found->second == op.inode) t.entries.erase(found);
                    break;
                }
                case Op::Write: {
                    const QByteArray part = i == cutOp ? op.bytes.left(cutAt) : op.bytes;
                    if (bytes.size() < op.offset + part.size()) bytes.resize(op.offset + part.size(), '\0');
                    bytes.replace(op.offset, part.size(), part);
                    break;
                }
                case Op::Truncate:
                    bytes.resize(op.offset, '\0');
                    break;
                default:
                    break;
            }
        }
        return t;
    }

    // For each operation, the first barrier after it that makes it durable (ops.size(): none).
    std::vector<size_t> Cover(bool weak) const
    {
        std::vector<size_t> cover(ops.size(), ops.size());
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].Barrier()) continue;
            const auto syncs = [&](int inode, Op::Kind kind) {
                for (size_t j = i + 1; j < ops.size(); ++j)
                    if (ops[j].kind == kind && (!weak || ops[j].inode == inode)) return j;
                return ops.size();
            };
            if (!weak) {
                cover[i] = std::min(syncs(-1, Op::SyncFile), syncs(-1, Op::SyncFolder));
            } else if (!ops[i].Names()) {
                cover[i] = syncs(ops[i].inode, Op::SyncFile);
            } else {
                size_t last = 0;
                for (const Key* key : {&ops[i].to, &ops[i].from})
                    if (key->first >= 0) last = std::max(last, syncs(key->first, Op::SyncFolder));
                cover[i] = last;
            }
        }
        return cover;
    }

    // Every distinct state a power cut may leave under the model, by digest.
    std::map<QByteArray, Tree> States(bool weak, int exhaustive, int randomSubsets) const
    {
        std::map<QByteArray, Tree> states;
        const std::vector<size_t> cover = Cover(weak);
        QRandomGenerator random(29);
        const auto add = [&](const std::vector<char>& kept, const std::vector<size_t>& unsynced) {
            const auto keep = [&](Tree t) { states.emplace(t.Lay(QString()), std::move(t)); };
            keep(Crash(kept));
            // Each unsynced write that was kept, cut at the first 512-byte and the last 4 KiB
            // boundary inside it.
            for (const size_t i : unsynced) {
                const Op& op = ops[i];
                if (!kept[i] || op.kind != Op::Write) continue;
                const qint64 end = op.offset + op.bytes.size();
                for (const qint64 cut : {(op.offset / 512 + 1) * 512, (end - 1) / 4096 * 4096})
                    if (cut > op.offset && cut < end) keep(Crash(kept, i, cut - op.offset));
            }
        };
        for (size_t point = 0; point <= ops.size(); ++point) {
            std::vector<char> kept(point, 0);
            std::vector<size_t> unsynced;
            for (size_t i = 0; i < point; ++i) {
                if (ops[i].Barrier()) continue;
                if (cover[i] < point)
                    kept[i] = 1;
                else
                    unsynced.push_back(i);
            }
            if (!weak) {
                for (size_t n = 0; n <= unsynced.size(); ++n) {
                    if (n > 0) kept[unsynced[n - 1]] = 1;
                    add(kept, std::vector<size_t>(unsynced.begin() + qsizetype(n > 0 ? n - 1 : 0),
                                                  unsynced.begin() + qsizetype(n)));
                }
                continue;
            }
            const bool all = unsynced.size() <= size_t(exhaustive);
            const quint64 subsets = all ? quint64(1) << unsynced.size() : quint64(randomSubsets) + 2;
            for (quint64 s = 0; s < subsets; ++s) {
                for (size_t b = 0; b < unsynced.size(); ++b) {
                    const bool in = all      ? (s >> b) & 1
                                    : s == 0 ? false
                                    : s == 1 ? true
                                             : random.bounded(2) == 1;
                    kept[unsynced[b]] = in;
                }
                add(kept, unsynced);
            }
        }
        return states;
    }
};

struct Counts {
    long states = 0, bad = 0, lost = 0;
};

struct Command {
    QString name, other;
    faults::Snapshot before, after;
    std::vector<faults::Snapshot> between;  // after each leading step of an operation of several
    faults::Pair oldPair, newPair;
    Trace trace;
    long fileSyncs = 0, folderSyncs = 0;
    Counts weak, ordered, second;
};

// Every folder under the program folder that holds a pair the user could take back: the data files,
// their automatic backups and every history folder (pending ones too).
bool Anywhere(const QString& root, const faults::Pair& pair)
{
    const QString prog = QDir(root).filePath("prog");
    if (faults::DataPair(prog) == pair || faults::DataPair(prog, "peda.~tvl", "meda.~tvl") == pair)
        return true;
    const QDir history(HistoryFolder(prog));
    for (const QString& entry : history.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (faults::DataPair(history.filePath(entry)) == pair) return true;
    return false;
}

// Whether every complete history folder holds a whole pair.
bool HistoryWhole(const QString& root)
{
    const QString prog = QDir(root).filePath("prog");
    try {
        for (const QString& entry : HistoryEntries(prog)) {
            const QDir dir(HistoryFolder(prog) + QLatin1Char('/') + entry);
            if (!dir.exists("peda.tvl") || !dir.exists("meda.tvl") || !CheckDataFiles(dir.path()).isEmpty())
                return false;
        }
    } catch (const TavlinError&) {
        return false;
    }
    return true;
}

class PowerLoss {
public:
    explicit PowerLoss(Suite& suite) : suite_(suite) {}

    bool Record(Command& c)
    {
        const QString root = suite_.Fresh();
        // A full history, so that every command that adds a copy also prunes the oldest.
        if (!faults::FillHistory(QDir(root).filePath("prog"), kHistoryKept))
            suite_.Complain(QStringLiteral("cannot fill the history"));
        c.trace.start = Tree::Scan(root);
        c.before = faults::Take(root);
        c.oldPair = faults::DataPair(QDir(root).filePath("prog"));
        const QString log = root + QStringLiteral(".log");
        QFile::remove(log);
        const faults::Run run = suite_.Drive(root, c.name, c.other, 0, "kill", {}, false, log);
        c.after = faults::Take(root);
        c.newPair = faults::DataPair(QDir(root).filePath("prog"));
        if (run.outcome != faults::Outcome::Success || c.before == c.after ||
            !c.trace.Parse(faults::Read(log).value_or(""))) {
            suite_.Complain(c.name + QStringLiteral(": cannot record the operation: ") + run.message);
            return false;
        }
        for (const Op& op : c.trace.ops) {
            c.fileSyncs += op.kind == Op::SyncFile;
            c.folderSyncs += op.kind == Op::SyncFolder;
        }
        c.between = suite_.StatesBetween(c.name, [&](const QString& at) {
            if (!faults::FillHistory(QDir(at).filePath("prog"), kHistoryKept))
                suite_.Complain(QStringLiteral("cannot fill the history"));
        });
        return true;
    }

    // Lays the state at the worker's root, runs the start on it, and counts the outcome; returns
    // the trace of that start when asked for and a journal was pending (the start then recovers).
    void Judge(Command& c, Counts& counts, const Tree& state, const QString& where, int worker,
               Trace* startTrace = nullptr)
    {
        const QString root = suite_.work_.filePath(QStringLiteral("cut%1").arg(worker));
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        state.Lay(root);
        const bool oldThere = Anywhere(root, c.oldPair);
        const bool pending = safefile::JournalPending(QDir(root).filePath("prog")) ||
                             safefile::JournalPending(QDir(root).filePath("store"));
        const QString log = root + QStringLiteral(".log");
        QFile::remove(log);
        const faults::Run run = suite_.Drive(root, "start", "store", 0, "kill", {}, false, log);
        const faults::Snapshot later = faults::Take(root);
        const bool whole = run.outcome == faults::Outcome::Success &&
                           faults::WholeState(later, c.before, c.after, c.between) &&
                           Suite::Consistent(root) && HistoryWhole(root);
        // Gone: both pairs, or the pair a copy held that the start deleted.
        const bool oldAfter = Anywhere(root, c.oldPair), newAfter = Anywhere(root, c.newPair);
        const bool lost =
            (!oldAfter && !newAfter) ||
            (oldThere && !oldAfter && faults::DataPair(QDir(root).filePath("prog")) != c.newPair);
        if (startTrace && pending) {
            startTrace->start = state;
            if (!startTrace->Parse(faults::Read(log).value_or(""))) startTrace->ops.clear();
        }
        const std::lock_guard<std::mutex> hold(lock_);
        ++counts.states;
        if (!whole) {
            ++counts.bad;
            suite_.Complain(QStringLiteral("%1, %2: after the start: %3; %4")
                                .arg(c.name, where, Suite::Changed(later, c.before, c.after), run.message));
        }
        if (lost) ++counts.lost;
    }

    void Run(std::vector<Command>& commands)
    {
        std::vector<std::function<void(int)>> tasks;
        for (Command& c : commands) {
            auto ordered = std::make_shared<std::map<QByteArray, Tree>>(c.trace.States(false, 0, 0));
            auto weak = std::make_shared<std::map<QByteArray, Tree>>(
                c.trace.States(true, kExhaustive, kRandomSubsets));
            for (const auto& [digest, state] : *ordered)
                tasks.push_back([&, ordered, &state = state](int worker) {
                    Judge(c, c.ordered, state, QStringLiteral("ordered"), worker);
                });
            long n = 0;
            for (const auto& [digest, state] : *weak)
                tasks.push_back([&, weak, &state = state, n = n++](int worker) {
                    Trace start;
                    Judge(c, c.weak, state, QStringLiteral("weak state %1").arg(n), worker, &start);
                    SecondCut(c, start, n, worker);
                });
        }
        Suite::InParallel(tasks);
    }

    // The start on a state cut again, at a few of the states its own operations may leave.
    void SecondCut(Command& c, const Trace& start, long first, int worker)
    {
        if (start.ops.empty()) return;
        const std::map<QByteArray, Tree> states = start.States(true, 4, 8);
        const size_t step = std::max<size_t>(1, states.size() / kSecondCuts);
        size_t i = 0;
        for (const auto& [digest, state] : states)
            if (i++ % step == 0)
                Judge(c, c.second, state,
                      QStringLiteral("weak state %1, then cut during the start").arg(first), worker);
    }

private:
    Suite& suite_;
    std::mutex lock_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: power_loss_suite DRIVER SHIM [OPERATION]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    Suite suite(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    PowerLoss power(suite);
    std::vector<Command> commands;
    for (const QString& op : faults::kOperations) {
        if (argc > 3 && op != QString::fromLocal8Bit(argv[3])) continue;
        Command c;
        c.name = op;
        c.other = Suite::OtherOf(op);
        if (power.Record(c)) commands.push_back(std::move(c));
    }
    power.Run(commands);

    std::printf(
        "\n| operation | file operations | fsync of files | fsync of folders | ordered: states | bad | "
        "weak: states | bad | data lost | weak, cut again in the start: states | bad | data lost |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    long bad = 0;
    for (const Command& c : commands) {
        std::printf("| %s | %zu | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %ld |\n",
                    qPrintable(c.name), c.trace.ops.size(), c.fileSyncs, c.folderSyncs, c.ordered.states,
                    c.ordered.bad, c.weak.states, c.weak.bad, c.weak.lost, c.second.states, c.second.bad,
                    c.second.lost);
        for (const Counts* n : {&c.ordered, &c.weak, &c.second}) bad += n->bad + n->lost;
    }
    std::printf("\n%.1f s\n", double(clock.elapsed()) / 1000);
    return bad == 0 && suite.complaints_ == 0 && !commands.empty() ? 0 : 1;
}
