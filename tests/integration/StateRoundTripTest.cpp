/*
 * Checks that plug-in state survives the trip through a host's save and restore. A randomised
 * instance, carrying extra XML attributes, moves to a fresh instance and must save back to
 * identical bytes. The default state must come back byte for byte. Unreadable blobs must leave the
 * saved bytes untouched, and mutated blobs must still leave every parameter in 0..1 and the audio
 * finite. ownParameters drops the wrapper's non-automatable parameters. randomise drives each
 * remaining parameter through the host, and each test renders once after randomising, before
 * taking its reference blob.
 */
#include "HostedStateFixture.h"
#include "records/ExtraStateXml.h"

#include <random>

// The state blob as a host sees it: saved from the built plug-in, carried in the VST3 component
// state (JUCE's wrapper appends its own trailer behind our bytes) and handed back.

namespace
{
/** The plug-in's own parameters; the wrapper adds hidden MIDI controller ones that no state carries. */
juce::Array<juce::AudioProcessorParameter*> ownParameters(vf::harness::HostedPlugin& host)
{
    // Only automatable parameters are kept, since the wrapper's extra ones are never in the state
    // and would spoil value comparisons.
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* p : host.instance().getParameters())
        if (p->isAutomatable())
            own.add(p);
    return own;
}

class StateRoundTripTest : public vf::test::HostedStateFixture
{
protected:
    // The host's saved state also holds the wrapper's trailer, and pluginBlob takes just the
    // plug-in's own bytes from it.
    static juce::MemoryBlock blobOf(vf::harness::HostedPlugin& host)
    {
        return vf::harness::pluginBlob(host.saveState());
    }

    /** Every parameter through the host to a random value on its steps. */
    static void randomise(vf::harness::HostedPlugin& host, int seed)
    {
        // A fixed seed per test makes the random values, and so any failure, repeat from run to
        // run.
        std::mt19937 rng((unsigned) seed);
        for (auto* p : ownParameters(host))
        {
            // Uniform over 0..1 in millionths, with both ends reachable.
            float v = (float) (rng() % 1000001u) / 1.0e6f;
            // Discrete values are snapped to a step. With 5 steps, 0.6 becomes round(2.4) = 2,
            // then 2 / 4 = 0.5.
            if (p->isDiscrete() && p->getNumSteps() > 1)
                v = std::round(v * (float) (p->getNumSteps() - 1)) / (float) (p->getNumSteps() - 1);
            p->setValueNotifyingHost(v);
        }
    }

    // Renders a short note, and the ASSERT stops at the first non-finite sample, labelled with
    // what.
    static void expectFiniteAudio(vf::harness::HostedPlugin& host, const char* what)
    {
        const auto audio = host.render(vf::harness::notesToSequence({{60, 0.0, 0.03, 100}}), 0.05);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(audio.getSample(c, i))) << what;
    }
};

TEST_F(StateRoundTripTest, EverythingTravelsToAFreshInstance)
{
    auto source = load();
    ASSERT_NE(source, nullptr);
    randomise(*source, 5);
    source->render({}, 0.01);

    // Everything else the state carries arrives the way a host delivers it.
    auto root = juce::parseXML(vf::test::stateText(blobOf(*source)));
    ASSERT_NE(root, nullptr);
    const auto extra = writeExtraState(vf::test::unusualExtraState()).createXml();
    root->replaceChildElement(root->getChildByName("EXTRA"), new juce::XmlElement(*extra));
    root->setAttribute("arpLock", "1");
    root->setAttribute("vfPresetRef", "U:Deep Bass.vflux");
    root->setAttribute("vfPresetName", juce::String(juce::CharPointer_UTF8("Deep Bass \xe2\x86\x92 2")));
    // The edited blob goes back through hostStateFor, so it arrives wrapped the way a host hands
    // it over.
    source->restoreState(
        hostStateFor(vf::test::stateBlob(root->toString(juce::XmlElement::TextFormat().singleLine()))));
    const auto saved = source->saveState();

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    // The fresh instance gets the complete host state, trailer included.
    fresh->restoreState(saved);

    vf::test::expectSameValues(ownParameters(*fresh), ownParameters(*source));

    const auto back = juce::parseXML(vf::test::stateText(blobOf(*fresh)));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getChildByName("EXTRA")->isEquivalentTo(extra.get(), false));
    EXPECT_EQ(readExtraState(treeFromXml(*back->getChildByName("EXTRA"))), vf::test::unusualExtraState());
    EXPECT_EQ(back->getStringAttribute("arpLock"), "1");
    EXPECT_EQ(back->getStringAttribute("vfPresetRef"), "U:Deep Bass.vflux");
    EXPECT_EQ(back->getStringAttribute("vfPresetName"), juce::CharPointer_UTF8("Deep Bass \xe2\x86\x92 2"));

    // What was restored saves as the very bytes it came from.
    EXPECT_EQ(blobOf(*fresh), blobOf(*source));
}

