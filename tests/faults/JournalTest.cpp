// Journals the program did not write for the folder that holds them: nothing inside or outside the
// folder changes, the journal is set aside and the message names it and the folder.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "records/FileTransaction.h"
#include "records/Journal.h"
#include "support/TestSupport.h"
#include "tests/faults/FaultFixture.h"

namespace tavlin {
namespace {

using safefile::Recovery;
using test::ReadFile;
using test::WriteFile;

// Every file under the root, by relative path, with its content; the journal and what it was set
// aside as are left out.
std::map<QString, QByteArray> Files(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1String("tavlin.jnl"))) continue;
        files[QDir(root).relativeFilePath(path)] = ReadFile(path);
    }
    return files;
}

QByteArray Sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray Digest(const QByteArray& bytes)
{
    return QByteArray::number(bytes.size()) + ' ' + Sha(bytes);
}

QByteArray Seal(const QByteArray& body)
{
    return body + "end " + Sha(body) + '\n';
}

class ForeignJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(faults::WriteSeed(dir_.path()));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("outside"));
        ASSERT_TRUE(WriteFile(Path("outside/file"), "original"));
        ASSERT_TRUE(WriteFile(Path("outside/peda.tvl"), "someone else's"));
    }

    QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
    QString Program() const { return Path("prog"); }
    QByteArray Current(const char* name) const { return ReadFile(Path(QStringLiteral("prog/") + name)); }

    // Recovers with `journal` in the program folder and checks that only the journal moved.
    void ExpectSetAside(const QByteArray& journal, const char* what, const QString& named = {})
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteFile(safefile::JournalPath(Program()), journal));
        const auto before = Files(dir_.path());
        Recovery r;
        try {
            r = safefile::Recover(Program());
        } catch (const TavlinError& e) {
            FAIL() << "recovery failed: " << e.what();
        }
        EXPECT_EQ(r.outcome, Recovery::Outcome::SetAside);
        EXPECT_TRUE(before == Files(dir_.path())) << "files changed";
        EXPECT_FALSE(QFileInfo::exists(safefile::JournalPath(Program())));
        const QStringList aside = QDir(Program()).entryList({"tavlin.jnl.odlozeno-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(QFileInfo(Path("prog/" + aside[0])).size(), journal.size());
        EXPECT_TRUE(r.message.contains(aside[0])) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(Program()))) << r.message.toStdString();
        if (!named.isEmpty()) {
            EXPECT_TRUE(r.message.contains(named)) << r.message.toStdString();
        }
        QFile::remove(Path("prog/" + aside[0]));
    }

    QTemporaryDir dir_;
};

TEST_F(ForeignJournal, NamesOutsideTheFolderOrItsFilesChangeNothing)
{
    const QByteArray person = Current("peda.tvl");
    const QByteArray hacked = "HACKED";
    const QString outside = Path("outside/file");
    const struct {
        const char* what;
        QByteArray name;
        QString named;  // what the message must show
    } cases[] = {
        {"a bare name outside the set", "secret.txt", "secret.txt"},
        {"the journal itself", "tavlin.jnl", "tavlin.jnl"},
        {"a temporary name", "peda.tvl.new", "peda.tvl.new"},
        {"a parent folder", "../outside/file", outside},
        {"a parent folder's data file", "../outside/peda.tvl", Path("outside/peda.tvl")},
        {"an absolute path", outside.toUtf8(), outside},
        {"a sub-folder", "zálohy/peda.tvl", {}},
        {"a Windows separator", "..\\outside\\file", {}},
    };
    for (const auto& c : cases) {
        // Each in the three forms a journal can take: replaced as the target, with a backup, in place.
        ASSERT_TRUE(WriteFile(Path("prog/peda.tvl.new"), hacked));
        ExpectSetAside(Seal("tavlin-journal 2 redo\nR 0 " + Digest("original") + ' ' + Digest(hacked) +
                            " -1 - " + c.name + '\n'),
                       c.what, c.named);
        ExpectSetAside(Seal("tavlin-journal 2 redo\nR 1 " + Digest("original") + ' ' + Digest(hacked) + ' ' +
                            Digest(person) + ' ' + c.name + '\n'),
                       c.what, c.named);
        ExpectSetAside(Seal("tavlin-journal 2 undo\nF " + c.name + " 8 " + Sha("original") + " 8 " +
                            Sha("HACKEDal") + "\nP " + c.name + " 0 " + QByteArray("HACKED").toHex() + ' ' +
                            QByteArray("ORIGIN").toHex() + '\n'),
                       c.what, c.named);
        QFile::remove(Path("prog/peda.tvl.new"));
    }
    EXPECT_EQ(ReadFile(outside), "original");
}

