// The journal's text and the checks against the files it names; see Journal.h.
#include "records/Journal.h"

#include <fcntl.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <set>

#include "records/FileOps.h"
#include "records/Records.h"

namespace tavlin::safefile {

namespace {

const QByteArray kMagic = "tavlin-journal 2";
const QByteArray kOldMagic = "tavlin-journal 1";
// Offsets and sizes beyond this are no record of a data file.
constexpr qint64 kMaxOffset = qint64(1) << 40;

QByteArray EncodeDigest(const Digest& d)
{
    return d.exists ? QByteArray::number(d.size) + ' ' + d.sha1 : QByteArray("-1 -");
}

bool IsHex(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool DecodeDigest(const QByteArray& size, const QByteArray& sha, Digest& d)
{
    bool ok = false;
    const qint64 n = size.toLongLong(&ok);
    if (!ok) return false;
    if (n == -1 && sha == "-") {
        d = Digest();
        return true;
    }
    if (n < 0 || n > kMaxOffset || sha.size() != 40 || !IsHex(sha)) return false;
    d = Digest{true, n, sha};
    return true;
}

bool DecodeBytes(const QByteArray& text, QByteArray& bytes)
{
    if (text == "-") {
        bytes.clear();
        return true;
    }
    if (text.size() % 2 != 0 || !IsHex(text)) return false;
    bytes = QByteArray::fromHex(text);
    return true;
}

QString Shown(const QString& folder, const QString& name)
{
    return fileops::ShownName(QDir(folder).filePath(name));
}

// The names an entry of a journal of the previous format points at, for the reason given.
QString OldFormatOutsider(const QByteArray& body, const QString& folder)
{
    for (const QByteArray& line : body.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 5 || (f[0] != "R" && f[0] != "P")) continue;
        const QString name = QUrl::fromPercentEncoding(f.last());
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !IsJournalName(name))
            return fileops::ShownName(QDir::cleanPath(QDir(folder).absoluteFilePath(name)));
    }
    return {};
}

QString NotOfFolder(const QString& shown)
{
    return QStringLiteral("jmenuje soubor „%1“, který do této složky nepatří").arg(shown);
}

QString Mismatch(const QString& folder, const QString& name)
{
    return QStringLiteral("soubor „%1“ neodpovídá stavu před změnou ani po ní").arg(Shown(folder, name));
}

bool CheckName(const QByteArray& field, const QString& folder, QString& name, QString& why)
{
    name = QString::fromLatin1(field);
    if (IsJournalName(name)) return true;
    why = NotOfFolder(name.contains(QLatin1Char('/'))
                          ? fileops::ShownName(QDir::cleanPath(QDir(folder).absoluteFilePath(name)))
                          : Shown(folder, name));
    return false;
}

}  // namespace

bool IsJournalName(const QString& name)
{
    const QString pair[] = {QLatin1String(kPersonFileName), QLatin1String(kMeasurementFileName)};
    for (const QString& data : pair)
        if (name == data || name == QFileInfo(fileops::BackupPathOf(data)).fileName()) return true;
    return name == QLatin1String("tavlin.ini");
}

Digest DigestOf(const QString& path)
{
    Digest d;
    if (!Exists(path)) return d;
    d.exists = true;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    ReadBlocks(path, [&](const char* bytes, qint64 size) {
        hash.addData(QByteArrayView(bytes, size));
        d.size += size;
    });
    d.sha1 = hash.result().toHex();
    return d;
}

QString Target::Path(const QString& folder) const
{
    return QDir(folder).filePath(name);
}
QString Target::NewPath(const QString& folder) const
{
    return fileops::TempPathOf(Path(folder));
}
QString Target::BackupPath(const QString& folder) const
{
    return fileops::BackupPathOf(Path(folder));
}
QString Target::AsidePath(const QString& folder) const
{
    return (keepBackup ? BackupPath(folder) : Path(folder)) + QStringLiteral(".old");
}
QString InPlaceFile::Path(const QString& folder) const
{
    return QDir(folder).filePath(name);
}

QByteArray EncodeJournal(const Journal& j)
{
    QByteArray out = kMagic + (j.redo ? " redo\n" : " undo\n");
    for (const Target& t : j.targets)
        out += "R " + QByteArray::number(int(t.keepBackup)) + ' ' + EncodeDigest(t.old) + ' ' +
               EncodeDigest(t.updated) + ' ' + EncodeDigest(t.oldBackup) + ' ' + t.name.toLatin1() + '\n';
    for (const InPlaceFile& f : j.files) {
        out += "F " + f.name.toLatin1() + ' ' + EncodeDigest(f.before) + ' ' + EncodeDigest(f.after) + '\n';
        for (const WriteEntry& w : f.writes)
            out += "P " + f.name.toLatin1() + ' ' + QByteArray::number(w.offset) + ' ' +
                   (w.oldBytes.isEmpty() ? QByteArray("-") : w.oldBytes.toHex()) + ' ' +
                   (w.newBytes.isEmpty() ? QByteArray("-") : w.newBytes.toHex()) + '\n';
    }
    out += "end " + QCryptographicHash::hash(out, QCryptographicHash::Sha1).toHex() + '\n';
    return out;
}

