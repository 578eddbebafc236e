/*
 * Moves sounds between records and the live parameters. loadPreset builds plain values for every
 * ranged parameter from an entry, may put back the current ARP/SEQ parameters and sequencer steps,
 * hands values and extra-state text to applyPreset, then stores the entry's ref and name and
 * notifies. A load that changes a running arpeggiator keeps the earlier values so that
 * undoArpReplacement can apply them back once. isModified compares the live sound with the current
 * entry, reading the entry's extra state through a one-entry cache that rescan clears.
 */
#include "presets/VfPresets.h"

#include <cmath>

// The sound and its records: capture, loading, the modified test and the ARP/SEQ lock with its
// one-step undo.

namespace
{
constexpr float plainTolerance = 1.0e-5f;      // ARP/SEQ values that count as unchanged by a load
constexpr float normalisedTolerance = 1.0e-5f; // parameters that count as unmodified

// Parameters that are not ranged are left out of capture, loading and the modified test alike.
template <typename Visit> void forEachRangedParameter(juce::AudioProcessorValueTreeState& parameters, Visit&& visit)
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            visit(*p);
}

// The parameter's value in its own units, on its range and steps.
float plainValue(const juce::RangedAudioParameter& p)
{
    // getValue is normalised to 0..1; the conversion gives the parameter's own units.
    return p.convertFrom0to1(p.getValue());
}

bool arpOrSeqContent(const ParamValueMap& params, const ExtraState& extra)
{
    // Any arp_ or seq_ key counts, even one holding the default value; without such keys only
    // non-default sequencer steps count.
    for (const auto& [id, value] : params)
        if (VfPresets::isArpOrSeqParameterId(id))
            return true;
    return !ExtraState::stepsEqual(extra.step, ExtraState().step);
}
} // namespace

bool VfPresets::isArpOrSeqParameterId(const juce::String& id)
{
    return id.startsWith("arp_") || id.startsWith("seq_");
}

bool VfPresets::hasArpOrSeqContent(const PresetRecord& record)
{
    return arpOrSeqContent(record.params, parseExtraStateXml(record.extraXml));
}

bool VfPresets::keepsArpSettings(const PresetEntry& entry, bool arpOrSeq) const
{
    // The first factory record always counts as carrying ARP/SEQ settings: it resets them.
    return arpLock || (!arpOrSeq && entry.ref != "F:0");
}

VfPresets::ModifiedCheck& VfPresets::modifiedCheckFor(int index)
{
    // Keyed by index alone, which holds because rescan clears the cache and entries change nowhere
    // else.
    if (modifiedCheck.index != index)
    {
        const auto& entry = entries[(size_t) index];
        modifiedCheck = {};
        modifiedCheck.index = index;
        modifiedCheck.storedExtra = parseExtraStateXml(entry.extraXml);
        modifiedCheck.storedArpOrSeq = arpOrSeqContent(entry.params, modifiedCheck.storedExtra);
    }
    return modifiedCheck;
}

ParamValueMap VfPresets::currentArpSeqValues() const
{
    ParamValueMap values;
    forEachRangedParameter(parameters,
                           [&values](const juce::RangedAudioParameter& p)
                           {
                               // The same set the lock keeps and the undo brings back.
                               if (isArpOrSeqParameterId(p.getParameterID()))
                                   values[p.getParameterID()] = plainValue(p);
                           });
    return values;
}

juce::String VfPresets::currentExtraXml() const
{
    return getExtraStateXml ? getExtraStateXml() : juce::String();
}

PresetRecord VfPresets::captureCurrentState(const juce::String& name, const juce::String& category) const
{
    PresetRecord record;
    record.name = name;
    record.category = category == userCategory ? juce::String() : category;

    forEachRangedParameter(parameters,
                           [&record](const juce::RangedAudioParameter& p)
                           {
                               // Only values off their default by more than 1e-6 normalised are
                               // stored; buildParameterValues fills the rest with defaults, so
                               // reloading gives the same sound.
                               if (std::abs(p.getValue() - p.getDefaultValue()) > 1.0e-6f)
                                   record.params[p.getParameterID()] = plainValue(p);
                           });

    const auto extra = currentExtraXml();
    if (parseExtraStateXml(extra) != ExtraState())
        record.extraXml = extra;
    return record;
}

ParamValueMap VfPresets::buildParameterValues(const PresetRecord& entry) const
{
    ParamValueMap values;
    forEachRangedParameter(parameters,
                           [&values, &entry](const juce::RangedAudioParameter& p)
                           {
                               const auto found = entry.params.find(p.getParameterID());
                               // A stored NaN or infinity is treated as absent and the default is
                               // used.
                               const bool stored = found != entry.params.end() && std::isfinite(found->second);
                               const float plain = stored ? found->second : p.convertFrom0to1(p.getDefaultValue());
                               // The round trip through 0..1 puts a stored value onto the
                               // parameter's range and steps, so it matches what the parameter
                               // would report.
                               values[p.getParameterID()] = p.convertFrom0to1(p.convertTo0to1(plain));
                           });
    return values;
}

