// A sink that hands the rows to another sink on a thread of its own, in order: the evaluation
// computes the next rows while the file format writes (and compresses) the previous ones, so a
// batch evaluation uses two cores. The target is used by the writing thread only, until Finish.
#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/Table.h"

namespace tavlin {

// Rows copied out of the builder that made them, to be written later or on another thread.
class RowBatch {
public:
    void Add(std::span<const Cell> cells);
    std::size_t Rows() const { return rowEnds_.size(); }
    // Writes row `row` (from 0); `scratch` is reused between calls.
    void WriteRow(std::size_t row, TableSink& sink, std::vector<Cell>& scratch) const;
    void WriteTo(TableSink& sink, std::vector<Cell>& scratch) const;
    // Appends the cells of row `row` to `cells`.
    void Append(std::size_t row, std::vector<Cell>& cells) const;
    // Empties the batch, keeping its memory.
    void Clear();

private:
    struct CopiedCell {
        CellKind kind;
        std::int8_t decimals;
        double date;
        std::size_t offset;
        std::size_t length;
    };
    std::string text_;
    std::vector<CopiedCell> cells_;
    std::vector<std::size_t> rowEnds_;  // end of each row in `cells_`
};

class PipelinedSink : public TableSink {
public:
    explicit PipelinedSink(std::unique_ptr<TableSink> target);
    // Without Finish the target is destroyed unfinished (it leaves no file).
    ~PipelinedSink() override;

    // An error of the target is thrown by a later call, at the latest by Finish.
    void BeginSheet(const QString& name, int columns) override;
    void WriteRow(std::span<const Cell> cells) override;
    void Finish() override;

private:
    struct SheetStart {
        std::size_t beforeRow;
        QString name;
        int columns;
    };
    struct Batch {
        RowBatch rows;
        std::vector<SheetStart> sheets;
    };
    static constexpr std::size_t kRowsPerBatch = 2048;
    static constexpr std::size_t kQueuedBatches = 2;

    void Hand();
    void Run();
    void WriteBatch(const Batch& batch, std::vector<Cell>& cells);
    void ThrowIfFailed();
    void Stop();

    std::unique_ptr<TableSink> target_;
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    std::vector<Batch> spare_;  // written batches, kept with their memory for reuse
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread writer_;
};

}  // namespace tavlin
