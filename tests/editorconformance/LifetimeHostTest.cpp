// The built .vst3's editor opened and closed the way hosts and strict validators do it: many
// times while a worker renders notes and another automates every parameter, across state
// restores, preset loads and a new sample rate, two instances at once, and an instance deleted
// right after its editor closed. Each case runs under the test's time bound: a hang fails it.

#include "HostedEditorFixture.h"
#include "support/PresetBarPoints.h"

#include <random>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;
using vf::harness::NotePlan;

/** Random notes over a second: pitches, starts, lengths and velocities from a fixed seed. */
std::vector<NotePlan> randomNotes(uint32_t seed, int count = 24)
{
    std::mt19937 random(seed);
    std::vector<NotePlan> notes;
    for (int i = 0; i < count; ++i)
    {
        NotePlan n;
        n.note = 24 + (int) (random() % 84);
        n.start = (double) (random() % 900) / 1000.0;
        n.length = 0.02 + (double) (random() % 400) / 1000.0;
        n.velocity = 1 + (int) (random() % 127);
        notes.push_back(n);
    }
    return notes;
}

class LifetimeHostTest : public HostedEditorFixture
{
protected:
    /** The instance still renders: more blocks come within a bounded wait. */
    static bool stillRenders(const vf::harness::RenderLoop& audio)
    {
        const auto before = audio.blocks();
        return waitFor([&] { return audio.blocks() > before + 2; }, 5000);
    }
};
} // namespace

TEST_F(LifetimeHostTest, FiftyOpenAndCloseCyclesWhileRandomNotesRenderAndEveryParameterIsAutomated)
{
    writeScale("0.60");
    vf::harness::RenderLoop audio(*plugin, randomNotes(7), 1.0);
    vf::harness::AutomationLoop automation(plugin->instance(), 1);
    int automatable = 0;
    for (auto* p : plugin->instance().getParameters())
        automatable += p->isAutomatable() ? 1 : 0;
    ASSERT_GE(automatable, 373);

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        EditorWindow editor(plugin->instance());
        ASSERT_TRUE(editor.hasEditor());
        ASSERT_TRUE(editor.waitUntilShown());
        // Every tenth cycle the editor is used: a drag across the oscillator strips.
        if (cycle % 10 == 0)
        {
            EXPECT_TRUE(editor.drag({300.0f, 200.0f}, {300.0f, 150.0f}, 4));
        }
    }
    EXPECT_TRUE(stillRenders(audio));
    EXPECT_GE(automation.changes(), automatable) << "every parameter was automated at least once";
    EXPECT_GT(audio.peak(), 0.0f);
}

TEST_F(LifetimeHostTest, TheEditorStaysUsableAcrossStateRestoresPresetLoadsAndANewSampleRate)
{
    writeScale("0.70");
    const auto count = (int) vf::harness::factoryPack().presets.size();
    ASSERT_GT(count, 1);
    const auto stateA = vf::harness::factoryPresetState(0);
    const auto stateB = vf::harness::factoryPresetState(count - 1);

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        {
            // With the editor open and audio running: a state restore, then a preset load through
            // the bar.
            vf::harness::RenderLoop audio(*plugin, randomNotes(100u + (uint32_t) round), 0.5);
            openEditor();
            plugin->restoreState(round % 2 == 0 ? stateA : stateB);
            settle(100);
            ASSERT_TRUE(window->click(nextChevron));
            EXPECT_TRUE(waitFor([&] { return presetName().isNotEmpty(); }));
            EXPECT_TRUE(stillRenders(audio));
        }
        // Audio stopped, editor still open: the host prepares at another rate, as on a change
        // of audio device, then plays on.
        plugin->prepare(round % 2 == 0 ? 96000.0 : 44100.0, round % 2 == 0 ? 128 : 1024);
        {
            vf::harness::RenderLoop audio(*plugin, randomNotes(200u + (uint32_t) round), 0.5);
            EXPECT_TRUE(window->drag({300.0f, 200.0f}, {300.0f, 170.0f}, 4));
            EXPECT_TRUE(stillRenders(audio));
            window.reset();
            // Closed: the state is restored and the editor opens onto it.
            plugin->restoreState(stateA);
            openEditor();
            EXPECT_TRUE(stillRenders(audio));
            window.reset();
        }
    }
    EXPECT_GT(plugin->saveState().getSize(), 0u);
}

TEST_F(LifetimeHostTest, TwoInstancesWithTheirEditorsOpenAtOnce)
{
    writeScale("0.60");
    juce::String error;
    auto second = vf::harness::HostedPlugin::load(pluginBundle(), 44100.0, 256, error);
    ASSERT_NE(second, nullptr) << error.toStdString();
    {
        vf::harness::RenderLoop audioA(*plugin, randomNotes(1), 0.7);
        vf::harness::RenderLoop audioB(*second, randomNotes(2), 0.9);
        vf::harness::AutomationLoop automationB(second->instance(), 3);
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            EditorWindow first(plugin->instance());
            EditorWindow other(second->instance());
            ASSERT_TRUE(first.waitUntilShown());
            ASSERT_TRUE(other.waitUntilShown());
            // Both windows sit at the screen's top left: the later one is in front and takes the
            // input; the first keeps its timers running behind it.
            EXPECT_TRUE(other.click(nextChevron));
            EXPECT_TRUE(waitFor([&] { return stateOf(*second)->getStringAttribute("vfPresetName").isNotEmpty(); }));
            EXPECT_TRUE(stateOf(*plugin)->getStringAttribute("vfPresetName").isEmpty())
                << "a click in one editor reached the other instance";
            second->restoreState(plugin->saveState());
        }
        EXPECT_TRUE(stillRenders(audioA));
        EXPECT_TRUE(stillRenders(audioB));
    }
    second.reset();
}

TEST_F(LifetimeHostTest, AnInstanceDeletedRightAfterItsEditorClosed)
{
    writeScale("0.60");
    plugin.reset();
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        juce::String error;
        auto instance = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(instance, nullptr) << error.toStdString();
        auto audio = std::make_unique<vf::harness::RenderLoop>(*instance, randomNotes(300u + (uint32_t) round), 0.3);
        auto editor = std::make_unique<EditorWindow>(instance->instance());
        ASSERT_TRUE(editor->waitUntilShown());
        if (round % 2 == 1)
        {
            EXPECT_TRUE(editor->click(nextChevron));
        }
        // Closed and deleted in one turn of the loop, with no messages handled in between: the
        // editor's pending timers and asynchronous calls must not outlive the instance.
        editor.reset();
        audio.reset();
        instance.reset();
        settle(100);
    }
}
} // namespace vf::test
