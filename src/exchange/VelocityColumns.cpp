// The increment columns of the batch evaluation.
#include "exchange/VelocityColumns.h"

#include <cmath>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "exchange/RowBuilder.h"
#include "norms/NormLookup.h"
#include "norms/Norms.h"

namespace tavlin {

const std::array<const char*, kVelocityColumnCount> kVelocityColumnNames = {
    "PrirHm",  "PrirHmDny", "PrirHmInt", "PrirHmP",   "PrirHmZ",   "PrirDe",  "PrirDeDny", "PrirDeInt",
    "PrirDeP", "PrirDeZ",   "PrirOh",    "PrirOhDny", "PrirOhInt", "PrirOhP", "PrirOhZ"};

namespace {

std::string_view Trimmed(std::string_view t)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

std::uint64_t Mix(std::uint64_t x)  // splitmix64's finaliser
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t{2} << 20;
#endif

}  // namespace

void* AllocateChildTable(std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= kHugePage) {
        const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = std::aligned_alloc(kHugePage, whole);
        if (!memory) throw std::bad_alloc();
        madvise(memory, whole, MADV_HUGEPAGE);  // only advice: without, the pages stay small
        return memory;
    }
#endif
    return ::operator new(bytes);
}

void FreeChildTable(void* memory, std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= kHugePage) {
        std::free(memory);
        return;
    }
#endif
    ::operator delete(memory, bytes);
}

VelocityColumns::Key VelocityColumns::KeyOf(std::string_view identifier, int sexCode, double birthDay)
{
    identifier = Trimmed(identifier);
    if (identifier.empty()) return {};
    std::uint64_t a = 14695981039346656037ULL;  // FNV-1a
    std::uint64_t b = 0x243f6a8885a308d3ULL;
    for (const char c : identifier) {
        const auto byte = static_cast<unsigned char>(c);
        a = (a ^ byte) * 1099511628211ULL;
        b = ((b << 7 | b >> 57) ^ byte) * 0x9e3779b97f4a7c15ULL;
    }
    const std::uint64_t rest = static_cast<std::uint64_t>(static_cast<std::int64_t>(birthDay)) << 8 |
                               static_cast<unsigned char>(sexCode);
    Key key{Mix(a ^ Mix(rest ^ identifier.size())), Mix(b + rest)};
    if (key.a == 0) key.a = 1;
    return key;
}

std::int32_t VelocityColumns::Locate(const Key& key) const
{
    // A child of one line is left out here, on the evaluating threads, so that the turn in file
    // order does not wait for its memory.
    const std::int32_t i = Probe(key);
    return i >= 0 && table_[static_cast<std::size_t>(i)].lines > 1 ? i : -1;
}

std::int32_t VelocityColumns::Probe(const Key& key) const
{
    if (key.a == 0) return -1;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = key.a & mask;; i = (i + 1) & mask) {
        const Child& c = table_[i];
        if (c.key == key) return static_cast<std::int32_t>(i);
        if (c.key.a == 0) return -1;
    }
}

VelocityColumns::Child* VelocityColumns::Find(const Key& key)
{
    if (last_ && last_->key == key && key.a != 0) return last_;
    const std::int32_t i = Probe(key);
    return i < 0 ? nullptr : (last_ = &table_[static_cast<std::size_t>(i)]);
}

VelocityColumns::Child& VelocityColumns::Insert(const Key& key)
{
    if (Child* c = Find(key)) return *c;
    if (2 * (children_ + 1) > table_.size()) Grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t i = key.a & mask;
    while (table_[i].key.a != 0) i = (i + 1) & mask;
    ++children_;
    table_[i].key = key;
    return *(last_ = &table_[i]);
}

void VelocityColumns::Grow()
{
    Table old(2 * table_.size());
    old.swap(table_);
    last_ = nullptr;
    const std::size_t mask = table_.size() - 1;
    // The new places of a few children asked for ahead of each one moved.
    for (std::size_t k = 0; k < old.size(); ++k) {
        if (k + kFetchedAhead < old.size()) Prefetch(old[k + kFetchedAhead].key);
        const Child& c = old[k];
        if (c.key.a == 0) continue;
        std::size_t i = c.key.a & mask;
        while (table_[i].key.a != 0) i = (i + 1) & mask;
        table_[i] = c;
    }
}

void VelocityColumns::Survey(std::string_view identifier, int sexCode, double birthDay, double measuredDay)
{
    const Key key = KeyOf(identifier, sexCode, birthDay);
    if (key.a == 0 || (sexCode != 1 && sexCode != 2)) return;
    // Counted a few lines later, their children fetched meanwhile.
    Prefetch(key);
    surveyed_[waiting_++] = {key, static_cast<std::int32_t>(measuredDay)};
    if (waiting_ == kFetchedAhead) EndSurvey();
}

