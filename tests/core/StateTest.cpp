/*
 * Tests the blob that getStateInformation writes and setStateInformation reads: the magic "VC2!",
 * a little-endian 32-bit text length, a one-line UTF-8 XML document, and a closing zero byte. The
 * document's VIREN_FLUX root carries version, arpLock and an optional preset reference and name,
 * with a PARAMS child holding one P per parameter in host order, then EXTRA. The tests pin the
 * reader's rules for values, flags and preset fields. An accepted restore sends exactly one
 * presets.onChange notice, while a refused block leaves the saved bytes unchanged and sends none.
 * The mutation test feeds damaged copies of a real blob and checks that values stay in range and
 * audio stays finite.
 */
#include "core/StateTestSupport.h"
#include "core/VirenFluxProcessor.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// The document's text begins with this declaration and one space, then the root element.
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

class StateTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    VirenFluxProcessor processor;
    // Tells refused blocks (no notice) from accepted ones (one notice each restore).
    int changeNotices = 0;

    void SetUp() override
    {
        // Installed in SetUp, after the processor is built, so only notices the test itself causes
        // are counted.
        processor.presets.onChange = [this] { ++changeNotices; };
    }

    static juce::MemoryBlock save(VirenFluxProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    void restore(const juce::MemoryBlock& block)
    {
        processor.setStateInformation(block.getData(), (int) block.getSize());
    }

    /** Moves everything that the state carries away from its default. */
    void makeUnusual(int seed = 7)
    {
        // Besides values and extra state, sets the arp lock and both preset properties directly on
        // the tree, so expectDefaults can see them cleared.
        vf::test::randomiseParameters(processor, seed);
        processor.extraState = vf::test::unusualExtraState();
        processor.presets.arpLock = true;
        processor.parameters.state.setProperty(VfPresets::vfPresetRef, "U:Deep Bass.vflux", nullptr);
        processor.parameters.state.setProperty(VfPresets::vfPresetName, "Deep Bass", nullptr);
    }

    // A default state has no preset properties at all; empty properties are not the same thing.
    void expectDefaults()
    {
        for (auto* p : processor.getParameters())
            EXPECT_EQ(p->getValue(), p->getDefaultValue()) << p->getName(64);
        EXPECT_EQ(processor.extraState, ExtraState());
        EXPECT_FALSE(processor.presets.arpLock);
        EXPECT_FALSE(processor.parameters.state.hasProperty(VfPresets::vfPresetRef));
        EXPECT_FALSE(processor.parameters.state.hasProperty(VfPresets::vfPresetName));
    }

    /** The first continuous parameter whose default lies inside 0..1, for value reading tests. */
    juce::RangedAudioParameter& someFloatParameter()
    {
        // A default strictly inside 0..1 differs from both clamped ends, so the cases can tell
        // clamping apart from falling back to the default. Throws if no parameter qualifies.
        for (auto* p : processor.getParameters())
            if (!p->isDiscrete() && p->getDefaultValue() > 0.0f && p->getDefaultValue() < 1.0f)
                return *dynamic_cast<juce::RangedAudioParameter*>(p);
        throw std::runtime_error("no float parameter");
    }
};

TEST_F(StateTest, BlobIsTheWrappedDocument)
{
    const auto blob = save(processor);
    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    // Nine bytes of framing: four of magic, four of length and the closing zero.
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(juce::String::fromUTF8((const char*) bytes, 4), "VC2!");
    // The length counts the text alone: a 100-byte text gives a 109-byte block.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), (uint32_t) blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    const auto text = vf::test::stateText(blob);
    // A fresh instance writes arpLock="0" and no preset attributes, and the PARAMS element comes
    // first.
    EXPECT_TRUE(text.startsWith(header + "<VIREN_FLUX version=\"1\" arpLock=\"0\"><PARAMS><P id=\"")) << text;
    EXPECT_TRUE(text.endsWith("</EXTRA></VIREN_FLUX>"));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    // EXTRA is written as writeExtraState's single-line form without a header, so the default
    // record appears verbatim.
    EXPECT_TRUE(text.contains(
        writeExtraState(ExtraState()).toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader())));

    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    // Exactly two children: PARAMS, then EXTRA.
    ASSERT_EQ(root->getNumChildElements(), 2);
    const auto* params = root->getChildElement(0);
    const auto& hostOrder = processor.getParameters();
    // One P element per parameter, in the order getParameters returns; id is the first attribute
    // and v reads back as the exact normalised float.
    ASSERT_EQ(params->getNumChildElements(), hostOrder.size());
    for (int i = 0; i < hostOrder.size(); ++i)
    {
        const auto* p = params->getChildElement(i);
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(hostOrder[i]);
        EXPECT_EQ(p->getAttributeName(0), "id");
        EXPECT_EQ(p->getStringAttribute("id"), parameter->getParameterID());
        EXPECT_EQ((float) p->getDoubleAttribute("v"), parameter->getValue());
    }
}

