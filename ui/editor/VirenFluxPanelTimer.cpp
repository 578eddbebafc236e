// VirenFluxPanel: the 33 ms display timer that keeps the editor in step with the sound.

#include "ui/editor/VirenFluxPanel.h"

#include "core/InterfaceLanguage.h"
#include "core/VirenFluxProcessor.h"
#include "synth/WavetableBank.h"

#include <cmath>

namespace
{
// Indexed by oscillator 0..2. pitchOf and refreshVoiceDisplays share it.
const char* const oscPrefixes[] = {"osca_", "oscb_", "oscc_"};

// The oscillators a warp stage may take as its source: A (B, C), B (A, C), C (A, B).
constexpr int warpSources[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// Repaint areas for the four macro names, in panel coordinates, indexed like macroNamesShown.
const juce::Rectangle<int> macroNameAreas[] = {{898, 218, 100, 16}, {1078, 218, 100, 16}, {898, 342, 100, 16}, {1078, 342, 100, 16}};

bool sameStage(const vf::ui::OscWarpStage& a, const vf::ui::OscWarpStage& b)
{
    // Exact float comparisons. A NaN field makes the stages differ on every tick, which forces a
    // repaint.
    return a.mode == b.mode && a.amount == b.amount && a.ratio == b.ratio && a.sourceTable == b.sourceTable
           && a.sourcePos == b.sourcePos;
}
} // namespace

float VirenFluxPanel::raw(const juce::String& id) const
{
    const auto* value = processor.parameters.getRawParameterValue(id);
    // A missing id reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

juce::String VirenFluxPanel::tableNameOf(int oscillator) const
{
    const auto& name = processor.extraState.oscTable[(size_t) oscillator];
    // An empty stored name falls back to the oscillator's default table name.
    return name.isNotEmpty() ? name : vf::synth::defaultWavetableName(oscillator);
}

void VirenFluxPanel::timerCallback()
{
    refreshUndoStrip();
    infoBar.setMessage(informationMessage()); // an empty message falls back to the hover help

    // A table name written by a load or a restore shows without rebuilding anything.
    for (int i = 0; i < 3; ++i)
    {
        auto& box = oscStrips[(size_t) i].tableBox;
        const auto name = tableNameOf(i);
        if (box.getText() != name)
            box.setText(name, juce::dontSendNotification);
    }

    rebindDelayKnobs();
    syncSeqKeyBox();
    refreshEffectEnableStates();
    refreshVirenSwitch();
    refreshMacroNames();

    const auto snapshot = processor.engine.latestUiSnapshot(); // one consistent copy per tick
    refreshVoiceDisplays(snapshot);
    refreshMacroTrails();
    repaintModulatedKnobs();
    refreshMeters();
    refreshModeControls();

    // A restored state or a loaded preset may bring another effect order: the slot row follows it
    // (a unit with a section in the header, the delay, has no slot box there).
    int lastX = -1;
    bool rowInOrder = true;
    // The slot row is in order when each slot box lies to the right of the previous one in
    // fxOrder. Header units and missing boxes are skipped, and lastX starts at -1 so that x 0
    // passes. For example, x values of 100, 200, 150 fail the test and trigger layoutPages.
    for (int entry : processor.extraState.fxOrder)
    {
        const int unit = clampFxUnit(entry);
        if (vf::synth::fxUnits[unit]->headerSection || fxSlotBoxes[(size_t) unit] == nullptr)
            continue;
        rowInOrder = rowInOrder && fxSlotBoxes[(size_t) unit]->getX() > lastX;
        lastX = fxSlotBoxes[(size_t) unit]->getX();
    }
    if (!rowInOrder)
        layoutPages();
}

void VirenFluxPanel::refreshUndoStrip()
{
    if (!arpUndoStrip.isVisible())
        return;
    // Each tick counts down once while the strip shows. The strip hides when the count drops below
    // 1 or the undo is no longer pending.
    --undoCountdown;
    if (undoCountdown < 1 || !processor.presets.arpUndoPending)
        arpUndoStrip.setVisible(false);
}

void VirenFluxPanel::refreshVirenSwitch()
{
    const bool on = isParameterOn("viren_on");
    // Acts only when the switch changes. When off, the four controls dim to 0.35 alpha and the
    // hover id is cleared.
    if (on == virenOnShown)
        return;
    virenOnShown = on;
    for (juce::Component* c : std::initializer_list<juce::Component*>{&spaceKnob, &virenResetButton, &virenXKnob, &virenYKnob})
        c->setAlpha(on ? 1.0f : 0.35f);
    infoBar.setHoverId({});
    repaint();
}

void VirenFluxPanel::refreshMacroNames()
{
    for (size_t k = 0; k < macroNamesShown.size(); ++k)
    {
        const auto& name = processor.extraState.macroName[k];
        // Only a name that differs from the shown copy repaints its own area.
        if (name != macroNamesShown[k])
        {
            macroNamesShown[k] = name;
            repaint(macroNameAreas[k]);
        }
    }
}

void VirenFluxPanel::refreshVoiceDisplays(const vf::synth::EngineUiSnapshot& snapshot)
{
    // The count is clamped to 0..maxVoices, so a negative count gives no voices and the snapshot
    // arrays are not overread.
    const int n = juce::jlimit(0, vf::synth::EngineUiSnapshot::maxVoices, snapshot.voiceCount);
    std::vector<vf::ui::XyPadView::VoiceMarker> markers;
    std::array<std::vector<float>, 3> positions;
    markers.reserve((size_t) n);
    for (int v = 0; v < n; ++v)
    {
        const auto& voice = snapshot.voices[v];
        markers.push_back({voice.velocity, voice.note});
        for (size_t o = 0; o < 3; ++o)
            positions[o].push_back(voice.wtPos[o]);
    }
    xyPad.voiceMarkers = std::move(markers);
    xyPad.sidePoints = {{{snapshot.sideX[0], snapshot.sideY[0]}, {snapshot.sideX[1], snapshot.sideY[1]}}};
    xyPad.enabled = isParameterOn("viren_on");
    xyPad.repaint(); // its voices move

    for (int i = 0; i < 3; ++i)
    {
        auto& view = oscViews[(size_t) i];
        const juce::String prefix = oscPrefixes[i];
        bool changed = false;

        const auto name = tableNameOf(i);
        if (name != view.tableName)
        {
            view.tableName = name;
            view.table = vf::synth::WavetableBank::find(name);
            changed = true;
        }

        const bool enabled = isParameterOn(prefix + "on");
        // The position is stored in percent and shown as 0..1.
        const float pos = raw(prefix + "pos") / 100.0f;
        // A NaN on either side counts as a change.
        if (!(pos == view.tablePos) || positions[(size_t) i] != view.voicePositions || enabled != view.enabled)
        {
            view.tablePos = pos;
            view.voicePositions = positions[(size_t) i];
            view.enabled = enabled;
            changed = true;
        }

        std::array<vf::ui::OscWarpStage, 2> stages;
        for (int g = 1; g <= 2; ++g)
        {
            const juce::String warp = prefix + "warp" + juce::String(g);
            // The source choice is clamped to 0..1 and selects one of the other two oscillators.
            // For example, for B (i = 1), choice 1 gives C.
            const int choice = juce::jlimit(0, 1, (int) raw(warp + "_src"));
            const int s = warpSources[i][choice];
            auto& stage = stages[(size_t) g - 1];
            stage.mode = (int) raw(warp + "_type");
            stage.amount = raw(warp + "_amt") / 100.0f;
            // Ratio = 2^(semitone difference / 12). A source one octave above gives 2.0, and one 7
            // semitones below gives about 0.667.
            stage.ratio = std::pow(2.0, (pitchOf(s) - pitchOf(i)) / 12.0);
            stage.sourceTable = tableNameOf(s);
            stage.sourcePos = raw(juce::String(oscPrefixes[s]) + "pos") / 100.0f;
        }
        if (!sameStage(stages[0], view.warpStages[0]) || !sameStage(stages[1], view.warpStages[1]))
        {
            view.warpStages = stages;
            changed = true;
        }
        if (changed)
            view.repaint();
    }
}

double VirenFluxPanel::pitchOf(int oscillator) const
{
    const juce::String prefix = oscPrefixes[oscillator];
    // The pitch in semitones is oct * 12 + semi + fine / 100, so oct 1, semi -2 and fine 50 give
    // 10.5.
    return (double) raw(prefix + "oct") * 12.0 + (double) raw(prefix + "semi") + (double) raw(prefix + "fine") / 100.0;
}

void VirenFluxPanel::refreshMacroTrails()
{
    // For each macro, sums the amounts of its active rows aimed at viren_x and viren_y. x counts
    // double because its range -1..1 is twice as wide as y's 0..1.
    const float vx = raw("viren_x") / 100.0f;
    const float vy = raw("viren_y") / 100.0f;
    const auto& rows = processor.extraState.mod;

    for (int c = 1; c <= 4; ++c)
    {
        const juce::String source = "MACRO" + juce::String(c);
        float dx = 0.0f, dy = 0.0f;
        bool active = false;
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const auto& row = rows[r];
            if (!row.on || row.src != source || (row.dst != "viren_x" && row.dst != "viren_y"))
                continue;
            // The amount id is built from the 1-based row number padded to two digits, so row 0
            // reads "mod01_amt".
            const float amount = raw("mod" + juce::String((int) r + 1).paddedLeft('0', 2) + "_amt") / 100.0f;
            if (row.dst == "viren_x")
                dx += 2.0f * amount;
            else
                dy += amount;
            // A macro whose rows all have zero amount shows no trail.
            active = active || amount != 0.0f;
        }

        std::vector<juce::Point<float>> trail;
        juce::Point<float> current;
        if (active)
        {
            const auto at = [&](float t) {
                return juce::Point<float>(juce::jlimit(-1.0f, 1.0f, vx + t * dx), juce::jlimit(0.0f, 1.0f, vy + t * dy));
            };
            trail.reserve(31);
            // 31 points trace the macro's travel from 0 to 1, starting at the current XY position
            // and clamped to the pad. For example, vx 0 with 50 on x gives dx = 1, so the trail
            // ends at x = 1.
            for (int k = 0; k <= 30; ++k)
                trail.push_back(at((float) k / 30.0f));
            current = at(raw("macro" + juce::String(c)) / 100.0f);
        }
        macroTrails[(size_t) c - 1].setTrail(std::move(trail), current, active);
    }
}

void VirenFluxPanel::refreshMeters()
{
    for (size_t j = 0; j < outMeters.size(); ++j)
    {
        // exchange reads the peak and resets it, so each tick sees only the peaks since the last
        // one.
        const float v = processor.outputPeaks[j].exchange(0.0f);
        const float dB = v > 0.0f ? juce::jmax(-100.0f, 20.0f * std::log10(v)) : -100.0f;
        // The level falls by at most 1.5 dB per tick and floors at -100 dB. A peak of 0.5 reads
        // about -6.0 dB.
        meterLevels[j] = juce::jmax(meterLevels[j] - 1.5f, dB);
        outMeters[j].setValue(meterLevels[j]);
    }
}