void VelocityColumns::EndSurvey()
{
    for (std::size_t i = 0; i < waiting_; ++i) Count(surveyed_[i].key, surveyed_[i].day);
    waiting_ = 0;
}

void VelocityColumns::Count(const Key& key, std::int32_t day)
{
    Child& child = Insert(key);
    if (child.lines > 0 && day < child.lastDay && child.ordered) {
        child.ordered = false;
        ++unordered_;
    }
    child.lastDay = child.lines > 0 ? std::max(child.lastDay, day) : day;
    ++child.lines;
}

std::int32_t VelocityColumns::WantsLine(std::string_view identifier, int sexCode, double birthDay)
{
    const Child* child = Find(KeyOf(identifier, sexCode, birthDay));
    return child && !child->ordered ? static_cast<std::int32_t>(child - table_.data()) : -1;
}

void VelocityColumns::AddLineAhead(std::int32_t index, int sexCode, double birthDay,
                                   const DatedMeasurement& m)
{
    if (index < 0) return;
    Child* child = &table_[static_cast<std::size_t>(index)];
    if (child->ordered) return;
    if (child->slot < 0) {
        child->slot = static_cast<std::int32_t>(ahead_.size());
        ahead_.push_back({sexCode - 1, birthDay, {}, {}});
        ahead_.back().lines.reserve(child->lines);
    }
    ahead_[static_cast<std::size_t>(child->slot)].lines.push_back(m);
}

void VelocityColumns::BeginEvaluation()
{
    for (Child& c : table_) {
        c.done = 0;
        if (c.ordered) c.slot = -1;
    }
    for (Ahead& a : ahead_) a.increments = {};
    tracks_.clear();
    freeTracks_.clear();
}

void VelocityColumns::Put(RowBuilder& row, int firstColumn, std::string_view identifier, int sexCode,
                          double birthDay, const DatedMeasurement& m, const NormTables& norms,
                          const NormLookup& lookup)
{
    const Child* child = Find(KeyOf(identifier, sexCode, birthDay));
    const std::int32_t index = child ? static_cast<std::int32_t>(child - table_.data()) : -1;
    PutIncrements(row, firstColumn, Next(index, sexCode, birthDay, m, norms), lookup);
}

MeasurementIncrements VelocityColumns::Next(std::int32_t index, int sexCode, double birthDay,
                                            const DatedMeasurement& m, const NormTables& norms)
{
    if (index < 0) return {};
    Child* child = &table_[static_cast<std::size_t>(index)];
    if (child->lines < 2) return {};  // nothing before it, nothing after it
    const std::uint32_t k = child->done++;
    if (!child->ordered) {
        Ahead& a = ahead_.at(static_cast<std::size_t>(child->slot));
        if (a.increments.empty()) a.increments = Increments(norms.velocity, a.sex, a.birthDay, a.lines);
        const MeasurementIncrements result =
            k < a.increments.size() ? a.increments[k] : MeasurementIncrements{};
        if (child->done == child->lines) a.increments = {};
        return result;
    }
    if (child->slot < 0) {
        if (freeTracks_.empty()) {
            child->slot = static_cast<std::int32_t>(tracks_.size());
            tracks_.emplace_back();
        } else {
            child->slot = freeTracks_.back();
            freeTracks_.pop_back();
            tracks_[static_cast<std::size_t>(child->slot)].Reset();
        }
    }
    IncrementTrack& track = tracks_[static_cast<std::size_t>(child->slot)];
    const MeasurementIncrements result = track.Next(norms.velocity, sexCode - 1, birthDay, m);
    if (child->done == child->lines) {  // its last line: the track serves the next child
        freeTracks_.push_back(child->slot);
        child->slot = -1;
    }
    return result;
}

void VelocityColumns::PutIncrements(RowBuilder& row, int firstColumn, const MeasurementIncrements& increments,
                                    const NormLookup& lookup)
{
    for (int q = 0; q < kVelocityMeasureCount; ++q) {
        const Increment& inc = increments[static_cast<std::size_t>(q)];
        const int c = firstColumn + 5 * q;
        if (inc.present) {
            if (q == VelocityWeight)
                row.Integer(c, static_cast<long long>(std::nearbyint(inc.amount)), 0, 0);
            else
                row.Fixed(c, inc.amount, 0, 1, 1);
            row.Integer(c + 1, inc.days, 0, 0);
            if (inc.score.months != 0)
                row.Constant(c + 2, CellKind::Text, inc.score.months == 1 ? "1m" : "2m", 0);
        }
        if (inc.present && inc.score.scored) {
            row.Integer(c + 3, lookup.PercentileOfZ(inc.score.z), 3, 2);
            row.Fixed(c + 4, inc.score.z, 5, 2, 2);
        } else {
            row.Constant(c + 3, CellKind::Number, "-99", 2);
            row.Constant(c + 4, CellKind::Number, "-99", 2);
        }
    }
}

}  // namespace tavlin
