// The read-only opening of a program folder: the references from the reference folder, the data
// from the data folder, nothing written, and the messages for what is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli/FolderOpening.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using test::StagedFile;

TEST(FolderOpeningTest, ReadsTheReferencesBesideAFolderOfData)
{
    const QString norms = StagedFile(QString::fromLatin1(kNormFileName));
    if (norms.isEmpty()) GTEST_SKIP() << "no staged norm file";
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    const QString references = root.filePath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(references));
    ASSERT_TRUE(QFile::copy(norms, QDir(references).filePath(QString::fromLatin1(kNormFileName))));
    ASSERT_TRUE(test::WriteFile(QDir(data).filePath(QString::fromLatin1(kPersonFileName)), {}));

    FolderOpening folder({data, references});
    ASSERT_TRUE(folder.Lock());
    folder.Open({.settings = true, .children = true});
    EXPECT_EQ(folder.Work().ReferenceFolder(), references);
    EXPECT_EQ(folder.Work().ProgramFolder(), data);
    EXPECT_NE(folder.Work().Norms().availability[0], 0);
    EXPECT_EQ(folder.Work().PersonCount(), 0);
    // Reading only: no settings, journal or second data file appear.
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromLatin1(kPersonFileName)});
}

TEST(FolderOpeningTest, SaysWhatIsMissing)
{
    const QString norms = StagedFile(QString::fromLatin1(kNormFileName));
    if (norms.isEmpty()) GTEST_SKIP() << "no staged norm file";
    QTemporaryDir root;
    const QString empty = root.filePath(QStringLiteral("empty"));
    const QString withNorms = root.filePath(QStringLiteral("norms"));
    const QString none = root.filePath(QStringLiteral("none"));
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(withNorms));
    ASSERT_TRUE(QFile::copy(norms, QDir(withNorms).filePath(QString::fromLatin1(kNormFileName))));
    const QString n = QDir::toNativeSeparators(none);
    const QString e = QDir::toNativeSeparators(empty);
    const QString w = QDir::toNativeSeparators(withNorms);

    struct Case {
        ProgramFolders folders;
        FolderNeeds needs;
        QString message;
    };
    const Case cases[] = {
        {{none, none}, {.settings = true}, QStringLiteral("Složka programu „%1“ neexistuje.").arg(n)},
        {{none, none},
         {},
         QStringLiteral("Soubor růstových norem „normy.bin“ nelze najít: složka „%1“ neexistuje.").arg(n)},
        {{empty, empty},
         {.settings = true},
         QStringLiteral("Ve složce „%1“ chybí soubor růstových norem „normy.bin“.").arg(e)},
        {{withNorms, withNorms},
         {.child = 0},
         QStringLiteral("Ve složce „%1“ není soubor dětí „peda.tvl“.").arg(w)},
        {{none, withNorms},
         {.children = true},
         QStringLiteral("Ve složce „%1“ není soubor dětí „peda.tvl“.").arg(n)},
    };
    for (const Case& c : cases) {
        FolderOpening folder(c.folders);
        ASSERT_TRUE(folder.Lock());
        try {
            folder.Open(c.needs);
            ADD_FAILURE() << c.message.toStdString() << ": opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(none));
}

}  // namespace
}  // namespace tavlin
