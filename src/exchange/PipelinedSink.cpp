// Rows copied in batches and written by a second thread.
#include "exchange/PipelinedSink.h"

namespace tavlin {

void RowBatch::Add(std::span<const Cell> cells)
{
    for (const Cell& c : cells) {
        cells_.push_back({c.kind, c.decimals, c.date, text_.size(), c.text.size()});
        text_.append(c.text);
    }
    rowEnds_.push_back(cells_.size());
}

void RowBatch::Append(std::size_t row, std::vector<Cell>& cells) const
{
    for (std::size_t c = row == 0 ? 0 : rowEnds_[row - 1]; c < rowEnds_[row]; ++c) {
        const CopiedCell& copied = cells_[c];
        cells.push_back({copied.kind, copied.decimals, copied.date,
                         std::string_view(text_).substr(copied.offset, copied.length)});
    }
}

void RowBatch::WriteRow(std::size_t row, TableSink& sink, std::vector<Cell>& scratch) const
{
    scratch.clear();
    Append(row, scratch);
    sink.WriteRow(scratch);
}

void RowBatch::WriteTo(TableSink& sink, std::vector<Cell>& scratch) const
{
    for (std::size_t row = 0; row < Rows(); ++row) WriteRow(row, sink, scratch);
}

void RowBatch::Clear()
{
    text_.clear();
    cells_.clear();
    rowEnds_.clear();
}

PipelinedSink::PipelinedSink(std::unique_ptr<TableSink> target) : target_(std::move(target))
{
    writer_ = std::thread([this] { Run(); });
}

PipelinedSink::~PipelinedSink()
{
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();  // abandoned: nothing more is written
    }
    Stop();
}

void PipelinedSink::Stop()
{
    if (!writer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void PipelinedSink::ThrowIfFailed()
{
    const std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
}

void PipelinedSink::BeginSheet(const QString& name, int columns)
{
    filling_.sheets.push_back({filling_.rows.Rows(), name, columns});
}

void PipelinedSink::WriteRow(std::span<const Cell> cells)
{
    filling_.rows.Add(cells);
    if (filling_.rows.Rows() >= kRowsPerBatch) Hand();
}

void PipelinedSink::Finish()
{
    Hand();
    Stop();
    ThrowIfFailed();
    target_->Finish();
}

// Queues the batch being filled; waits while the writer is two batches behind.
void PipelinedSink::Hand()
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < kQueuedBatches || error_; });
        if (error_) std::rethrow_exception(error_);
        queue_.push_back(std::move(filling_));
        filling_ = Batch{};
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    changed_.notify_all();
}

void PipelinedSink::Run()
{
    std::vector<Cell> cells;
    while (true) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || stop_; });
            if (queue_.empty()) return;
            batch = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        try {
            WriteBatch(batch, cells);
            batch.rows.Clear();
            batch.sheets.clear();
            const std::lock_guard lock(mutex_);
            spare_.push_back(std::move(batch));
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                queue_.clear();
            }
            changed_.notify_all();
            return;
        }
    }
}

void PipelinedSink::WriteBatch(const Batch& batch, std::vector<Cell>& cells)
{
    std::size_t sheet = 0;
    for (std::size_t row = 0; row <= batch.rows.Rows(); ++row) {
        for (; sheet < batch.sheets.size() && batch.sheets[sheet].beforeRow == row; ++sheet)
            target_->BeginSheet(batch.sheets[sheet].name, batch.sheets[sheet].columns);
        if (row < batch.rows.Rows()) batch.rows.WriteRow(row, *target_, cells);
    }
}

}  // namespace tavlin
