#include "FxTestRig.h"

#include "core/ParameterLayout.h"

#include <cmath>
#include <random>

namespace vf::test
{
namespace
{
// The effects parameters with the ids, ranges and defaults of the instrument's layout.
ParameterLayout makeFxLayout()
{
    ParameterLayout layout;
    const char* slots[] = {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter", "delay", "reverb"};
    for (juce::String slot : slots)
    {
        const bool send = slot == "delay" || slot == "reverb";
        addBoolParameter(layout, "fx_" + slot + "_on", "FX " + slot.toUpperCase() + " ON", send);
        addFloatParameter(layout, "fx_" + slot + "_mix", "FX " + slot.toUpperCase() + " MIX", 0.0f, 100.0f,
                          send ? 25.0f : 100.0f, 0.0f);
    }
    addChoiceParameter(layout, "fx_drive_type", "FX DRIVE TYPE", {"SOFT", "HARD", "FUZZ", "RECTIFY"}, "SOFT");
    addFloatParameter(layout, "fx_drive_amt", "FX DRIVE AMOUNT", 0.0f, 100.0f, 30.0f, 0.0f);
    addFloatParameter(layout, "fx_drive_tone", "FX DRIVE TONE", 0.0f, 100.0f, 50.0f, 0.0f);
    addIntParameter(layout, "fx_chorus_voices", "FX CHORUS VOICES", 2, 8, 4);
    addInvertedTimeParameter(layout, "fx_chorus_period", "FX CHORUS RATE", 2.0f, 1.0f);
    addFloatParameter(layout, "fx_chorus_depth", "FX CHORUS DEPTH", 0.0f, 100.0f, 40.0f, 0.0f);
    addFloatParameter(layout, "fx_chorus_width", "FX CHORUS WIDTH", 0.0f, 100.0f, 80.0f, 0.0f);
    addInvertedTimeParameter(layout, "fx_flanger_period", "FX FLANGER RATE", 4.0f, 1.0f);
    addFloatParameter(layout, "fx_flanger_depth", "FX FLANGER DEPTH", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_flanger_fb", "FX FLANGER FEEDBACK", -100.0f, 100.0f, 40.0f, 0.0f);
    addChoiceParameter(layout, "fx_phaser_stages", "FX PHASER STAGES", {"2", "4", "6", "8", "12"}, "4");
    addInvertedTimeParameter(layout, "fx_phaser_period", "FX PHASER RATE", 3.0f, 1.0f);
    addFloatParameter(layout, "fx_phaser_depth", "FX PHASER DEPTH", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_phaser_fb", "FX PHASER FEEDBACK", -100.0f, 100.0f, 30.0f, 0.0f);
    addFloatParameter(layout, "fx_eq_low_gain", "FX EQ LOW GAIN", -18.0f, 18.0f, 0.0f, 0.0f);
    addFloatParameter(layout, "fx_eq_mid_gain", "FX EQ MID GAIN", -18.0f, 18.0f, 0.0f, 0.0f);
    addFloatParameter(layout, "fx_eq_high_gain", "FX EQ HIGH GAIN", -18.0f, 18.0f, 0.0f, 0.0f);
    addFloatParameter(layout, "fx_eq_low_freq", "FX EQ LOW FREQ", 20.0f, 20000.0f, 100.0f, 1000.0f);
    addFloatParameter(layout, "fx_eq_mid_freq", "FX EQ MID FREQ", 20.0f, 20000.0f, 1000.0f, 1000.0f);
    addFloatParameter(layout, "fx_eq_high_freq", "FX EQ HIGH FREQ", 20.0f, 20000.0f, 8000.0f, 1000.0f);
    addFloatParameter(layout, "fx_eq_mid_width", "FX EQ MID WIDTH", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_eq_lowcut", "FX EQ LOW CUT", 20.0f, 1000.0f, 20.0f, 140.0f);
    addFloatParameter(layout, "fx_eq_highcut", "FX EQ HIGH CUT", 1000.0f, 20000.0f, 20000.0f, 4500.0f);
    addChoiceParameter(layout, "fx_comp_mode", "FX COMP MODE", {"SINGLE", "MULTI"}, "MULTI");
    addFloatParameter(layout, "fx_comp_down", "FX COMP DOWN", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_comp_up", "FX COMP UP", 0.0f, 100.0f, 30.0f, 0.0f);
    addFloatParameter(layout, "fx_comp_attack", "FX COMP ATTACK", 0.0001f, 0.1f, 0.01f, 0.01f);
    addFloatParameter(layout, "fx_comp_release", "FX COMP RELEASE", 0.01f, 2.0f, 0.15f, 0.15f);
    addChoiceParameter(layout, "fx_filter_type", "FX FILTER TYPE", filterTypeChoices, "CLEAN");
    addChoiceParameter(layout, "fx_filter_mode", "FX FILTER MODE", filterModeChoices, "LP24");
    addChoiceParameter(layout, "fx_filter_comb_pol", "FX FILTER POLARITY", polarityChoices, "+");
    addFloatParameter(layout, "fx_filter_cutoff", "FX FILTER CUTOFF", 20.0f, 20000.0f, 2000.0f, 1000.0f);
    addFloatParameter(layout, "fx_filter_reso", "FX FILTER RESO", 0.0f, 100.0f, 0.0f, 0.0f);
    addFloatParameter(layout, "fx_filter_drive", "FX FILTER DRIVE", 0.0f, 100.0f, 0.0f, 0.0f);
    addChoiceParameter(layout, "fx_delay_type", "FX VIREN DELAY TYPE", {"DUAL", "TAPE", "MULTI"}, "DUAL");
    addBoolParameter(layout, "fx_delay_sync", "FX VIREN DELAY SYNC", true);
    addChoiceParameter(layout, "fx_delay_note", "FX VIREN DELAY TIME SYNC", delayNoteNames(), "1/8");
    addFloatParameter(layout, "fx_delay_time", "FX VIREN DELAY TIME", 0.001f, 4.0f, 0.375f, 0.375f);
    addBoolParameter(layout, "fx_delay_link", "FX VIREN DELAY LINK", true);
    addChoiceParameter(layout, "fx_delay_note_r", "FX VIREN DELAY TIME SYNC R", delayNoteNames(), "1/8");
    addFloatParameter(layout, "fx_delay_time_r", "FX VIREN DELAY TIME R", 0.001f, 4.0f, 0.375f, 0.375f);
    addChoiceParameter(
        layout, "fx_delay_move", "FX VIREN DELAY MOVE",
        {"OFF", "RANDOM", "CIRCLE", "SQUARE", "EIGHT", "DRIFT", "ORBIT", "ORBIT CW", "ORBIT CCW", "FOLLOW"}, "OFF");
    addFloatParameter(layout, "fx_delay_move_speed", "FX VIREN DELAY MOVE SPEED", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_delay_move_radius", "FX VIREN DELAY MOVE RADIUS", 0.0f, 100.0f, 70.0f, 0.0f);
    addBoolParameter(layout, "fx_delay_move_sync", "FX VIREN DELAY MOVE SYNC", false);
    addChoiceParameter(layout, "fx_delay_move_note", "FX VIREN DELAY MOVE CYCLE", moveCycleNames(), "2 BARS");
    addFloatParameter(layout, "fx_delay_fb", "FX VIREN DELAY FEEDBACK", 0.0f, 100.0f, 35.0f, 0.0f);
    addFloatParameter(layout, "fx_reverb_size", "FX REVERB SIZE", 0.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "fx_reverb_decay", "FX REVERB DECAY", 0.3f, 20.0f, 2.0f, 2.0f);
    addFloatParameter(layout, "fx_reverb_damp", "FX REVERB DAMP", 0.0f, 100.0f, 40.0f, 0.0f);
    addFloatParameter(layout, "fx_reverb_predelay", "FX REVERB PREDELAY", 0.0f, 0.2f, 0.01f, 0.02f);
    return layout;
}
} // namespace

FxParameterHost::FxParameterHost() :
    juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
    parameters(*this, nullptr, "PARAMS", makeFxLayout())
{
}

void FxParameterHost::set(const juce::String& id, float plain)
{
    auto* p = parameters.getParameter(id);
    jassert(p != nullptr);
    if (p != nullptr)
        p->setValueNotifyingHost(p->convertTo0to1(plain));
}

void RackDriver::run(StereoBuses& buses, int hostBlock)
{
    run(buses, 0, buses.size(), hostBlock);
}

void RackDriver::run(StereoBuses& buses, size_t start, size_t length, int hostBlock)
{
    constexpr int control = vf::synth::FxRack::blockSize;
    size_t done = 0;
    while (done < length)
    {
        const auto hostLength = std::min(static_cast<size_t>(hostBlock), length - done);
        size_t inHost = 0;
        while (inHost < hostLength)
        {
            const int offset = static_cast<int>(position % control);
            if (offset == 0)
                rack.update(order, viren, space, tempo, static_cast<double>(position) / control / 4.0, modulated,
                            modulatedCount);
            const auto n = std::min(static_cast<size_t>(control - offset), hostLength - inHost);
            const size_t at = start + done + inHost;
            rack.process(buses.mainL.data() + at, buses.mainR.data() + at, buses.sendL.data() + at,
                         buses.sendR.data() + at, static_cast<int>(n), offset);
            inHost += n;
            position += static_cast<int64_t>(n);
        }
        done += hostLength;
    }
}

std::vector<float> whiteNoise(size_t length, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<float> out(length);
    for (auto& v : out)
        v = static_cast<float>(generator() / 4294967296.0 * 2.0 - 1.0);
    return out;
}

std::vector<float> sine(size_t length, double frequency, double rate, double amplitude)
{
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<float>(
            amplitude * std::sin(juce::MathConstants<double>::twoPi * frequency * static_cast<double>(i) / rate));
    return out;
}
} // namespace vf::test
