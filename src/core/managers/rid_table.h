#pragma once

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// A table from bill ids to small values for the balance pass. The pass fills
// it with every bill at once, in the order of an index that is not the id's:
// those are appended to one flat array, which is sorted by id with a radix
// sort only when a single bill is first looked up (so a pass that is never
// followed by single changes never sorts), and a hundred thousand bills cost
// a few sequential sweeps instead of a cache miss each in a hash. Changes of
// single bills are made in place or, for bills the array never held, kept in
// a small hash beside it.
template<class Value> class RidTable
{
public:
    std::size_t size() const { return live_ + added_.size(); }

    void clear()
    {
        sorted_.clear();
        added_.clear();
        live_ = 0;
        sealed_ = true;
    }

    void reserve(std::size_t count) { sorted_.reserve(count); }

    // Bulk filling: distinct ids in any order, before any single change.
    void append(qint64 rid, const Value &value)
    {
        Q_ASSERT(added_.isEmpty());
        sorted_.push_back({rid, value, true});
        ++live_;
        sealed_ = false;
    }

    const Value *find(qint64 rid) const
    {
        if (const Entry *entry = entryOf(rid))
            return entry->live ? &entry->value : nullptr;
        const auto found = added_.constFind(rid);
        return found == added_.cend() ? nullptr : &*found;
    }

    void insertOrAssign(qint64 rid, const Value &value)
    {
        if (Entry *entry = const_cast<Entry *>(entryOf(rid))) {
            if (!entry->live)
                ++live_;
            entry->value = value;
            entry->live = true;
            return;
        }
        added_.insert(rid, value);
    }

    // Takes the id out; false when it was not in the table.
    bool erase(qint64 rid)
    {
        if (Entry *entry = const_cast<Entry *>(entryOf(rid))) {
            if (!entry->live)
                return false;
            entry->live = false;
            --live_;
            return true;
        }
        return added_.remove(rid);
    }

private:
    struct Entry
    {
        qint64 rid;
        Value value;
        bool live;
    };

    const Entry *entryOf(qint64 rid) const
    {
        if (!sealed_) {
            radixSort();
            sealed_ = true;
        }
        const auto found = std::lower_bound(sorted_.cbegin(), sorted_.cend(), rid,
                                            [](const Entry &entry, qint64 key) { return entry.rid < key; });
        return found != sorted_.cend() && found->rid == rid ? &*found : nullptr;
    }

    // Least significant digit first, 11 bits a digit, over the bits the ids
    // use: two sweeps for ids below four million.
    void radixSort() const
    {
        if (sorted_.size() < 2)
            return;
        qint64 lowest = sorted_.front().rid;
        qint64 highest = lowest;
        for (const Entry &entry : sorted_) {
            lowest = std::min(lowest, entry.rid);
            highest = std::max(highest, entry.rid);
        }
        const std::uint64_t span = std::uint64_t(highest) - std::uint64_t(lowest);
        constexpr int kDigitBits = 11;
        constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
        std::vector<Entry> scratch(sorted_.size());
        const int bits = int(std::bit_width(span));
        for (int shift = 0; shift < bits; shift += kDigitBits) {
            std::vector<std::size_t> starts(kBuckets + 1, 0);
            const auto digit = [&](const Entry &entry) {
                return std::size_t(((std::uint64_t(entry.rid) - std::uint64_t(lowest)) >> shift) & (kBuckets - 1));
            };
            for (const Entry &entry : sorted_)
                ++starts[digit(entry) + 1];
            for (std::size_t bucket = 1; bucket <= kBuckets; ++bucket)
                starts[bucket] += starts[bucket - 1];
            for (const Entry &entry : sorted_)
                scratch[starts[digit(entry)]++] = entry;
            sorted_.swap(scratch);
        }
    }

    // Sorted by id once sealed; sorting is no change of the table's content.
    mutable std::vector<Entry> sorted_;
    QHash<qint64, Value> added_;
    std::size_t live_ = 0;
    mutable bool sealed_ = true;
};
