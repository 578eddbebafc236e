/*
 * Maps an effect parameter id to its unit and row by comparing views against the keys in fxUnits,
 * without building strings.
 */
#include "fx/FxUnits.h"

namespace vf::synth
{
const FxUnitDescriptor* fxUnitOfId(std::string_view id) noexcept
{
    constexpr std::string_view prefix = "fx_";
    if (id.substr(0, prefix.size()) != prefix)
        return nullptr;
    const auto rest = id.substr(prefix.size());
    for (const auto* unit : fxUnits)
    {
        const std::string_view key = unit->key;
        // The rest must be the key followed by '_': "fx_reverb_size" matches reverb, while a
        // longer word that merely begins with a key does not.
        if (rest.size() > key.size() && rest.substr(0, key.size()) == key && rest[key.size()] == '_')
            return unit;
    }
    return nullptr;
}

const FxParameterRow* fxRowOfId(std::string_view id) noexcept
{
    if (const auto* unit = fxUnitOfId(id))
        for (const auto& row : unit->rows)
            if (id == row.id)
                return &row;
    return nullptr;
}
} // namespace vf::synth