void VfPresets::loadPreset(int index)
{
    if (!juce::isPositiveAndBelow(index, (int) entries.size()))
        return;

    const PresetEntry entry = entries[(size_t) index]; // the callbacks below may rescan
    const bool keep = keepsArpSettings(entry, hasArpOrSeqContent(entry));
    // Both are read before anything is applied: they are what the lock keeps and what an undo
    // restores.
    const auto old = currentArpSeqValues();
    const auto currentExtra = currentExtraXml();

    auto values = buildParameterValues(entry);
    auto extra = entry.extraXml;
    bool offerUndo = false;

    if (keep)
    {
        for (const auto& [id, value] : old)
            values[id] = value;
        // Without the getter the current steps cannot be read, and the entry's extra state passes
        // unchanged.
        if (getExtraStateXml)
        {
            auto kept = parseExtraStateXml(extra);
            kept.step = parseExtraStateXml(currentExtra).step;
            extra = extraStateText(kept);
        }
    }
    else if (const auto mode = old.find("arp_mode"); mode != old.end() && mode->second > 0.5f)
    {
        // Undo is offered only while arp_mode is above 0.5 and the load changes the steps or any
        // ARP/SEQ value by more than plainTolerance.
        bool changed =
            !ExtraState::stepsEqual(parseExtraStateXml(currentExtra).step, parseExtraStateXml(entry.extraXml).step);
        for (const auto& [id, value] : old)
            changed = changed || std::abs(value - values[id]) > plainTolerance;
        offerUndo = changed;
    }

    if (applyPreset)
        applyPreset(values, extra);
    setCurrentPresetRef(entry.ref, entry.name);

    // Every load clears a pending undo unless it offers its own; the saved values are replaced
    // only then.
    arpUndoPending = offerUndo;
    if (offerUndo)
    {
        replacedArpValues = old;
        replacedExtraXml = currentExtra;
    }

    // onChange runs before onArpReplaced.
    notifyChange();
    if (offerUndo && onArpReplaced)
        onArpReplaced();
}

bool VfPresets::isModified()
{
    const int index = getCurrentIndex();
    if (index < 0)
        return false;

    const auto& entry = entries[(size_t) index];
    auto& check = modifiedCheckFor(index);
    const auto values = buildParameterValues(entry);
    // Settings that a load would keep are left out, so changing them never marks the preset
    // modified.
    const bool include = !keepsArpSettings(entry, check.storedArpOrSeq);

    bool modified = false;
    forEachRangedParameter(parameters,
                           [&](const juce::RangedAudioParameter& p)
                           {
                               const auto& id = p.getParameterID();
                               // A lambda cannot break the loop, so later parameters return at
                               // once after the first difference.
                               if (modified || (!include && isArpOrSeqParameterId(id)))
                                   return;
                               // Comparing in 0..1 makes the tolerance the same share of every
                               // range; at() finds every id, since values was built over the same
                               // parameters.
                               const float now = p.convertTo0to1(plainValue(p));
                               const float stored = p.convertTo0to1(values.at(id));
                               modified = std::abs(now - stored) > normalisedTolerance;
                           });
    // Without the getter the extra state is not compared at all.
    if (modified || !getExtraStateXml)
        return modified;

    auto& stored = check.storedExtra;
    if (!currentExtraState)
    {
        auto current = parseExtraStateXml(getExtraStateXml());
        if (!include)
            current.step = stored.step;
        return current != stored;
    }

    const auto& current = currentExtraState();
    if (include)
        return current != stored;
    // The steps do not count: compare against the stored record holding the current steps.
    const auto storedSteps = stored.step;
    // Swapping the steps in place avoids copying the stored state; restoring them keeps the cache
    // equal to the entry.
    stored.step = current.step;
    const bool differs = current != stored;
    stored.step = storedSteps;
    return differs;
}

bool VfPresets::undoArpReplacement()
{
    if (!arpUndoPending)
        return false;
    arpUndoPending = false;

    ParamValueMap values;
    forEachRangedParameter(parameters,
                           [this, &values](const juce::RangedAudioParameter& p)
                           {
                               const auto found = replacedArpValues.find(p.getParameterID());
                               // Parameters missing from the saved map keep their present values,
                               // so only ARP/SEQ values go back.
                               values[p.getParameterID()] =
                                   found != replacedArpValues.end() ? found->second : plainValue(p);
                           });

    auto extra = parseExtraStateXml(currentExtraXml());
    // Only the steps go back; the rest of the current extra state stays.
    extra.step = parseExtraStateXml(replacedExtraXml).step;

    if (applyPreset)
        applyPreset(values, extraStateText(extra));
    notifyChange();
    return true;
}
