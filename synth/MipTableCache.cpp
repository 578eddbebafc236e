#include "synth/MipTableCache.h"

#include "synth/WavetableBank.h"

#include <map>
#include <mutex>
#include <utility>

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

// Weak references only: the cache never keeps a table alive. Expired entries stay until the same
// key is asked for again.
std::map<CacheKey, std::weak_ptr<const MipTable>>& mipTableCache()
{
    static std::map<CacheKey, std::weak_ptr<const MipTable>> cache;
    return cache;
}
} // namespace

std::shared_ptr<const MipTable> acquireMipTable(const WavetableData& table, double sampleRate)
{
    const std::lock_guard<std::mutex> lock(mipTableMutex());
    auto& entry = mipTableCache()[CacheKey{table.name, sampleRate}];
    if (auto live = entry.lock())
        return live;

    auto built = MipTable::build(table, sampleRate);
    entry = built;
    return built;
}
} // namespace vf::synth
