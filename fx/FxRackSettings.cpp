#include "fx/FxRack.h"

#include "dsp/Truncation.h"

#include <algorithm>
#include <cstring>

// The rack's control update of its units' settings, made proportional to what changed.

namespace vf::synth
{
void FxRack::updateUnits(double tempo, double bars, const dsp::ModulatedValue* modulated, int count) noexcept
{
    const auto value = [this, modulated, count](int index) { return read(index, modulated, count); };
    const auto percent = [&value](int index) { return value(index) / 100.0f; };
    const auto flag = [&value](int index) { return value(index) >= 0.5f; };

    for (int slot = 0; slot < numSlots; ++slot)
        if (hasUnits(slot))
            for (int k = 0; k < unitRows.width[slot]; ++k)
                unitInputs[slot][k] = value(unitRows.first[slot] + k);
    unitInputsRead = true;

    for (int slot = 0; slot < numSlots; ++slot)
        for (int row = 0; row < 2 && hasUnits(slot); ++row)
        {
            // A setting that would leave the unit as it is costs nothing now and is owed nothing.
            const bool noOp = !setUnitsEveryBlock && unitApplied[row][slot] && sameAsApplied(slot, row) &&
                              units[row][slot]->settled();
            if (noOp)
                unitOwed[row][slot] = false;
            else if (isActive(slot) || setUnitsEveryBlock)
                applyUnit(slot, row);
            else
                unitOwed[row][slot] = true;
        }

    VirenDelaySettings d;
    d.type = dsp::truncateToInt(value(delayType), 0, 2);
    d.sync = flag(delaySync);
    d.noteL = dsp::truncateToInt(value(delayNote));
    d.timeLMs = value(delayTime) * 1000.0f;
    d.link = flag(delayLink);
    d.noteR = dsp::truncateToInt(value(delayNoteR));
    d.timeRMs = value(delayTimeR) * 1000.0f;
    d.level = 1.0f;
    d.feedback = juce::jlimit(0.0f, 100.0f, value(delayFeedback)) * 0.95f / 100.0f;
    // Motions 5 and up follow the notes; the engine serves those, not the delay.
    const int move = dsp::truncateToInt(value(delayMove));
    d.moveMode = virenActive ? dsp::moveModeOfChoice(move) : dsp::MoveMode::Off;
    d.moveSpeed = value(delayMoveSpeed);
    d.moveRadius = value(delayMoveRadius);
    d.moveSync = flag(delayMoveSync);
    d.moveNote = dsp::truncateToInt(value(delayMoveNote));
    d.barPosition = bars;
    d.bpm = tempo;
    delay.setParameters(d);

    ReverbSettings r;
    r.size = percent(reverbSize);
    r.decay = value(reverbDecay);
    r.damping = percent(reverbDamp);
    r.preDelayMs = value(reverbPredelay) * 1000.0f;
    reverb.setParameters(r);
}

bool FxRack::sameAsApplied(int slot, int row) const noexcept
{
    // Bits, not values: a setting is skipped only when its inputs are exactly the same.
    return std::memcmp(unitInputs[slot], appliedInputs[row][slot], sizeof(float) * (size_t) unitRows.width[slot]) == 0;
}

void FxRack::settleBeforeReset(int slot) noexcept
{
    // A reset keeps what a silent unit's last settings left behind (the glide targets it snaps
    // to), and only that: setting it once with the newest inputs leaves it as every skipped
    // setting in turn would have, since settings without audio between them only take the last.
    for (int row = 0; row < 2; ++row)
    {
        if (unitOwed[row][slot] && unitInputsRead)
            applyUnit(slot, row);
        unitOwed[row][slot] = false;
        unitApplied[row][slot] = false;
    }
}

void FxRack::applyUnit(int slot, int row) noexcept
{
    const float* v = unitInputs[slot];
    units[row][slot]->set(v);
    std::copy(v, v + unitRows.width[slot], appliedInputs[row][slot]);
    unitApplied[row][slot] = true;
    unitOwed[row][slot] = false;
}
} // namespace vf::synth