TEST_F(ForeignJournal, DigestsThatDescribeNeitherStateChangeNothing)
{
    const QByteArray person = Current("peda.tvl"), backup = Current("peda.~tvl");
    const QByteArray fresh = faults::Persons({faults::Child("Nový", 0)});
    const QByteArray other = faults::Persons({faults::Child("Jiný", 0)});
    ASSERT_TRUE(WriteFile(Path("prog/peda.tvl.new"), fresh));
    // A redo journal whose digests match neither the old nor the new files.
    ExpectSetAside(Seal("tavlin-journal 2 redo\nR 1 " + Digest(other) + ' ' + Digest(other + other) + ' ' +
                        Digest(backup) + " peda.tvl\n"),
                   "digests of other files", "peda.tvl");
    // The new version matches, the file to be kept as backup does not.
    ExpectSetAside(Seal("tavlin-journal 2 redo\nR 1 " + Digest(other) + ' ' + Digest(fresh) + ' ' +
                        Digest(backup) + " peda.tvl\n"),
                   "old digest of another file", "peda.tvl");
    // The old backup it would put back is not there.
    ExpectSetAside(Seal("tavlin-journal 2 redo\nR 1 " + Digest(person) + ' ' + Digest(fresh) + ' ' +
                        Digest(other) + " peda.tvl\n"),
                   "old backup of another file", "peda.~tvl");
    // Stale in-place journals: appending a third child to a file of two. The file has three
    // children now, and a fourth; or three, the third another child.
    const QByteArray two = faults::Persons({faults::Child("Adam", 2), faults::Child("Bárta", 1)});
    const QByteArray third = faults::Persons({faults::Child("Třetí", 0)});
    const QByteArray stale =
        Seal("tavlin-journal 2 undo\nF peda.tvl " + Digest(two) + ' ' + Digest(two + third) +
             "\nP peda.tvl " + QByteArray::number(two.size()) + " - " + third.toHex() + '\n');
    ExpectSetAside(stale, "stale append, the file grew since", "peda.tvl");
    ASSERT_TRUE(WriteFile(Path("prog/peda.tvl"), two + other));
    ExpectSetAside(stale, "stale append, another record there", "peda.tvl");
    // The same journal is this folder's own while the file holds either state, or the old one
    // with the record half written: then it is undone.
    for (const QByteArray& state : {two + third, two, two + third.left(100)}) {
        ASSERT_TRUE(WriteFile(Path("prog/peda.tvl"), state));
        ASSERT_TRUE(WriteFile(safefile::JournalPath(Program()), stale));
        const Recovery r = safefile::Recover(Program());
        EXPECT_EQ(r.outcome, Recovery::Outcome::Finished) << r.message.toStdString();
        EXPECT_EQ(Current("peda.tvl"), two);
    }
}

// A real journal of this folder, cut at every byte: only the whole one is acted upon.
TEST_F(ForeignJournal, TruncatedJournalsChangeNothing)
{
    const QByteArray person = Current("peda.tvl"), backup = Current("peda.~tvl");
    const QByteArray fresh = faults::Persons({faults::Child("Nový", 0)});
    const QByteArray whole = Seal("tavlin-journal 2 redo\nR 1 " + Digest(person) + ' ' + Digest(fresh) + ' ' +
                                  Digest(backup) + " peda.tvl\n");
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        ASSERT_TRUE(WriteFile(Path("prog/peda.tvl.new"), fresh));
        ExpectSetAside(whole.left(cut), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        if (HasFailure()) return;
    }
    // The whole journal is this folder's own: the change is completed.
    ASSERT_TRUE(WriteFile(safefile::JournalPath(Program()), whole));
    const Recovery r = safefile::Recover(Program());
    EXPECT_EQ(r.outcome, Recovery::Outcome::Finished);
    EXPECT_TRUE(r.forward);
    EXPECT_EQ(Current("peda.tvl"), fresh);
    EXPECT_EQ(Current("peda.~tvl"), person);
    EXPECT_FALSE(QFileInfo::exists(Path("prog/peda.tvl.new")));
    EXPECT_FALSE(QFileInfo::exists(safefile::JournalPath(Program())));
}

