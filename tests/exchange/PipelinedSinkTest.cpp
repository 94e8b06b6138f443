// The pipelined sink: the target gets every sheet and row whole and in order, its errors reach
// the caller, and an abandoned table is never finished.
#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/PipelinedSink.h"

namespace tavlin {
namespace {

using test::RecordingSink;

// Records like RecordingSink; fails at the given row, and says whether it was finished.
class Target : public RecordingSink {
public:
    Target(int failAt, bool& finished, std::vector<test::StoredSheet>& kept)
        : failAt_(failAt), finished_(finished), kept_(kept)
    {
    }
    ~Target() override { kept_ = sheets; }
    void WriteRow(std::span<const Cell> cells) override
    {
        if (rows_++ == failAt_) throw FileError(QStringLiteral("Disk je plný."));
        RecordingSink::WriteRow(cells);
    }
    void Finish() override { finished_ = true; }

private:
    int failAt_;
    int rows_ = 0;
    bool& finished_;
    std::vector<test::StoredSheet>& kept_;
};

TEST(PipelinedSink, EverySheetAndRowInOrder)
{
    bool finished = false;
    std::vector<test::StoredSheet> sheets;
    {
        PipelinedSink sink(std::make_unique<Target>(-1, finished, sheets));
        for (int s = 0; s < 2; ++s) {
            sink.BeginSheet(QStringLiteral("List %1").arg(s), 3);
            for (int r = 0; r < 5000 * (s + 1); ++r) {
                const std::string text =
                    std::to_string(r) + std::string(static_cast<std::size_t>(r % 7), 'x');
                const Cell cells[] = {Cell::Text(text), Cell::Number("1.5", 2),
                                      Cell::Date("1.1.2020", 43831)};
                sink.WriteRow(cells);
            }
        }
        sink.Finish();
    }
    EXPECT_TRUE(finished);
    ASSERT_EQ(sheets.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(sheets[s].name, QStringLiteral("List %1").arg(s));
        EXPECT_EQ(sheets[s].columns, 3);
        ASSERT_EQ(sheets[s].rows.size(), static_cast<std::size_t>(5000 * (s + 1)));
        for (int r = 0; r < 5000 * (s + 1); r += 997) {
            EXPECT_EQ(sheets[s].Text(r + 1, 1),
                      std::to_string(r) + std::string(static_cast<std::size_t>(r % 7), 'x'));
            EXPECT_EQ(sheets[s].At(r + 1, 2).decimals, 2);
            EXPECT_EQ(sheets[s].At(r + 1, 3).kind, CellKind::Date);
            EXPECT_EQ(sheets[s].At(r + 1, 3).date, 43831);
        }
    }
}

TEST(PipelinedSink, TargetErrorsReachTheCallerAndNothingIsFinished)
{
    for (int failAt : {0, 3000, 9999}) {
        bool finished = false;
        std::vector<test::StoredSheet> sheets;
        const auto write = [&] {
            PipelinedSink sink(std::make_unique<Target>(failAt, finished, sheets));
            sink.BeginSheet(QStringLiteral("List"), 1);
            for (int r = 0; r < 10000; ++r) {
                const Cell cells[] = {Cell::Number("1", 0)};
                sink.WriteRow(cells);
            }
            sink.Finish();
        };
        EXPECT_THROW(write(), FileError) << failAt;
        EXPECT_FALSE(finished);
        EXPECT_EQ(sheets.at(0).rows.size(), static_cast<std::size_t>(failAt));
    }
}

TEST(PipelinedSink, AbandonedTableIsNeverFinished)
{
    bool finished = false;
    std::vector<test::StoredSheet> sheets;
    {
        PipelinedSink sink(std::make_unique<Target>(-1, finished, sheets));
        sink.BeginSheet(QStringLiteral("List"), 1);
        for (int r = 0; r < 5000; ++r) {
            const Cell cells[] = {Cell::Number("1", 0)};
            sink.WriteRow(cells);
        }
    }
    EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace tavlin
