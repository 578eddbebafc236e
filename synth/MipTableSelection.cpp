/*
 * Resolves the three oscillators' table names to mip tables, keeping a matching installed table,
 * sharing one object per name within a call, and reports whether any slot stayed empty.
 */
#include "synth/MipTableSelection.h"

#include "synth/MipTableCache.h"
#include "synth/WavetableBank.h"

#include <map>

namespace vf::synth
{
MipTableSet selectMipTables(const std::array<juce::String, 3>& names, const MipTableSet& installed,
                            double installedRate, double sampleRate)
{
    MipTableSet chosen;
    std::map<juce::String, std::shared_ptr<const MipTable>> byName;
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        const juce::String name = names[i].isEmpty() ? defaultWavetableName((int) i) : names[i];
        // operator[] inserts an empty entry the first time a name is seen. A second oscillator
        // with the same name then reuses whatever the first one got, even null, so a name the bank
        // lacks is looked up only once.
        auto& entry = byName[name];
        if (entry == nullptr)
        {
            // The installed table of this slot is reused only when its name matches and the rates
            // are equal. Otherwise the bank entry goes through the cache at sampleRate.
            if (installed[i] != nullptr && installed[i]->name == name && installedRate == sampleRate)
                entry = installed[i];
            else if (const auto* data = WavetableBank::find(name))
                entry = acquireMipTable(*data, sampleRate);
        }
        chosen[i] = entry;
    }
    return chosen;
}

bool anyMipTableMissing(const MipTableSet& tables) noexcept
{
    for (const auto& table : tables)
        if (table == nullptr)
            return true;
    return false;
}
} // namespace vf::synth
