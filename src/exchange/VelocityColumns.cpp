// The increment columns of the batch evaluation.
#include "exchange/VelocityColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <span>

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
// 16 GiB of address space: places for a quarter of a billion children.
constexpr std::size_t kReserve = std::size_t{16} << 30;
#endif

// Keeps a load that only brings memory into the cache from being left out as unused.
inline void KeepLoaded(std::uint64_t value)
{
    asm volatile("" : : "r"(value));
}

}  // namespace

ChildTableMemory::~ChildTableMemory()
{
    Release();
}

void ChildTableMemory::Release()
{
#ifdef __linux__
    if (reserved_ > 0) {
        munmap(data_, reserved_);
        data_ = nullptr;
        reserved_ = 0;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

void* ChildTableMemory::Grow(std::size_t bytes, std::size_t kept)
{
    if (bytes <= size_) return data_;
#ifdef __linux__
    if (!data_ && bytes <= kReserve) {
        // Not committed: the pages come, zero, as they are first touched.
        void* const start = mmap(nullptr, kReserve + kHugePage, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (start != MAP_FAILED) {
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
            if (aligned > address) munmap(start, aligned - address);
            if (const std::size_t tail = kHugePage - (aligned - address); tail > 0)
                munmap(reinterpret_cast<void*>(aligned + kReserve), tail);
            data_ = reinterpret_cast<void*>(aligned);
            reserved_ = kReserve;
            madvise(data_, reserved_, MADV_HUGEPAGE);  // only advice: without, the pages stay small
        }
    }
    if (bytes <= reserved_) {
        size_ = bytes;
        return data_;
    }
#endif
    void* block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    if (kept > 0) std::memcpy(block, data_, kept);
    std::memset(static_cast<char*>(block) + kept, 0, bytes - kept);
    Release();
    data_ = block;
    size_ = bytes;
    return data_;
}

VelocityColumns::VelocityColumns()
{
    homes_ = 1024;
    table_ = static_cast<Child*>(memory_.Grow(Places() * sizeof(Child), 0));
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
    if (!MayHaveIncrements(key)) return -1;
    const std::int32_t i = Probe(key);
    return i >= 0 && table_[static_cast<std::size_t>(i)].lines > 1 ? i : -1;
}

void VelocityColumns::Locate(std::span<const Key> keys, std::span<std::int32_t> children) const
{
    for (const Key& key : keys)
        if (MayHaveIncrements(key)) KeepLoaded(table_[key.a & (homes_ - 1)].key.a);
    for (std::size_t i = 0; i < keys.size(); ++i) children[i] = Locate(keys[i]);
}

std::int32_t VelocityColumns::Probe(const Key& key) const
{
    if (key.a == 0) return -1;
    for (std::size_t i = key.a & (homes_ - 1); i < Places(); ++i) {
        const Child& c = table_[i];
        if (c.key == key) return static_cast<std::int32_t>(i);
        if (c.key.a == 0) return -1;
    }
    return -1;
}

VelocityColumns::Child* VelocityColumns::Find(const Key& key)
{
    if (last_ && last_->key == key && key.a != 0) return last_;
    const std::int32_t i = Probe(key);
    return i < 0 ? nullptr : (last_ = &table_[static_cast<std::size_t>(i)]);
}

std::size_t VelocityColumns::Place(const Child& child)
{
    std::size_t i = child.key.a & (homes_ - 1);
    while (i < Places() && table_[i].key.a != 0) ++i;
    if (i < Places()) table_[i] = child;
    return i;
}

VelocityColumns::Child& VelocityColumns::Insert(const Key& key)
{
    if (Child* c = Find(key)) return *c;
    if (2 * (children_ + 1) > homes_) Grow();
    Child child;
    child.key = key;
    std::size_t i = Place(child);
    while (i == Places()) {  // taken places up to the end: rare
        Grow();
        i = Place(child);
    }
    ++children_;
    return *(last_ = &table_[i]);
}

// Doubles the table in place. The old places past the last home are where the upper half's homes
// now begin, so their children are set aside first and placed last. Then, from the first place up,
// each child is taken out and placed again: one whose home stays lands at or before its old place
// (which is free), one whose home moves up lands among children already placed again. So no child
// is met twice, and no run of taken places that a child was placed behind is broken later.
void VelocityColumns::Grow()
{
    const std::size_t old = homes_;
    table_ = static_cast<Child*>(
        memory_.Grow((2 * old + kBeyondLastHome) * sizeof(Child), Places() * sizeof(Child)));
    homes_ = 2 * old;
    last_ = nullptr;
    std::vector<Child> later;
    for (std::size_t i = old; i < old + kBeyondLastHome; ++i) {
        if (table_[i].key.a == 0) continue;
        later.push_back(table_[i]);
        table_[i] = Child{};
    }
    for (std::size_t i = 0; i < old; ++i) {
        // The new places of a few children asked for ahead of each one moved.
        if (i + kFetchedAhead < old) Prefetch(table_[i + kFetchedAhead].key);
        if (table_[i].key.a == 0) continue;
        const Child c = table_[i];
        table_[i] = Child{};
        if (Place(c) == Places()) later.push_back(c);
    }
    for (const Child& c : later)
        while (Place(c) == Places()) Grow();
}

void VelocityColumns::Survey(std::string_view identifier, int sexCode, double birthDay, double measuredDay)
{
    const Key key = KeyOf(identifier, sexCode, birthDay);
    if (key.a == 0 || (sexCode != 1 && sexCode != 2)) return;
    Survey({key, static_cast<std::int32_t>(measuredDay)});
}

void VelocityColumns::Survey(const SurveyedLine& line)
{
    // Counted a few lines later, their children fetched meanwhile.
    Prefetch(line.key);
    surveyed_[waiting_++] = line;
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

// Places for the lines of every child out of order, one after another.
void VelocityColumns::StartReadingAhead()
{
    readAhead_ = true;
    std::size_t lines = 0;
    for (Child& c : std::span(table_, Places())) {
        if (c.key.a == 0 || c.ordered) continue;
        c.slot = static_cast<std::int32_t>(lines);
        c.lastDay = 0;
        lines += c.lines;
    }
    linesAhead_.resize(lines);
    before_.resize(lines);
}

void VelocityColumns::ReadAhead(std::string_view identifier, int sexCode, double birthDay,
                                const DatedMeasurement& m)
{
    if (!readAhead_) StartReadingAhead();
    const Key key = KeyOf(identifier, sexCode, birthDay);
    if (key.a == 0 || (sexCode != 1 && sexCode != 2)) return;
    // Kept a few lines later, their children fetched meanwhile.
    Prefetch(key);
    readingAhead_[waitingAhead_++] = {key, m};
    if (waitingAhead_ == kFetchedAhead) EndReadingAhead();
}

void VelocityColumns::EndReadingAhead()
{
    for (std::size_t i = 0; i < waitingAhead_; ++i) KeepAhead(readingAhead_[i].key, readingAhead_[i].m);
    waitingAhead_ = 0;
}

void VelocityColumns::KeepAhead(const Key& key, const DatedMeasurement& m)
{
    Child* child = Find(key);
    if (!child || child->ordered) return;
    // More lines than surveyed: the file has changed, which the evaluation tells.
    if (static_cast<std::uint32_t>(child->lastDay) >= child->lines) return;
    linesAhead_[static_cast<std::size_t>(child->slot + child->lastDay++)] = m;
}

// By date, of one date in file order, as Increments takes them.
void VelocityColumns::OrderAhead(std::size_t first, std::size_t count)
{
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    const DatedMeasurement* lines = linesAhead_.data() + first;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return lines[a].day < lines[b].day || (lines[a].day == lines[b].day && a < b);
    });
    std::array<std::int32_t, kVelocityMeasureCount> last;
    last.fill(-1);
    for (const std::uint32_t i : order_) {
        before_[first + i] = last;
        for (int q = 0; q < kVelocityMeasureCount; ++q)
            if (lines[i].Value(static_cast<VelocityMeasure>(q)) > 0)
                last[static_cast<std::size_t>(q)] = static_cast<std::int32_t>(i);
    }
}

void VelocityColumns::BeginEvaluation()
{
    // Children out of order whose lines were not read ahead (none came to the second reading)
    // have places for none, and so no increments.
    if (unordered_ > 0 && !readAhead_) StartReadingAhead();
    std::size_t several = 0;
    for (Child& c : std::span(table_, Places())) {
        if (evaluated_) {
            c.done = 0;
            if (c.ordered) c.slot = -1;
        }
        several += c.lines > 1;
    }
    evaluated_ = true;
    std::size_t bits = 512;
    while (bits < 8 * several) bits *= 2;
    severalMask_ = bits - 1;
    several_.assign(bits / 64, 0);
    for (const Child& c : std::span(table_, Places())) {
        if (c.lines < 2) continue;
        const std::size_t i = (c.key.a >> 32) & severalMask_;
        several_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    tracks_.clear();
    freeTracks_.clear();
}

void VelocityColumns::Gather(std::span<const std::int32_t> children) const
{
    for (const std::int32_t child : children)
        if (child >= 0) KeepLoaded(table_[child].lines);
    // Then the tracks, or for a child out of order its next line read ahead (as far as a chunk
    // holds one line of each child), and then the lines before that one.
    const auto next = [&](const Child& c) {
        return static_cast<std::size_t>(c.slot) +
               (c.done < static_cast<std::uint32_t>(c.lastDay) ? c.done : 0);
    };
    for (const std::int32_t child : children) {
        if (child < 0) continue;
        const Child& c = table_[child];
        if (c.ordered && c.slot >= 0) {
            const auto* track = reinterpret_cast<const unsigned char*>(&tracks_[c.slot]);
            KeepLoaded(track[0] + track[sizeof(IncrementTrack) - 1]);  // it may cross a line
        } else if (!c.ordered && c.done > 0) {
            KeepLoaded(static_cast<std::uint64_t>(linesAhead_[next(c)].day) +
                       static_cast<std::uint64_t>(before_[next(c)][0]));
        }
    }
    for (const std::int32_t child : children) {
        if (child < 0) continue;
        const Child& c = table_[child];
        if (c.ordered || c.done == 0) continue;
        for (const std::int32_t before : before_[next(c)])
            if (before >= 0) KeepLoaded(static_cast<std::uint64_t>(linesAhead_[c.slot + before].day));
    }
}

MeasurementIncrements VelocityColumns::Next(std::int32_t index, int sexCode, double birthDay,
                                            const DatedMeasurement& m, const NormTables& norms)
{
    if (index < 0) return {};
    Child* child = &table_[static_cast<std::size_t>(index)];
    if (child->lines < 2) return {};  // nothing before it, nothing after it
    const std::uint32_t k = child->done++;
    if (!child->ordered) {
        const auto first = static_cast<std::size_t>(child->slot);
        const auto kept = static_cast<std::uint32_t>(child->lastDay);
        if (k == 0) OrderAhead(first, kept);
        MeasurementIncrements result;
        if (k >= kept) return result;  // the file has changed since
        const DatedMeasurement& line = linesAhead_[first + k];
        for (int q = 0; q < kVelocityMeasureCount; ++q) {
            const auto measure = static_cast<VelocityMeasure>(q);
            const std::int32_t before = before_[first + k][static_cast<std::size_t>(q)];
            const double value = line.Value(measure);
            if (before < 0 || !(value > 0)) continue;
            const DatedMeasurement& last = linesAhead_[first + static_cast<std::size_t>(before)];
            result[static_cast<std::size_t>(q)] =
                IncrementSince(norms.velocity, sexCode - 1, birthDay, measure, last.day, last.Value(measure),
                               line.day, value);
        }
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

ChildSurvey::ChildSurvey(VelocityColumns& children, bool thread) : children_(children)
{
    if (!thread) return;
    filling_.reserve(kBatch);
    handed_.reserve(kBatch);
    thread_ = std::thread([this] { Run(); });
}

ChildSurvey::~ChildSurvey()
{
    Stop();
}

void ChildSurvey::Stop()
{
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChildSurvey::Add(std::string_view identifier, int sexCode, double birthDay, double measuredDay)
{
    if (!thread_.joinable()) {
        children_.Survey(identifier, sexCode, birthDay, measuredDay);
        return;
    }
    const VelocityColumns::Key key = VelocityColumns::KeyOf(identifier, sexCode, birthDay);
    if (key.a == 0 || (sexCode != 1 && sexCode != 2)) return;
    filling_.push_back({key, static_cast<std::int32_t>(measuredDay)});
    if (filling_.size() == kBatch) Hand();
}

// Gives the filled batch to the thread once it is done with the last one.
void ChildSurvey::Hand()
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_ || error_; });
        if (error_) std::rethrow_exception(error_);
        handed_.swap(filling_);
        full_ = true;
    }
    changed_.notify_all();
    filling_.clear();
}

void ChildSurvey::Run()
{
    while (true) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return full_ || ended_ || stop_; });
            if (stop_ || !full_) return;
        }
        try {
            for (const VelocityColumns::SurveyedLine& line : handed_) children_.Survey(line);
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            full_ = false;
        }
        changed_.notify_all();
    }
}

void ChildSurvey::Finish()
{
    if (thread_.joinable()) {
        if (!filling_.empty()) Hand();
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        thread_.join();
        if (error_) std::rethrow_exception(error_);
    }
    children_.EndSurvey();
}

}  // namespace tavlin
