#include "synth/MipTableCache.h"

#include "synth/WavetableBank.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vf::synth
{
namespace
{
struct CacheKey
{
    juce::String name;
    double sampleRate;

    bool operator<(const CacheKey& other) const
    {
        const int byName = name.compare(other.name); // character codes, case-sensitive
        return byName != 0 ? byName < 0 : sampleRate < other.sampleRate;
    }
};

std::mutex& mipTableMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Every table built, by weak reference: shared while anyone holds it. Expired entries stay until
// the same key is asked for again.
std::map<CacheKey, std::weak_ptr<const MipTable>>& mipTableCache()
{
    static std::map<CacheKey, std::weak_ptr<const MipTable>> cache;
    return cache;
}

// The most recently acquired tables, newest first, at most retainedMipTables: what keeps them
// alive between one instance's end and the next one's start. A static holder, so the tables stay
// reachable while the process runs and are freed at exit.
std::vector<std::shared_ptr<const MipTable>>& retained()
{
    static std::vector<std::shared_ptr<const MipTable>> tables;
    return tables;
}

/** Moves table to the front of the retained ones; returns the one that falls off the end. */
std::shared_ptr<const MipTable> retain(const std::shared_ptr<const MipTable>& table)
{
    auto& tables = retained();
    const auto at = std::find(tables.begin(), tables.end(), table);
    if (at != tables.end())
        tables.erase(at);
    tables.insert(tables.begin(), table);
    std::shared_ptr<const MipTable> dropped;
    if (tables.size() > (size_t) retainedMipTables)
    {
        dropped = std::move(tables.back());
        tables.pop_back();
    }
    return dropped;
}
} // namespace

std::shared_ptr<const MipTable> acquireMipTable(const WavetableData& table, double sampleRate)
{
    std::shared_ptr<const MipTable> dropped; // freed after the mutex is released
    const std::lock_guard<std::mutex> lock(mipTableMutex());
    auto& cache = mipTableCache();
    auto& entry = cache[CacheKey{table.name, sampleRate}];
    auto live = entry.lock();
    if (live == nullptr)
    {
        // The levels do not depend on the rate: a live table of this name at another rate lends
        // them, so a host's new rate costs no build and no fresh memory.
        for (auto it = cache.lower_bound(CacheKey{table.name, -std::numeric_limits<double>::infinity()});
             it != cache.end() && it->first.name == table.name && live == nullptr; ++it)
            if (const auto other = it->second.lock())
                live = MipTable::atRate(*other, table.frameSize, sampleRate);
        if (live == nullptr)
            live = MipTable::build(table, sampleRate);
        entry = live;
    }
    dropped = retain(live);
    return live;
}

void releaseRetainedMipTables()
{
    std::vector<std::shared_ptr<const MipTable>> dropped; // freed after the mutex is released
    const std::lock_guard<std::mutex> lock(mipTableMutex());
    dropped.swap(retained());
}
} // namespace vf::synth