TEST_F(StateTest, WritesThePresetReferenceOnlyWhenTheStateHasOne)
{
    struct Case
    {
        const char* ref;  // nullptr: the property is absent
        const char* name; // nullptr: the property is absent
        const char* attributes;
    };
    // A reference with no name writes an empty vfPresetName, a name with no reference writes
    // neither attribute, and ampersands are written as &amp;.
    const Case cases[] = {
        {nullptr, nullptr, "version=\"1\" arpLock=\"1\">"},
        {nullptr, "Orphan", "version=\"1\" arpLock=\"1\">"},
        {"F:3", nullptr, "version=\"1\" arpLock=\"1\" vfPresetRef=\"F:3\" vfPresetName=\"\">"},
        {"U:a&b.vflux", "A&B", "version=\"1\" arpLock=\"1\" vfPresetRef=\"U:a&amp;b.vflux\" vfPresetName=\"A&amp;B\">"},
    };
    // Set once, so each case's expected attributes read arpLock="1".
    processor.presets.arpLock = true;
    for (const auto& c : cases)
    {
        auto& state = processor.parameters.state;
        // Both properties are cleared first so one case's values do not carry into the next.
        state.removeProperty(VfPresets::vfPresetRef, nullptr);
        state.removeProperty(VfPresets::vfPresetName, nullptr);
        if (c.ref != nullptr)
            state.setProperty(VfPresets::vfPresetRef, c.ref, nullptr);
        if (c.name != nullptr)
            state.setProperty(VfPresets::vfPresetName, c.name, nullptr);

        EXPECT_TRUE(vf::test::stateText(save(processor)).startsWith(header + "<VIREN_FLUX " + c.attributes))
            << (c.ref ? c.ref : "(no ref)");
    }
}

TEST_F(StateTest, RestoresEverythingIntoAFreshInstance)
{
    makeUnusual();
    const auto blob = save(processor);

    VirenFluxProcessor fresh;
    int notices = 0;
    fresh.presets.onChange = [&notices] { ++notices; };
    // The address of the first lfoCurve element is taken before the restore and compared after it,
    // so the test catches a restore that moves that storage.
    const auto* recordBefore = &fresh.extraState.lfoCurve[0];
    fresh.setStateInformation(blob.getData(), (int) blob.getSize());

    vf::test::expectSameValues(fresh.getParameters(), processor.getParameters());

    EXPECT_EQ(fresh.extraState, processor.extraState);
    EXPECT_EQ(&fresh.extraState.lfoCurve[0], recordBefore);
    EXPECT_TRUE(fresh.presets.arpLock);
    EXPECT_EQ(fresh.parameters.state[VfPresets::vfPresetRef].toString(), "U:Deep Bass.vflux");
    EXPECT_EQ(fresh.parameters.state[VfPresets::vfPresetName].toString(), "Deep Bass");
    // One restore gives exactly one notice.
    EXPECT_EQ(notices, 1);

    // Writing what was read gives back the very bytes that were read.
    EXPECT_EQ(save(fresh), blob);
}

TEST_F(StateTest, FreshDefaultStateSurvivesARoundTripByteForByte)
{
    const auto blob = save(processor);
    restore(blob);
    EXPECT_EQ(save(processor), blob);
    expectDefaults();
}