bool DecodeJournal(const QByteArray& text, const QString& folder, Journal& j, QString& why)
{
    j = Journal();
    const QString damaged = QStringLiteral("není úplný nebo je poškozen");
    if (text.size() > kMaxJournalBytes) {
        why = QStringLiteral("je větší než kterýkoli deník programu");
        return false;
    }
    if (text.startsWith(kOldMagic)) {
        const QString outsider = OldFormatOutsider(text, folder);
        why = outsider.isEmpty() ? QStringLiteral("je ve formátu starší verze programu")
                                 : NotOfFolder(outsider);
        return false;
    }
    const qsizetype endAt = text.lastIndexOf("\nend ");
    if (!text.startsWith(kMagic + ' ') || endAt < 0 || !text.endsWith('\n')) {
        why = damaged;
        return false;
    }
    const QByteArray body = text.left(endAt + 1);
    if (text.mid(endAt + 5).chopped(1) != QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()) {
        why = damaged;
        return false;
    }
    QList<QByteArray> lines = body.split('\n');
    lines.removeLast();  // after the last line end
    if (lines[0] == kMagic + " redo")
        j.redo = true;
    else if (lines[0] == kMagic + " undo")
        j.redo = false;
    else {
        why = damaged;
        return false;
    }
    std::set<QString> touched;  // every file some entry may change
    const auto claim = [&](const QString& path) { return touched.insert(path).second; };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        bool ok = false;
        QString name;
        if (j.redo && f[0] == "R" && f.size() == 9) {
            Target t;
            if (!CheckName(f[8], folder, name, why)) return false;
            t.name = name;
            t.keepBackup = f[1] == "1";
            ok = (f[1] == "0" || f[1] == "1") && DecodeDigest(f[2], f[3], t.old) &&
                 DecodeDigest(f[4], f[5], t.updated) && t.updated.exists &&
                 DecodeDigest(f[6], f[7], t.oldBackup) && (t.keepBackup || !t.oldBackup.exists) &&
                 claim(t.Path(folder)) && claim(t.NewPath(folder)) && claim(t.AsidePath(folder)) &&
                 (!t.keepBackup || claim(t.BackupPath(folder)));
            if (ok) j.targets.push_back(t);
        } else if (!j.redo && f[0] == "F" && f.size() == 6) {
            InPlaceFile file;
            if (!CheckName(f[1], folder, name, why)) return false;
            file.name = name;
            ok = DecodeDigest(f[2], f[3], file.before) && DecodeDigest(f[4], f[5], file.after) &&
                 file.after.exists && claim(file.Path(folder));
            if (ok) j.files.push_back(file);
        } else if (!j.redo && f[0] == "P" && f.size() == 5 && !j.files.empty()) {
            InPlaceFile& file = j.files.back();
            WriteEntry w;
            bool number = false;
            w.offset = f[2].toLongLong(&number);
            ok = number && QString::fromLatin1(f[1]) == file.name && w.offset >= 0 &&
                 w.offset <= kMaxOffset && DecodeBytes(f[3], w.oldBytes) && DecodeBytes(f[4], w.newBytes) &&
                 !w.newBytes.isEmpty() && w.oldBytes.size() <= w.newBytes.size();
            // Writes lie within the new size, the old bytes within the old one, and none overlap.
            const qint64 end = w.offset + w.newBytes.size();
            ok = ok && end <= file.after.size &&
                 w.oldBytes.size() == std::clamp<qint64>(file.before.size - w.offset, 0, w.newBytes.size());
            for (const WriteEntry& other : file.writes)
                ok = ok && (end <= other.offset || other.offset + other.newBytes.size() <= w.offset);
            if (ok) file.writes.push_back(w);
        }
        if (!ok) {
            if (why.isEmpty()) why = damaged;
            return false;
        }
    }
    for (const InPlaceFile& file : j.files)
        if (file.writes.empty()) {
            why = damaged;
            return false;
        }
    return true;
}

bool NewVersionWhole(const QString& folder, const Target& t)
{
    if (Exists(t.NewPath(folder))) return DigestOf(t.NewPath(folder)) == t.updated;
    return DigestOf(t.Path(folder)) == t.updated &&
           (!t.keepBackup || DigestOf(t.BackupPath(folder)) == t.old);
}

