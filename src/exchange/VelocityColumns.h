// The increment columns of the batch evaluation ("--velocity"): for weight, length and head the
// gain since the same child's previous line with that quantity (by date), the days between, the
// velocity table used and the percentile and Z-score against it.
//
// A child is the lines with one identifier, sex and birth date (a line without an identifier is a
// child of its own). The file need not be sorted. The checking pass surveys the children: how many
// lines each has and whether they come in date order. The evaluation then keeps the last
// measurements only of the children it is in the middle of, and only the lines of children out of
// date order are read ahead, so memory grows with the children, not the lines.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "norms/Velocity.h"

namespace tavlin {

class NormLookup;
class RowBuilder;
struct NormTables;

constexpr int kVelocityColumnCount = 15;
extern const std::array<const char*, kVelocityColumnCount> kVelocityColumnNames;

// Memory for the table of children that grows without moving where the system allows: address
// space is reserved once and its pages are taken as they are first used, in huge pages where
// possible, so that doubling the table neither copies it nor asks the system again for what it
// had. Elsewhere, or beyond the reserve, a larger block takes a copy.
class ChildTableMemory {
public:
    ChildTableMemory() = default;
    ~ChildTableMemory();
    ChildTableMemory(const ChildTableMemory&) = delete;
    ChildTableMemory& operator=(const ChildTableMemory&) = delete;

    // Room for `bytes`: the first `kept` bytes as they were, the rest zero. Throws std::bad_alloc.
    void* Grow(std::size_t bytes, std::size_t kept);

private:
    void Release();

    void* data_ = nullptr;
    std::size_t size_ = 0;      // bytes in use
    std::size_t reserved_ = 0;  // bytes of reserved address space; 0: a block of `size_` bytes
};

class VelocityColumns {
public:
    VelocityColumns();
    // The survey: every data line in file order (sex 1 or 2 as read; anything else is left out,
    // the evaluation refuses it), then EndSurvey. ChildSurvey does it for the reader of a file.
    void Survey(std::string_view identifier, int sexCode, double birthDay, double measuredDay);
    void EndSurvey();
    // After the survey: whether the lines of some child are out of date order; then every line
    // in file order once more (sex as read), the lines of such children kept, then
    // EndReadingAhead.
    bool NeedsLinesAhead() const { return unordered_ > 0 && !readAhead_; }
    void ReadAhead(std::string_view identifier, int sexCode, double birthDay, const DatedMeasurement& m);
    void EndReadingAhead();

    // The evaluation, from its first line (each evaluation starts afresh); then, for the lines,
    // the steps below.
    void BeginEvaluation();

    // A child: two independent 64-bit digests of identifier, sex and birth date. Children are told
    // apart by all 128 bits, so that a million children need no copy of their identifiers. a = 0:
    // no identifier.
    struct Key {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(std::string_view identifier, int sexCode, double birthDay);
    // A surveyed line: its child (never a = 0) and its day of measurement.
    struct SurveyedLine {
        Key key;
        std::int32_t day;
    };
    void Survey(const SurveyedLine& line);

    // A line's increments in steps, so that evaluations on several threads share the work.
    // Locate finds the line's child (-1: none, or a child of one line, which has no increments);
    // it changes nothing, so any thread may call it while another calls Next. Next gives the
    // increments of the next line in file order (every line with a child found, strictly in that
    // order); PutIncrements writes them, on any thread.

    // False when the key's child surely has at most one line (no increments): most lines of a
    // file of single visits are settled by this small bit set, without a wait for the table.
    bool MayHaveIncrements(const Key& key) const
    {
        const std::size_t i = (key.a >> 32) & severalMask_;
        return key.a != 0 && (several_[i / 64] >> (i % 64) & 1);
    }
    std::int32_t Locate(const Key& key) const;
    // Locate for many lines at once: the table's places of all of them are loaded first, so that
    // their waits overlap.
    void Locate(std::span<const Key> keys, std::span<std::int32_t> children) const;
    // For the thread taking the turn of Next, before a run of lines: what Next will read of the
    // children Locate found, and then of their last measurements, loaded all at once (the loads
    // overlap, as one by one they would not).
    void Gather(std::span<const std::int32_t> children) const;
    MeasurementIncrements Next(std::int32_t child, int sexCode, double birthDay, const DatedMeasurement& m,
                               const NormTables& norms);
    static void PutIncrements(RowBuilder& row, int firstColumn, const MeasurementIncrements& increments,
                              const NormLookup& lookup);

private:
    // Asks for the home of a child in memory, so that finding many costs one wait, not one each.
    void Prefetch(const Key& key) const { __builtin_prefetch(table_ + (key.a & (homes_ - 1))); }