TEST_F(StateTest, ARootWithoutChildrenResetsEverything)
{
    // An empty root and a lower-case root with version 7 and an empty lower-case params element
    // are both accepted (one notice each). Every field they lack returns to its default.
    for (const char* text : {"<VIREN_FLUX/>", "<viren_flux version=\"7\"><params/></viren_flux>"})
    {
        makeUnusual();
        changeNotices = 0;
        restore(vf::test::stateBlob(text));
        expectDefaults();
        EXPECT_EQ(changeNotices, 1) << text;
    }
}

TEST_F(StateTest, ParameterValuesFollowTheReaderRules)
{
    auto& p = someFloatParameter();
    const auto id = p.getParameterID();
    const float fallback = p.getDefaultValue();
    struct Case
    {
        juce::String children;
        float expected;
    };
    // Lower-case p is read. Values beyond 0..1 clamp to the nearer end, while infinite, NaN or
    // missing v falls back to the default. Text such as "soft" reads as 0. Of duplicate entries
    // the later wins, but a NaN entry leaves the earlier value in place. Other element names, an
    // ID differing in case, a missing ID and an unknown ID set nothing, so the parameter takes its
    // default.
    const Case cases[] = {
        {"<P id=\"" + id + "\" v=\"0.25\"/>", 0.25f},
        {"<p id=\"" + id + "\" v=\"0.75\"/>", 0.75f},
        {"<P id=\"" + id + "\" v=\"1\"/>", 1.0f},
        // Beyond 0..1 (an older build saved switches so): the nearer end, never the default.
        {"<P id=\"" + id + "\" v=\"1.5\"/>", 1.0f},
        {"<P id=\"" + id + "\" v=\"1e30\"/>", 1.0f},
        {"<P id=\"" + id + "\" v=\"-0.1\"/>", 0.0f},
        {"<P id=\"" + id + "\" v=\"-1\"/>", 0.0f},
        {"<P id=\"" + id + "\" v=\"-1e-30\"/>", 0.0f},
        {"<P id=\"" + id + "\" v=\"inf\"/>", fallback},
        {"<P id=\"" + id + "\" v=\"1e999\"/>", fallback},
        {"<P id=\"" + id + "\" v=\"nan\"/>", fallback},
        {"<P id=\"" + id + "\"/>", fallback},
        {"<P id=\"" + id + "\" v=\"soft\"/>", 0.0f},
        {"<P id=\"" + id + "\" v=\"0.25\"/><P id=\"" + id + "\" v=\"0.5\"/>", 0.5f},
        {"<P id=\"" + id + "\" v=\"0.25\"/><P id=\"" + id + "\" v=\"2\"/>", 1.0f},
        {"<P id=\"" + id + "\" v=\"0.25\"/><P id=\"" + id + "\" v=\"nan\"/>", 0.25f},
        {"<Q id=\"" + id + "\" v=\"0.25\"/>", fallback},
        {"<P id=\"" + id.toUpperCase() + "\" v=\"0.25\"/>", fallback},
        {"<P v=\"0.25\"/><P id=\"no_such_parameter\" v=\"0.25\"/>", fallback},
    };
    for (const auto& c : cases)
    {
        // Set to 0.9 first, so a case that failed to touch the value would show 0.9 instead of the
        // expected value.
        p.setValueNotifyingHost(0.9f);
        restore(vf::test::stateBlob("<VIREN_FLUX><PARAMS>" + c.children + "</PARAMS></VIREN_FLUX>"));
        EXPECT_EQ(p.getValue(), c.expected) << c.children;
    }

    // Only the first PARAMS element counts.
    restore(
        vf::test::stateBlob("<VIREN_FLUX><PARAMS/><PARAMS><P id=\"" + id + "\" v=\"0.25\"/></PARAMS></VIREN_FLUX>"));
    // The first PARAMS is empty, so the parameter takes its default and the second PARAMS is never
    // consulted.
    EXPECT_EQ(p.getValue(), fallback);
}

