// The folder lock between processes' commands: readers share a folder, a writer excludes them.
// Each FolderLock opens the folder anew, so two of them contend as two processes would.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <latch>
#include <thread>

#include "records/FolderLock.h"

using namespace tavlin;

// Each reader holds the folder exclusively for a moment (to settle a pending journal) before it
// shares it: two readers starting together must not take that moment for a writer.
TEST(FolderLock, ReadersStartingTogetherShareTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::array<FolderLock, 2> locks;
        std::array<bool, 2> taken{};
        std::latch start(2);
        std::array<std::thread, 2> readers;
        for (std::size_t i = 0; i < readers.size(); ++i)
            readers[i] = std::thread([&, i] {
                QString note;
                start.arrive_and_wait();
                taken[i] = locks[i].TakeForReading(dir.path(), note);
            });
        for (auto& t : readers) t.join();
        refused += !taken[0] + !taken[1];
    }
    EXPECT_EQ(refused, 0);
}

TEST(FolderLock, AWriterExcludesReadersAndWriters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FolderLock window;
    ASSERT_TRUE(window.TakeExclusive(dir.path()));
    FolderLock reader;
    QString note;
    EXPECT_FALSE(reader.TakeForReading(dir.path(), note));
    FolderLock writer;
    EXPECT_FALSE(writer.TakeExclusive(dir.path()));
    window.Release();
    EXPECT_TRUE(reader.TakeForReading(dir.path(), note));
    EXPECT_FALSE(writer.TakeExclusive(dir.path()));  // a reader holds it
    reader.Release();
    EXPECT_TRUE(writer.TakeExclusive(dir.path()));
}
