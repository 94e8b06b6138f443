// Backup copies in a chosen folder, restore from them, and the swap with the automatic backups.
#include "norms/Errors.h"
#include "records/DataFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tavlin;
using tavlin::test::ReadFile;
using tavlin::test::WriteFile;

namespace {

using Contents = std::map<QString, QByteArray>;  // file name -> bytes; folders listed as "<dir>"

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        QDir(root_.path()).mkdir("program");
        QDir(root_.path()).mkdir("store");
        program_ = root_.filePath("program");
        store_ = root_.filePath("store");
    }

    static void Put(const QString& folder, const Contents& files)
    {
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE(WriteFile(QDir(folder).filePath(name), bytes));
    }
    static Contents Get(const QString& folder)
    {
        Contents out;
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            out[info.fileName()] = info.isDir() ? QByteArray("<dir>") : ReadFile(info.filePath());
        return out;
    }
    static void Block(const QString& folder, const QString& name)
    {
        ASSERT_TRUE(QDir(folder).mkpath(name + QStringLiteral("/keep")));
    }

    QTemporaryDir root_;
    QString program_, store_;
};

}  // namespace

TEST_F(DataFilesTest, BackupReplacesOlderCopiesAndLeavesNoTemporaryFile)
{
    Put(program_, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P0"}});
    Put(store_, {{"peda.tvl", "old P"}, {"meda.tvl", "old M"}, {"notes.txt", "mine"}});
    BackupDataFiles(program_, store_);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"notes.txt", "mine"}}));
    EXPECT_TRUE(FolderHasDataFiles(store_));
}

TEST_F(DataFilesTest, BackupWithoutMeasurementsStoresAnEmptyMeasurementFile)
{
    // An older measurement file must not end up beside the new person file.
    Put(program_, {{"peda.tvl", "P1"}});
    Put(store_, {{"peda.tvl", "old P"}, {"meda.tvl", "old M"}});
    BackupDataFiles(program_, store_);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", "P1"}, {"meda.tvl", ""}}));
}

TEST_F(DataFilesTest, FailedBackupThrowsNamingTheFile)
{
    const struct {
        Contents program;
        QString target;
        QString blocker;
        QString named;
    } cases[] = {
        {{{"meda.tvl", "M1"}}, "store", {}, "peda.tvl"},                       // no person file
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "missing", {}, "missing"},  // no folder
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "store", "peda.tvl", "peda.tvl"},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        QDir(root.path()).mkdir("program");
        QDir(root.path()).mkdir("store");
        Put(root.filePath("program"), c.program);
        if (!c.blocker.isEmpty())
            Block(root.filePath("store"), c.blocker);
        try {
            BackupDataFiles(root.filePath("program"), root.filePath(c.target));
            ADD_FAILURE() << "no error for " << c.named.toStdString();
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.what();
        }
        EXPECT_EQ(Get(root.filePath("program")), c.program);
    }
}

