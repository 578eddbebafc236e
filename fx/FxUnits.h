#pragma once

#include "fx/FxChorusUnit.h"
#include "fx/FxCompUnit.h"
#include "fx/FxDelayUnit.h"
#include "fx/FxDriveUnit.h"
#include "fx/FxEqUnit.h"
#include "fx/FxFilterUnit.h"
#include "fx/FxFlangerUnit.h"
#include "fx/FxPhaserUnit.h"
#include "fx/FxReverbUnit.h"

#include <iterator>
#include <string_view>

namespace vf::synth
{
/** The effect units in slot order: a unit's index here is its slot everywhere (the saved effect
    order, the rack, the FX page). A new in-line unit brings its state (an FxUnit) and its
    descriptor header, and goes at the end of this list, so that saved orders keep their meaning;
    the rack, the parameter layout, the modulation destinations, the destination menu, the FX
    page and the help read it from here. */
inline constexpr const FxUnitDescriptor* fxUnits[] = {&fxDriveUnit,  &fxChorusUnit, &fxFlangerUnit,
                                                      &fxPhaserUnit, &fxEqUnit,     &fxCompUnit,
                                                      &fxFilterUnit, &fxDelayUnit,  &fxReverbUnit};

inline constexpr int numFxUnits = (int) std::size(fxUnits);

/** The slot of the unit with this key; a key no unit has does not compile where a constant is
    needed. */
constexpr int fxSlotOf(std::string_view key)
{
    for (int slot = 0; slot < numFxUnits; ++slot)
        if (std::string_view(fxUnits[slot]->key) == key)
            return slot;
    throw "no such effect unit";
}

/** The VIREN delay's slot: it always runs last and has its own section in the panel's header. */
inline constexpr int fxDelaySlot = fxSlotOf("delay");
/** The reverb's slot: it takes the send bus and adds its return to the main bus. */
inline constexpr int fxReverbSlot = fxSlotOf("reverb");

/** The number of parameter rows of all units together. */
constexpr int fxUnitRowCount()
{
    int rows = 0;
    for (const auto* unit : fxUnits)
        rows += unit->rows.count;
    return rows;
}

/** The unit whose ids start with "fx_" + its key + "_", or null. */
const FxUnitDescriptor* fxUnitOfId(std::string_view id) noexcept;
/** The unit row with this id, or null (the slots' on switches and mixes are no unit rows). */
const FxParameterRow* fxRowOfId(std::string_view id) noexcept;
} // namespace vf::synth