TEST_F(ForeignJournal, HugeSparseJournalIsNotRead)
{
    QFile journal(safefile::JournalPath(Program()));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    ASSERT_TRUE(journal.resize(qint64(100) << 30));
    journal.close();
    const auto before = Files(dir_.path());
    const Recovery r = safefile::Recover(Program());
    EXPECT_EQ(r.outcome, Recovery::Outcome::SetAside);
    EXPECT_TRUE(r.message.contains(QStringLiteral("větší"))) << r.message.toStdString();
    EXPECT_TRUE(before == Files(dir_.path()));
    for (const QString& name : QDir(Program()).entryList({"tavlin.jnl.odlozeno-*"}))
        QFile::remove(Program() + '/' + name);
}

// A journal of an earlier version naming a backup folder that is gone (a removed USB disk): every
// start used to fail on it. It is set aside once, naming that folder, and the data stay as they are.
TEST_F(ForeignJournal, JournalNamingARemovedBackupFolderIsSetAsideOnce)
{
    const QByteArray fixture =
        ReadFile(QDir(test::SourceDir()).filePath("tests/faults/fixtures/removed-backup-folder.jnl"));
    ASSERT_FALSE(fixture.isEmpty());
    ExpectSetAside(fixture, "removed backup folder", QStringLiteral("/media/usb-disk/zaloha/peda.tvl"));
    EXPECT_EQ(safefile::Recover(Program()).outcome, Recovery::Outcome::Nothing);
    // A change that meets such a journal says so and is not made; the next one is.
    ASSERT_TRUE(WriteFile(safefile::JournalPath(Program()), fixture));
    EXPECT_THROW(safefile::FileTransaction change(Program()), FileError);
    safefile::FileTransaction change(Program());
    change.Write(Path("prog/peda.tvl"), 0, Current("peda.tvl").left(10));
    EXPECT_NO_THROW(change.Commit());
}

// Without a journal the leftovers of ended transactions go; beside a journal set aside they stay.
TEST_F(ForeignJournal, LeftoversGoUnlessAJournalWasSetAside)
{
    const char* leftovers[] = {"peda.tvl.new", "meda.~tvl.old", "peda.tvl.old", "tavlin.ini.new",
                               "tavlin.jnl.new"};
    for (const char* name : leftovers) ASSERT_TRUE(WriteFile(Path(QStringLiteral("prog/") + name), "x"));
    ASSERT_TRUE(WriteFile(Path("prog/tavlin.jnl.odlozeno-2026-01-01-000000"), "x"));
    safefile::Recover(Program());
    for (const char* name : leftovers)
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("prog/") + name))) << name;
    QFile::remove(Path("prog/tavlin.jnl.odlozeno-2026-01-01-000000"));
    ASSERT_TRUE(WriteFile(Path("prog/notes.new"), "mine"));
    safefile::Recover(Program());
    for (const char* name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("prog/") + name))) << name;
    EXPECT_TRUE(QFileInfo::exists(Path("prog/notes.new")));
}

// Leftovers may be the only copy of a file while the data pair is not whole (a measurement
// without its child): they stay, and the recovery names them, until the pair is whole again.
TEST_F(ForeignJournal, LeftoversStayWhileThePairIsNotWhole)
{
    const QByteArray persons = Current("peda.tvl");
    ASSERT_TRUE(WriteFile(Path("prog/peda.~tvl.old"), "x"));
    ASSERT_TRUE(WriteFile(Path("prog/peda.tvl"), persons.left(persons.size() / 3)));
    EXPECT_EQ(safefile::Recover(Program()).kept, QStringList{"peda.~tvl.old"});
    EXPECT_TRUE(QFileInfo::exists(Path("prog/peda.~tvl.old")));
    ASSERT_TRUE(WriteFile(Path("prog/peda.tvl"), persons));
    EXPECT_TRUE(safefile::Recover(Program()).kept.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("prog/peda.~tvl.old")));
}

}  // namespace
}  // namespace tavlin