TEST_F(StateRoundTripTest, DefaultStateComesBackByteForByte)
{
    auto first = load();
    ASSERT_NE(first, nullptr);
    const auto saved = first->saveState();
    const auto blob = vf::harness::pluginBlob(saved);
    ASSERT_GT(blob.getSize(), 9u);
    // The 32-bit little-endian count at offset 4 must equal the blob's size less 9.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(static_cast<const char*>(blob.getData()) + 4), blob.getSize() - 9);

    auto second = load();
    ASSERT_NE(second, nullptr);
    // Restoring the host's own state and restoring the bare blob rewrapped must both save the same
    // bytes.
    second->restoreState(saved);
    EXPECT_EQ(blobOf(*second), blob);
    second->restoreState(hostStateFor(blob));
    EXPECT_EQ(blobOf(*second), blob);
}

TEST_F(StateRoundTripTest, UnreadableBlocksChangeNothing)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    randomise(*host, 9);
    host->render({}, 0.01);
    const auto before = blobOf(*host);

    juce::MemoryBlock noise(300);
    juce::Random(17).fillBitsRandomly(noise.getData(), noise.getSize());
    auto wrongMagic = before;
    // Changes a byte in the header's first four, leaving the rest as saved.
    wrongMagic[3] = '?';
    // Every case must be refused whole: the saved bytes stay exactly as before.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"random bytes", noise},
        {"wrong magic", wrongMagic},
        {"cut inside the text", juce::MemoryBlock(before.getData(), before.getSize() / 2)},
        {"header only", juce::MemoryBlock(before.getData(), 8)},
        {"another plug-in's document", vf::test::stateBlob("<PARAMS><PARAM id=\"osca_on\" value=\"0\"/></PARAMS>")},
    };
    for (const auto& [what, blob] : cases)
    {
        host->restoreState(hostStateFor(blob));
        EXPECT_EQ(blobOf(*host), before) << what;
    }
    expectFiniteAudio(*host, "after refusals");
}

TEST_F(StateRoundTripTest, DamagedBlocksLeaveAPlayableInstance)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    randomise(*host, 21);
    host->render({}, 0.01);
    const auto original = blobOf(*host);
    std::mt19937 rng(7u);

    // Each round mutates the same original with the shared generator and the round number, so the
    // 48 blobs repeat from run to run.
    for (int round = 0; round < 48; ++round)
    {
        host->restoreState(hostStateFor(vf::test::mutatedBlob(original, rng, round)));
        for (auto* p : ownParameters(*host))
        {
            const float v = p->getValue();
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "round " << round << " " << p->getName(64);
        }
        ASSERT_GT(blobOf(*host).getSize(), 9u) << "round " << round;
        // Audio is checked in rounds 0, 8, 16, 24, 32 and 40, six of the 48.
        if (round % 8 == 0)
            expectFiniteAudio(*host, "after a damaged block");
    }
}
} // namespace
