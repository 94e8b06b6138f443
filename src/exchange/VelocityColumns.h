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
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "norms/Velocity.h"

namespace tavlin {

class NormLookup;
class RowBuilder;
struct NormTables;

constexpr int kVelocityColumnCount = 15;
extern const std::array<const char*, kVelocityColumnCount> kVelocityColumnNames;

// Memory for the table of children: where the system allows, in huge pages, so that finding one
// of a million children costs no walk through the page tables and the table's first use few page
// faults.
void* AllocateChildTable(std::size_t bytes);
void FreeChildTable(void* memory, std::size_t bytes);

template <typename T>
struct ChildTableAllocator {
    using value_type = T;
    ChildTableAllocator() = default;
    template <typename U>
    explicit ChildTableAllocator(const ChildTableAllocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateChildTable(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeChildTable(p, n * sizeof(T)); }
    bool operator==(const ChildTableAllocator&) const = default;
};

class VelocityColumns {
public:
    // The survey: every data line in file order (sex 1 or 2 as read; anything else is left out,
    // the evaluation refuses it), then EndSurvey.
    void Survey(std::string_view identifier, int sexCode, double birthDay, double measuredDay);
    void EndSurvey();
    // After the survey: whether the lines of some child are out of date order; then, for every
    // line in file order once more, the line's child when it is such a child (else -1), and its
    // values.
    bool NeedsLinesAhead() const { return unordered_ > 0 && ahead_.empty(); }
    std::int32_t WantsLine(std::string_view identifier, int sexCode, double birthDay);
    void AddLineAhead(std::int32_t child, int sexCode, double birthDay, const DatedMeasurement& m);

    // The evaluation, from its first line (each evaluation starts afresh): the fifteen columns of
    // the next line from `firstColumn`.
    void BeginEvaluation();
    void Put(RowBuilder& row, int firstColumn, std::string_view identifier, int sexCode, double birthDay,
             const DatedMeasurement& m, const NormTables& norms, const NormLookup& lookup);

    // A child: two independent 64-bit digests of identifier, sex and birth date. Children are told
    // apart by all 128 bits, so that a million children need no copy of their identifiers. a = 0:
    // no identifier.
    struct Key {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(std::string_view identifier, int sexCode, double birthDay);

    // Put in steps, for evaluations on several threads. Prefetch asks for a child's place in
    // memory, so that finding many children costs one wait rather than one each; Locate finds it
    // (-1: none, or a child of one line, which has no increments). Neither changes anything, so
    // any thread may call them while another calls Next. Next gives the increments of the next
    // line in file order (the lines strictly in that order, as Put takes them); PutIncrements
    // writes them, on any thread.
    void Prefetch(const Key& key) const
    {
#if defined(__GNUC__)
        // Unconditional: GCC 12 dropped it under `if (!table_.empty())`.
        __builtin_prefetch(table_.data() + (key.a & (table_.size() - 1)));
#else
        (void)key;
#endif
    }
    std::int32_t Locate(const Key& key) const;
    MeasurementIncrements Next(std::int32_t child, int sexCode, double birthDay, const DatedMeasurement& m,
                               const NormTables& norms);
    static void PutIncrements(RowBuilder& row, int firstColumn, const MeasurementIncrements& increments,
                              const NormLookup& lookup);

private:
    // 32 bytes, two to a cache line.
    struct Child {
        Key key;
        std::int32_t lastDay = 0;
        std::uint32_t lines : 31 = 0;
        std::uint32_t ordered : 1 = 1;
        std::uint32_t done = 0;  // lines evaluated so far
        std::int32_t slot = -1;  // its IncrementTrack while open; for a child out of order its lines
                                 // read ahead
    };
    static_assert(sizeof(Child) == 32);
    // Open addressing in one array, so that a line costs one probe of memory.
    std::int32_t Probe(const Key& key) const;
    Child* Find(const Key& key);
    Child& Insert(const Key& key);
    void Grow();
    void Count(const Key& key, std::int32_t day);

    // Surveyed lines waiting for their children, fetched ahead meanwhile.
    struct SurveyedLine {
        Key key;
        std::int32_t day;
    };
    static constexpr std::size_t kFetchedAhead = 16;
    std::array<SurveyedLine, kFetchedAhead> surveyed_{};
    std::size_t waiting_ = 0;

    using Table = std::vector<Child, ChildTableAllocator<Child>>;
    Table table_ = Table(1024);  // never empty; a power of two
    std::size_t children_ = 0;
    std::size_t unordered_ = 0;
    Child* last_ = nullptr;  // the previous line's child
    // Tracks of the children being evaluated; freed slots are reused.
    std::vector<IncrementTrack> tracks_;
    std::vector<std::int32_t> freeTracks_;
    // The lines of each child out of date order, read ahead, then their increments in file order.
    struct Ahead {
        int sex = 0;
        double birthDay = 0;
        std::vector<DatedMeasurement> lines;
        std::vector<MeasurementIncrements> increments;
    };
    std::vector<Ahead> ahead_;
};

}  // namespace tavlin