TEST_F(StateTest, ArpLockReadsLikeTheFramework)
{
    // True for "1", "yes", " true" and "Y", so a leading space and letter case are tolerated.
    // False for "0", "no", empty or absent values. The attribute name itself must match in case.
    const std::pair<const char*, bool> cases[] = {
        {"arpLock=\"1\"", true},  {"arpLock=\"yes\"", true}, {"arpLock=\" true\"", true}, {"arpLock=\"Y\"", true},
        {"arpLock=\"0\"", false}, {"arpLock=\"no\"", false}, {"arpLock=\"\"", false},     {"", false},
        {"arplock=\"1\"", false},
    };
    for (const auto& [attribute, locked] : cases)
    {
        // Starts from the opposite value, so a restore that ignored the attribute would fail.
        processor.presets.arpLock = !locked;
        restore(vf::test::stateBlob(juce::String("<VIREN_FLUX ") + attribute + "/>"));
        EXPECT_EQ(processor.presets.arpLock, locked) << attribute;
    }
}

TEST_F(StateTest, PresetReferenceFollowsTheBlob)
{
    struct Case
    {
        const char* attributes;
        const char* ref; // nullptr: removed
        const char* name;
    };
    // A reference sets both properties, with an empty name when none is given, and "none" is kept
    // as literal text. Without a reference both properties are removed, even when a name is
    // present.
    const Case cases[] = {
        {"vfPresetRef=\"F:12\" vfPresetName=\"Lead\"", "F:12", "Lead"},
        {"vfPresetRef=\"none\"", "none", ""},
        {"vfPresetName=\"Lead\"", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        makeUnusual();
        restore(vf::test::stateBlob(juce::String("<VIREN_FLUX ") + c.attributes + "/>"));
        const auto& state = processor.parameters.state;
        EXPECT_EQ(state.hasProperty(VfPresets::vfPresetRef), c.ref != nullptr) << c.attributes;
        // The name's presence follows the reference, not the name attribute.
        EXPECT_EQ(state.hasProperty(VfPresets::vfPresetName), c.ref != nullptr) << c.attributes;
        if (c.ref != nullptr)
        {
            EXPECT_EQ(state[VfPresets::vfPresetRef].toString(), c.ref);
            EXPECT_EQ(state[VfPresets::vfPresetName].toString(), c.name);
        }
    }
}

TEST_F(StateTest, RefusesBlocksItCannotRead)
{
    const auto good = vf::test::stateBlob("<VIREN_FLUX/>");
    // Copies the good block and overwrites bytes starting at offset.
    auto patched = [&good](size_t offset, std::initializer_list<uint8_t> bytes)
    {
        juce::MemoryBlock copy(good);
        for (auto b : bytes)
            copy[offset++] = (char) b;
        return copy;
    };
    // Text as raw bytes, whatever they are; the block ends with the text (no zero byte).
    auto rawBlob = [](const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.write("VC2!", 4);
        out.writeInt((int) text.size());
        out.write(text.data(), text.size());
        return out.getMemoryBlock();
    };
    // arpLock plus maxXmlAttributes more, one attribute over the limit.
    juce::String manyAttributes = "<VIREN_FLUX arpLock=\"1\"";
    for (int i = 0; i < maxXmlAttributes; ++i)
        manyAttributes << " a" << i << "=\"\"";
    manyAttributes << "/>";
    // Each case must be refused. For example, length bytes 13,0,0,0x80 read little-endian set the
    // top bit, and 15 bytes leave only seven bytes of text after the eight-byte header.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock()},
        {"eight bytes", juce::MemoryBlock(good.getData(), 8)},
        {"wrong magic", patched(0, {'V', 'C', '3', '!'})},
        {"length zero", patched(4, {0, 0, 0, 0})},
        {"length with its top bit set", patched(4, {13, 0, 0, 0x80})},
        {"text cut short", juce::MemoryBlock(good.getData(), 15)},
        {"not XML", vf::test::stateBlob("VIREN_FLUX")},
        {"foreign root", vf::test::stateBlob("<PARAMS><P id=\"x\" v=\"0\"/></PARAMS>")},
        {"another plug-in's root", vf::test::stateBlob("<VIREN_FLUX2/>")},
        {"bare XML declaration", vf::test::stateBlob(header)},
        {"nested far deeper than any document of ours",
         vf::test::stateBlob("<VIREN_FLUX>" + juce::String::repeatedString("<a>", 100000) + "</VIREN_FLUX>")},
        {"more elements than any state of ours holds",
         vf::test::stateBlob("<VIREN_FLUX arpLock=\"1\">" + juce::String::repeatedString("<a/>", maxXmlElements) +
                             "</VIREN_FLUX>")},
        {"an element with more attributes than any of ours", vf::test::stateBlob(manyAttributes)},
        {"a stray continuation byte", rawBlob("<VIREN_FLUX arpLock=\"1\" vfPresetRef=\"\x80\"/>")},
        {"a sequence cut short by a quote", rawBlob("<VIREN_FLUX arpLock=\"1\" vfPresetRef=\"\xE2\x82\"/>")},
        {"no lead byte of UTF-8", rawBlob("<VIREN_FLUX arpLock=\"1\" vfPresetRef=\"\xF8\x88\x80\x80\x80\"/>")},
        {"a lead byte at the end of the block", rawBlob("<VIREN_FLUX arpLock=\"1\"/>\xF0")},
        // The framework's parser would never return from this one.
        {"an instruction and text inside the root",
         vf::test::stateBlob(header + "<VIREN_FLUX arpLock=\"1\"><?p?>x</VIREN_FLUX>")},
        {"an instruction before the root", vf::test::stateBlob(header + "<?p?><VIREN_FLUX arpLock=\"1\"/>")},
    };

    // The baseline is a state far from default, so a partly applied block would change the saved
    // bytes.
    makeUnusual();
    const auto before = save(processor);
    changeNotices = 0;
    for (const auto& [what, blob] : cases)
    {
        restore(blob);
        EXPECT_EQ(save(processor), before) << what;
    }
    // A null pointer with size zero is refused the same way.
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(save(processor), before);
    EXPECT_EQ(changeNotices, 0);

    // Nesting as deep as a foreign but harmless document may go is still read.
    restore(vf::test::stateBlob("<VIREN_FLUX><EXTRA>" + juce::String::repeatedString("<a>", 60) +
                                juce::String::repeatedString("</a>", 60) + "</EXTRA></VIREN_FLUX>"));
    EXPECT_EQ(changeNotices, 1);
    expectDefaults();

    // Whole multi-byte sequences are text like any other.
    restore(rawBlob("<VIREN_FLUX vfPresetRef=\"U:Caf\xC3\xA9 \xE2\x86\x92.vflux\"/>"));
    EXPECT_EQ(changeNotices, 2);
    EXPECT_EQ(processor.parameters.state[VfPresets::vfPresetRef].toString(),
              juce::String(juce::CharPointer_UTF8("U:Caf\xC3\xA9 \xE2\x86\x92.vflux")));

    // A length field beyond the data takes every byte after the first eight as the text.
    restore(vf::test::stateBlob("<VIREN_FLUX arpLock=\"1\"/>", 1 << 20));
    // The lock is still read from the root, and with no EXTRA the extra state is the default.
    EXPECT_TRUE(processor.presets.arpLock);
    EXPECT_EQ(processor.extraState, ExtraState());
    EXPECT_EQ(changeNotices, 3);
}

