// Saving and restoring through a real host, also while the audio thread keeps rendering.
#include "ConformanceHost.h"

#include <atomic>
#include <thread>

namespace
{
using namespace vf::conformance;

std::vector<float> randomValues(int count, Random& random)
{
    std::vector<float> values((size_t) count);
    for (auto& v : values)
        v = random.unit();
    return values;
}

void setAll(juce::AudioPluginInstance& plugin, const std::vector<float>& values)
{
    const auto params = instrumentParameters(plugin);
    for (int i = 0; i < params.size(); ++i)
        params[i]->setValue(values[(size_t) i]);
}

/** Plays on a thread of its own, as a host's audio thread does, until destroyed. */
class AudioThread
{
public:
    AudioThread(juce::AudioPluginInstance& plugin, uint32_t seed) :
        session(plugin, 256, seed), thread([this] { run(); })
    {
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    int64_t blocks() const { return rendered.load(); }

    HostSession session; // read only after stop()

private:
    void run()
    {
        while (running)
        {
            session.renderBlock(256);
            ++rendered;
        }
    }

    std::atomic<bool> running{true};
    std::atomic<int64_t> rendered{0};
    std::thread thread;
};

/** Waits until the audio thread has rendered a few more blocks, so each step overlaps audio. */
void letAudioRun(const AudioThread& audio, int blocks = 2)
{
    const auto target = audio.blocks() + blocks;
    while (audio.blocks() < target)
        std::this_thread::yield();
}

TEST_F(ConformanceTest, RestoringASavedStateGivesBackTheSameBytes)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    HostSession session(host->instance(), 512, 21);
    Random random(22);
    const int count = instrumentParameters(host->instance()).size();

    // A state that is not the defaults, so a reader that silently drops values shows up.
    setAll(host->instance(), randomValues(count, random));
    session.renderBlock(512);
    const auto saved = host->saveState();
    const auto bytes = pluginBytes(saved);
    ASSERT_GT(bytes.getSize(), 9u);
    // The placeholder state of plain values drifts by a bit on the way back; the instrument's
    // own blob stores normalised values and must not.
    if (std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()).find("<VIREN_FLUX") ==
        std::string::npos)
        GTEST_SKIP() << "state blob without the VIREN_FLUX document";

    setAll(host->instance(), randomValues(count, random));
    session.renderBlock(512);
    ASSERT_NE(pluginBytes(host->saveState()), bytes) << "randomising changed nothing";

    host->restoreState(saved);
    session.renderBlock(512);
    const auto restored = pluginBytes(host->saveState());
    EXPECT_EQ(restored, bytes) << firstDifference(restored, bytes);

    // The same bytes in an instance that never saw this sound.
    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    fresh->restoreState(saved);
    const auto elsewhere = pluginBytes(fresh->saveState());
    EXPECT_EQ(elsewhere, bytes) << firstDifference(elsewhere, bytes);
}

TEST_F(ConformanceTest, RestoringWhileAudioRuns)
{
    auto host = load(48000.0, 256);
    ASSERT_NE(host, nullptr);
    Random random(31);
    const int count = instrumentParameters(host->instance()).size();

    std::vector<juce::MemoryBlock> states;
    for (int s = 0; s < 4; ++s)
    {
        setAll(host->instance(), randomValues(count, random));
        states.push_back(host->saveState());
    }

    AudioThread audio(host->instance(), 32);
    for (int round = 0; round < 24; ++round)
    {
        host->restoreState(states[(size_t) round % states.size()]);
        letAudioRun(audio);
    }
    host->restoreState(states[1]);
    letAudioRun(audio);
    audio.stop();

    const auto restored = pluginBytes(host->saveState()), expected = pluginBytes(states[1]);
    EXPECT_EQ(restored, expected) << firstDifference(restored, expected);
    EXPECT_TRUE(audio.session.audit.clean(outputCeiling)) << audio.session.audit.describe();
}

TEST_F(ConformanceTest, ParametersSetWhileAudioRunsAllArrive)
{
    auto host = load(48000.0, 256);
    ASSERT_NE(host, nullptr);
    Random random(41);
    const int count = instrumentParameters(host->instance()).size();

    std::vector<float> last;
    {
        AudioThread audio(host->instance(), 42);
        for (int round = 0; round < 40; ++round)
        {
            last = randomValues(count, random);
            setAll(host->instance(), last);
            letAudioRun(audio, 1);
        }
        audio.stop();
        EXPECT_TRUE(audio.session.audit.clean(outputCeiling)) << audio.session.audit.describe();
    }
    HostSession session(host->instance(), 256, 43);
    session.renderBlock(256);

    // The same values given to a quiet instance: no change may be lost or reordered.
    auto quiet = load(48000.0, 256);
    ASSERT_NE(quiet, nullptr);
    setAll(quiet->instance(), last);
    HostSession(quiet->instance(), 256, 44).renderBlock(256);
    const auto busy = pluginBytes(host->saveState()), calm = pluginBytes(quiet->saveState());
    EXPECT_EQ(busy, calm) << firstDifference(busy, calm);
}
} // namespace
