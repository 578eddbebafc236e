#include "fx/FxRack.h"

#include "dsp/Truncation.h"

#include <algorithm>
#include <cstring>

// The rack's control update of its units' settings, made proportional to what changed.

namespace vf::synth
{
namespace
{
constexpr int phaserStageCounts[5] = {2, 4, 6, 8, 12};
} // namespace

static_assert(FxRack::slotDrive == 0 && FxRack::slotFilter == 6 && FxRack::slotDelay == 7,
              "slots 0..6 carry one unit per row");

void FxRack::updateUnits(double tempo, double bars, const dsp::ModulatedValue* modulated, int count) noexcept
{
    const auto value = [this, modulated, count](int index) { return read(index, modulated, count); };
    const auto percent = [&value](int index) { return value(index) / 100.0f; };
    const auto flag = [&value](int index) { return value(index) >= 0.5f; };

    for (int slot = 0; slot < numUnitSlots; ++slot)
        for (int k = 0; k < unitWidth(slot); ++k)
            unitInputs[slot][k] = value(unitFirst[slot] + k);
    unitInputsRead = true;

    for (int slot = 0; slot < numUnitSlots; ++slot)
        for (int row = 0; row < 2; ++row)
        {
            // A setting that would leave the unit as it is costs nothing now and is owed nothing.
            const bool noOp = !setUnitsEveryBlock && unitApplied[row][slot] && sameAsApplied(slot, row) &&
                              unitSettled(slot, row);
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
    return std::memcmp(unitInputs[slot], appliedInputs[row][slot], sizeof(float) * (size_t) unitWidth(slot)) == 0;
}

bool FxRack::unitSettled(int slot, int row) const noexcept
{
    // Set again with the same inputs, a unit changes only while a glide runs (a new glide would
    // start from where the running one stands) or before its first setting after a reset.
    switch (slot)
    {
    case slotDrive:
        return drive[row].settingsApplied && !drive[row].amount.isGliding() && !drive[row].tone.isGliding();
    case slotChorus:
        return !chorus[row].depth.isGliding() && !chorus[row].width.isGliding();
    case slotFlanger:
        return !flanger[row].depth.isGliding() && !flanger[row].feedback.isGliding();
    case slotPhaser:
        return !phaser[row].depth.isGliding() && !phaser[row].feedback.isGliding();
    case slotEq:
        return eq[row].settingsApplied; // the same design again leaves every band's glide running on
    case slotComp:
        return true; // its coefficients follow from the settings alone
    default:
        return false; // the filter's models glide on their own: set every block while it sounds
    }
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
    static_assert(
        []
        {
            for (int s = 0; s < numUnitSlots; ++s)
                if (unitWidth(s) < 1 || unitWidth(s) > maxUnitInputs)
                    return false;
            return true;
        }(),
        "every unit's inputs fit the record");
    const float* v = unitInputs[slot];
    switch (slot)
    {
    case slotDrive:
        drive[row].setParameters(dsp::truncateToInt(v[0]), v[1] / 100.0f, v[2] / 100.0f);
        break;
    case slotChorus:
        chorus[row].setParameters(dsp::truncateToInt(v[0]), v[1], v[2] / 100.0f, v[3] / 100.0f);
        break;
    case slotFlanger:
        flanger[row].setParameters(v[0], v[1] / 100.0f, v[2] / 100.0f);
        break;
    case slotPhaser:
        phaser[row].setParameters(phaserStageCounts[dsp::truncateToInt(v[0], 0, 4)], v[1], v[2] / 100.0f, v[3] / 100.0f);
        break;
    case slotEq:
    {
        EqSettings e;
        e.lowGain = v[0];
        e.midGain = v[1];
        e.highGain = v[2];
        e.lowFreq = v[3];
        e.midFreq = v[4];
        e.highFreq = v[5];
        e.midWidth = v[6] / 100.0f;
        e.lowCut = v[7];
        e.highCut = v[8];
        eq[row].setBands(e);
        break;
    }
    case slotComp:
    {
        CompSettings c;
        c.multiBand = v[0] >= 0.5f;
        c.down = v[1] / 100.0f;
        c.up = v[2] / 100.0f;
        c.attackMs = v[3] * 1000.0f;
        c.releaseMs = v[4] * 1000.0f;
        comp[row].setParameters(c);
        break;
    }
    case slotFilter:
        filterType = dsp::truncateToInt(v[0], 0, 3);
        filterSettings.mode = dsp::truncateToInt(v[1], 0, 5);
        filterSettings.negativePolarity = v[2] >= 0.5f;
        filterSettings.cutoff = v[3];
        filterSettings.resonance = v[4] / 100.0f;
        filterSettings.drive = v[5] / 100.0f;
        filter[row].setParameters(filterType, filterSettings);
        break;
    default:
        return;
    }
    std::copy(v, v + unitWidth(slot), appliedInputs[row][slot]);
    unitApplied[row][slot] = true;
    unitOwed[row][slot] = false;
}
} // namespace vf::synth