QByteArray DigestWithWrites(const QString& path, const InPlaceFile& file, qint64 size, bool useNew,
                            Digest* plain)
{
    QCryptographicHash hash(QCryptographicHash::Sha1), plainHash(QCryptographicHash::Sha1);
    qint64 at = 0;
    bool reading = true;
    const auto take = [&](const char* bytes, qint64 n) {
        if (plain && reading) {
            plainHash.addData(QByteArrayView(bytes, n));
            plain->size += n;
        }
        n = std::min(n, size - at);
        if (n <= 0) return;
        QByteArray chunk(bytes, n);
        for (const WriteEntry& w : file.writes) {
            const QByteArray& laid = useNew ? w.newBytes : w.oldBytes;
            const qint64 from = std::max(at, w.offset), to = std::min(at + n, w.offset + laid.size());
            if (from < to)
                std::copy(laid.begin() + (from - w.offset), laid.begin() + (to - w.offset),
                          chunk.begin() + (from - at));
        }
        hash.addData(chunk);
        at += n;
    };
    if (plain) *plain = Digest{Exists(path), 0, {}};
    ReadBlocks(path, take);
    reading = false;
    if (plain && plain->exists) plain->sha1 = plainHash.result().toHex();
    const QByteArray zeros(std::min<qint64>(fileops::kBlockBytes, std::max<qint64>(size - at, 0)), '\0');
    while (at < size) take(zeros.constData(), zeros.size());
    return hash.result().toHex();
}

namespace {

bool TargetDescribed(const QString& folder, const Target& t, bool forward, QString& why)
{
    const Digest current = DigestOf(t.Path(folder));
    const Digest fresh = DigestOf(t.NewPath(folder));
    const Digest aside = DigestOf(t.AsidePath(folder));
    const Digest backup = t.keepBackup ? DigestOf(t.BackupPath(folder)) : Digest();
    const Digest asideWas = t.keepBackup ? t.oldBackup : t.old;
    QString wrong;
    if (fresh.exists && fresh != t.updated)
        wrong = t.name + QStringLiteral(".new");
    else if (current.exists && current != t.old && current != t.updated)
        wrong = t.name;
    else if (backup.exists && backup != t.oldBackup && backup != t.old)
        wrong = QFileInfo(t.BackupPath(folder)).fileName();
    else if (aside.exists && aside != asideWas)
        wrong = QFileInfo(t.AsidePath(folder)).fileName();
    if (wrong.isEmpty()) {
        // Each state the change needs is somewhere: the old file (and backup) to go back to,
        // the old file to become the backup going forward.
        const Digest oldAt = t.keepBackup ? backup : aside;
        const bool oldKept = !t.old.exists || current == t.old || oldAt == t.old;
        const bool backupKept = !t.oldBackup.exists || backup == t.oldBackup || aside == t.oldBackup;
        if (forward ? (t.keepBackup && !oldKept) : !(oldKept && backupKept)) wrong = t.name;
    }
    if (wrong.isEmpty()) return true;
    why = Mismatch(folder, wrong);
    return false;
}

bool FileDescribed(const QString& folder, const InPlaceFile& file, QString& why)
{
    const QString path = file.Path(folder);
    why = Mismatch(folder, file.name);
    if (!Exists(path)) return !file.before.exists;
    if (!IsPlainFile(path)) return false;
    const qint64 size = FileSize(path);
    if (size > std::max(file.before.size, file.after.size) || size < file.before.size) return false;
    Fd fd(path, O_RDONLY, "Otevření");
    for (const WriteEntry& w : file.writes) {
        QByteArray now(w.newBytes.size(), Qt::Uninitialized);
        now.resize(fd.ReadSome(now.data(), now.size(), w.offset));
        for (qsizetype i = 0; i < now.size(); ++i)
            if (now[i] != w.newBytes[i] && (i >= w.oldBytes.size() || now[i] != w.oldBytes[i])) return false;
    }
    fd.Close();
    if (file.before.exists && DigestWithWrites(path, file, file.before.size, false) != file.before.sha1)
        return false;
    why.clear();
    return true;
}

}  // namespace

bool DescribesFiles(const QString& folder, const Journal& j, bool& forward, QString& why)
{
    forward = j.redo;
    for (const Target& t : j.targets) forward = forward && NewVersionWhole(folder, t);
    for (const Target& t : j.targets)
        if (!TargetDescribed(folder, t, forward, why)) return false;
    for (const InPlaceFile& f : j.files)
        if (!FileDescribed(folder, f, why)) return false;
    return true;
}

}  // namespace tavlin::safefile