TEST_F(DataFilesTest, RestoreKeepsTheCurrentFilesAsBackupsSoReturnUndoesIt)
{
    Put(program_, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P0"}, {"meda.~tvl", "M0"}});
    Put(store_, {{"peda.tvl", "P2"}, {"meda.tvl", "M2"}});

    RestoreDataFiles(store_, program_);
    const Contents restored{{"peda.tvl", "P2"}, {"meda.tvl", "M2"}, {"peda.~tvl", "P1"}, {"meda.~tvl", "M1"}};
    EXPECT_EQ(Get(program_), restored);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", "P2"}, {"meda.tvl", "M2"}}));
    EXPECT_TRUE(HasPreviousData(program_));

    EXPECT_EQ(ReturnToPreviousData(program_), 2);
    EXPECT_EQ(Get(program_),
              (Contents{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P2"}, {"meda.~tvl", "M2"}}));
    EXPECT_EQ(ReturnToPreviousData(program_), 2);
    EXPECT_EQ(Get(program_), restored);
}

TEST_F(DataFilesTest, RestoreIsRefusedWithoutChangingAnything)
{
    const Contents before{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}};
    Put(program_, before);
    const struct {
        QString source;
        Contents sourceFiles;
        QString blocker;  // a folder in the program folder where the restore needs a file
    } cases[] = {
        {"store", {{"peda.tvl", "P2"}}, {}},                                  // measurement file missing
        {"store", {{"meda.tvl", "M2"}}, {}},                                  // person file missing
        {"program", {}, {}},                                                  // the program folder itself
        {"program/../program", {}, {}},                                       // the same, spelled otherwise
        {"nowhere", {}, {}},                                                  // no such folder
        {"store", {{"peda.tvl", "P2"}, {"meda.tvl", "M2"}}, "meda.tvl.new"},  // copy cannot be written
    };
    for (const auto& c : cases) {
        QDir(store_).removeRecursively();
        QDir(root_.path()).mkdir("store");
        Put(store_, c.sourceFiles);
        if (!c.blocker.isEmpty())
            Block(program_, c.blocker);
        EXPECT_THROW(RestoreDataFiles(root_.filePath(c.source), program_), FileError)
            << c.source.toStdString();
        if (!c.blocker.isEmpty())
            QDir(QDir(program_).filePath(c.blocker)).removeRecursively();
        EXPECT_EQ(Get(program_), before) << c.source.toStdString();
    }
    EXPECT_FALSE(FolderHasDataFiles(store_ + "/missing"));
}

TEST_F(DataFilesTest, RestoreFailingAtTheSecondFilePutsTheFirstBack)
{
    Put(program_, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}});
    Put(store_, {{"peda.tvl", "P2"}, {"meda.tvl", "M2"}});
    Block(program_, "meda.~tvl");  // the old measurement backup cannot be deleted
    try {
        RestoreDataFiles(store_, program_);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("meda.~tvl")) << e.what();
    }
    EXPECT_EQ(Get(program_), (Contents{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"meda.~tvl", "<dir>"}}));
}

TEST_F(DataFilesTest, ReturnSwapsOnlyTheFilesThatHaveABackup)
{
    const struct {
        Contents before;
        int swapped;
        Contents after;
    } cases[] = {
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"meda.~tvl", "M0"}},
         1,
         {{"peda.tvl", "P1"}, {"meda.tvl", "M0"}, {"meda.~tvl", "M1"}}},
        {{{"peda.~tvl", "P0"}, {"meda.tvl", "M1"}},  // no person file: the backup becomes it
         1,
         {{"peda.tvl", "P0"}, {"meda.tvl", "M1"}}},
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P0"}, {"meda.~tvl", "M0"}},
         2,
         {{"peda.tvl", "P0"}, {"meda.tvl", "M0"}, {"peda.~tvl", "P1"}, {"meda.~tvl", "M1"}}},
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, 0, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        Put(dir.path(), c.before);
        EXPECT_EQ(HasPreviousData(dir.path()), c.swapped > 0);
        EXPECT_EQ(ReturnToPreviousData(dir.path()), c.swapped);
        EXPECT_EQ(Get(dir.path()), c.after);
    }
}

TEST_F(DataFilesTest, FailedReturnLeavesBothFilesAsTheyWere)
{
    // A leftover swap file blocks the person swap at once, or the measurement swap after the
    // person file was already swapped: either way both files end as they started.
    for (const char* leftover : {"peda.xxx", "meda.xxx"}) {
        QTemporaryDir dir;
        const Contents before{{"peda.tvl", "P1"},
                              {"peda.~tvl", "P0"},
                              {"meda.tvl", "M1"},
                              {"meda.~tvl", "M0"},
                              {leftover, "stray"}};
        Put(dir.path(), before);
        try {
            ReturnToPreviousData(dir.path());
            ADD_FAILURE() << "no error with " << leftover;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(leftover))) << e.what();
        }
        EXPECT_EQ(Get(dir.path()), before) << leftover;
    }
}