    // 32 bytes, two to a cache line. A place whose key is zero, as in fresh memory, is free.
    struct Child {
        Key key;
        std::int32_t lastDay = 0;  // in the survey; then, out of order, its lines read ahead
        std::uint32_t lines : 31 = 0;
        std::uint32_t ordered : 1 = 1;
        std::uint32_t done = 0;  // lines evaluated so far
        std::int32_t slot = -1;  // its IncrementTrack while open; for a child out of order where
                                 // its lines read ahead begin
    };
    static_assert(sizeof(Child) == 32);
    // Open addressing in one array, so that a line costs one probe of memory. A child's home is
    // the low bits of its key; it takes the first free place from there. The places run on past
    // the last home instead of wrapping round to the first, which lets the table double in place.
    std::int32_t Probe(const Key& key) const;
    Child* Find(const Key& key);
    Child& Insert(const Key& key);
    std::size_t Places() const { return homes_ + kBeyondLastHome; }
    // The place `child` took, or Places() when none was free up to the end.
    std::size_t Place(const Child& child);
    void Grow();
    void Count(const Key& key, std::int32_t day);

    // Surveyed lines waiting for their children, fetched ahead meanwhile.
    static constexpr std::size_t kFetchedAhead = 16;
    std::array<SurveyedLine, kFetchedAhead> surveyed_{};
    std::size_t waiting_ = 0;

    static constexpr std::size_t kBeyondLastHome = 64;
    ChildTableMemory memory_;
    Child* table_ = nullptr;
    std::size_t homes_ = 0;  // a power of two
    // During the evaluation, about eight bits for each child of more than one line, one of them
    // set by it: small enough to stay in the cache beside the lines.
    std::vector<std::uint64_t> several_ = {~std::uint64_t{0}};  // before that: any child may
    std::size_t severalMask_ = 63;
    bool evaluated_ = false;  // the counts of lines done are to be reset
    std::size_t children_ = 0;
    std::size_t unordered_ = 0;
    Child* last_ = nullptr;  // the previous line's child
    // Tracks of the children being evaluated; freed slots are reused.
    std::vector<IncrementTrack> tracks_;
    std::vector<std::int32_t> freeTracks_;
    // The lines of the children out of date order, read ahead, each child's together in file
    // order; and for each line, once its child's evaluation begins, the line before it by date
    // with each quantity (its number among the child's lines, -1: none).
    void StartReadingAhead();
    void KeepAhead(const Key& key, const DatedMeasurement& m);
    void OrderAhead(std::size_t first, std::size_t count);
    bool readAhead_ = false;
    struct LineAhead {
        Key key;
        DatedMeasurement m;
    };
    std::array<LineAhead, kFetchedAhead> readingAhead_{};
    std::size_t waitingAhead_ = 0;
    std::vector<DatedMeasurement> linesAhead_;
    std::vector<std::array<std::int32_t, kVelocityMeasureCount>> before_;
    std::vector<std::uint32_t> order_;
};

// The survey of a file's lines as its reader meets them. With a thread of its own, the children
// are counted there, in batches, while the reader reads on: a million children cost the reader
// only their keys.
class ChildSurvey {
public:
    ChildSurvey(VelocityColumns& children, bool thread);
    // Without Finish, the counting stops where it is.
    ~ChildSurvey();
    ChildSurvey(const ChildSurvey&) = delete;
    ChildSurvey& operator=(const ChildSurvey&) = delete;

    void Add(std::string_view identifier, int sexCode, double birthDay, double measuredDay);
    // Every line added is counted and the survey ended. Throws what the counting threw.
    void Finish();

private:
    static constexpr std::size_t kBatch = 4096;
    void Hand();
    void Run();
    void Stop();

    VelocityColumns& children_;
    std::vector<VelocityColumns::SurveyedLine> filling_;  // the reader's
    std::vector<VelocityColumns::SurveyedLine> handed_;   // the thread's while `full_`
    std::mutex mutex_;
    std::condition_variable changed_;
    bool full_ = false;
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace tavlin