TEST_F(StateTest, MutatedBlocksNeverBreakTheInstance)
{
    makeUnusual(11);
    const auto original = save(processor);
    // A fixed seed makes any failing round reproducible.
    std::mt19937 rng(20240611u);
    changeNotices = 0;

    juce::AudioBuffer<float> audio(2, 128);
    juce::MidiBuffer midi;
    for (int round = 0; round < 400; ++round)
    {
        const auto blob = vf::test::mutatedBlob(original, rng, round);
        // After every mutated restore, accepted or refused, every value must be finite and within
        // 0..1 and the extra state sane.
        restore(blob);
        for (auto* p : processor.getParameters())
        {
            const float v = p->getValue();
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "round " << round << " " << p->getName(64);
        }
        ASSERT_TRUE(vf::test::extraStateIsSane(processor.extraState)) << "round " << round;

        // Every twentieth round renders a 128-sample stereo block with a note-on and requires
        // finite output.
        if (round % 20 == 0)
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
            processor.processBlock(audio, midi);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    ASSERT_TRUE(std::isfinite(audio.getSample(c, i))) << "round " << round;
        }
    }
    // The damage reaches both the refusal and the reader.
    EXPECT_GT(changeNotices, 40);
    // The bounds (more than 40 and fewer than 360 notices out of 400 rounds) require that some
    // mutations are accepted and some refused.
    EXPECT_LT(changeNotices, 360);
}
} // namespace
