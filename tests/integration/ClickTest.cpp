#include "HostedSound.h"
#include "support/TestConstants.h"

#include <cstdio>

// Clicks a musician hears, measured from outside: a sine with the delay and reverb off, and the
// largest step from one sample to the next around a change against the steady signal's largest
// step before and after it. A click is a step far above the steady one; a smooth change stays
// near it.
namespace
{
using vf::test::HostedSound;
using vf::test::Setting;
using vf::test::with;

using vf::test::fs;

/** The largest step around a change at sample `at` over the steady signal's largest step. */
double stepRatio(const juce::AudioBuffer<float>& audio, int at)
{
    const int ms = (int) (fs / 1000.0);
    const float steady = std::max(vf::test::largestStep(audio, at - 100 * ms, 95 * ms),
                                  vf::test::largestStep(audio, at + 30 * ms, 70 * ms));
    const float around = vf::test::largestStep(audio, at - 2 * ms, 32 * ms);
    return steady > 0.0f ? (double) around / (double) steady : 0.0;
}

/** A held note, then parameter changes between segments; the ratio at each change. */
std::vector<double> ratiosOfChanges(const std::vector<Setting>& settings, const std::vector<Setting>& changes)
{
    HostedSound sound(settings);
    std::vector<juce::AudioBuffer<float>> parts;
    parts.push_back(sound.render({{57, 0.0, 60.0, 100}}, 0.5));
    std::vector<int> at;
    int total = parts.back().getNumSamples();
    for (const auto& [id, value] : changes)
    {
        sound.set(id, value);
        at.push_back(total);
        parts.push_back(sound.hold(0.4));
        total += parts.back().getNumSamples();
    }
    const auto audio = vf::test::joined(parts);
    std::vector<double> ratios;
    for (int a : at)
        ratios.push_back(stepRatio(audio, a));
    return ratios;
}

// Each note starts its sine at the peak, so at the changes (whole cycles of A3 apart) the signal
// stands at its peak too, where a gain step is largest.
const std::vector<Setting> sineVoice = {{"fx_delay_on", 0}, {"fx_reverb_on", 0},    {"flt1_on", 0},
                                        {"osca_pos", 0},    {"osca_phase_rand", 0}, {"osca_phase", 25}};

// Far below a click (a restart at full level, a filter from silence, a gain step: 3x to 30x),
// above what a smooth change adds to the steady signal's own steps.
constexpr double clickFree = 1.5;

TEST(ClickTest, AStolenVoiceFadesOutInsteadOfRestartingAtFullLevel)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    // VOICES 4 with eight held notes: each of the last four steals the oldest held voice.
    HostedSound sound(with(sineVoice, {{"voices", 4}}));
    std::vector<vf::harness::NotePlan> notes;
    const int pitches[] = {48, 52, 55, 59, 62, 65, 69, 72};
    for (int i = 0; i < 8; ++i)
        notes.push_back({pitches[i], 0.15 * i, 10.0, 100});
    const auto audio = sound.render(notes, 1.4);
    for (int i = 4; i < 8; ++i)
    {
        const double ratio = stepRatio(audio, (int) std::lround(0.15 * i * fs));
        std::printf("steal %d: largest step %.2fx the steady one\n", i - 3, ratio);
        EXPECT_LT(ratio, clickFree) << "steal " << i - 3;
    }
}

TEST(ClickTest, SwitchesUnderAHeldNoteCrossfade)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto filtered = with(sineVoice, {{"flt1_on", 1}, {"flt1_cutoff", 500}});
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        std::vector<Setting> changes;
    };
    const Case cases[] = {
        {"OSC UNISON 1 to 8 and back", sineVoice, {{"osca_unison", 8}, {"osca_unison", 1}}},
        {"FILTER 1 MODE LP24 to HP12 and back", filtered, {{"flt1_mode", 2}, {"flt1_mode", 1}}},
        {"FILTER 1 TYPE CLEAN to LADDER and back", filtered, {{"flt1_type", 1}, {"flt1_type", 0}}},
        {"FILTER 1 ON off and on", filtered, {{"flt1_on", 0}, {"flt1_on", 1}}},
        {"OUT 0 dB to -18 dB and back", sineVoice, {{"out", -18}, {"out", 0}}},
        {"OSC A PAN C to L100 and back", filtered, {{"osca_pan", -100}, {"osca_pan", 0}}},
        {"VIREN on and off with OSC A PAN L60",
         with(filtered, {{"osca_pan", -60}}),
         {{"viren_on", 1}, {"viren_on", 0}}},
    };
    for (const auto& c : cases)
    {
        const auto ratios = ratiosOfChanges(c.settings, c.changes);
        for (size_t k = 0; k < ratios.size(); ++k)
        {
            std::printf("%s, change %zu: largest step %.2fx the steady one\n", c.what, k + 1, ratios[k]);
            EXPECT_LT(ratios[k], clickFree) << c.what << ", change " << k + 1;
        }
    }
}
} // namespace
