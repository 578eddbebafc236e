// The host contract at its edges, tried through the built .vst3: a host that bypasses the
// instrument while keys are released, events at the end of a block or in calls of zero samples,
// and blocks with more notes than the arpeggiator's list holds. No key may sound on for ever.
#include "ConformanceHost.h"
#include "RawVst3.h"

#include <cmath>

namespace
{
using namespace vf::conformance;
using Kind = RawMessage::Kind;

constexpr int blockSize = 512;
// A note of the default sound plays near -19 dBFS (a chord louder); released, it falls far below
// silentDb within a second.
constexpr float silentDb = -80.0f;
constexpr float soundingDb = -30.0f;

float decibels(float magnitude)
{
    return magnitude > 0.0f ? 20.0f * std::log10(magnitude) : -std::numeric_limits<float>::infinity();
}

juce::MidiMessage toMidi(const RawMessage& m)
{
    switch (m.kind)
    {
    case Kind::noteOn:
        return juce::MidiMessage::noteOn(m.channel, m.number, (juce::uint8) m.value);
    case Kind::noteOff:
        return juce::MidiMessage::noteOff(m.channel, m.number, (juce::uint8) m.value);
    case Kind::controller:
        break;
    }
    return juce::MidiMessage::controllerEvent(m.channel, m.number, m.value);
}

class HostEdgeMidi : public ConformanceTest
{
protected:
    /** A fresh instance for each case. */
    void start()
    {
        host = load(48000.0, blockSize);
        ASSERT_NE(host, nullptr);
        // Without the default sound's echoes a released note falls silent within its 0.2 s release.
        setParameter("FX VIREN DELAY ON", 0.0f);
        setParameter("FX REVERB ON", 0.0f);
    }

    juce::AudioPluginInstance& plugin() { return host->instance(); }

    /** One block as a JUCE host plays it, by processBlock or by the bypassed call; its peak in dB. */
    float play(const std::vector<RawMessage>& messages, int numSamples = blockSize, bool bypassedCall = false)
    {
        midi.clear();
        for (const auto& m : messages)
            midi.addEvent(toMidi(m), m.offset);
        return playMidi(numSamples, bypassedCall);
    }

    float playMidi(int numSamples, bool bypassedCall)
    {
        buffer.setSize(2, numSamples, false, false, true);
        buffer.clear();
        if (bypassedCall)
            plugin().processBlockBypassed(buffer, midi);
        else
            plugin().processBlock(buffer, midi);
        return decibels(numSamples > 0
                            ? std::max(buffer.getMagnitude(0, 0, numSamples), buffer.getMagnitude(1, 0, numSamples))
                            : 0.0f);
    }

    /** Blocks without MIDI for this long; the peak in dB over the last `measured` seconds. */
    float rest(double seconds, double measured, bool bypassedCall = false)
    {
        const int blocks = (int) std::ceil(seconds * 48000.0 / blockSize);
        const int from = blocks - (int) std::ceil(measured * 48000.0 / blockSize);
        float peak = -std::numeric_limits<float>::infinity();
        for (int b = 0; b < blocks; ++b)
        {
            const float level = play({}, blockSize, bypassedCall);
            if (b >= from)
                peak = std::max(peak, level);
        }
        return peak;
    }

    void setParameter(const juce::String& name, float normalised)
    {
        auto* p = host->findParameter(name);
        ASSERT_NE(p, nullptr) << name;
        p->setValueNotifyingHost(normalised);
    }

    std::unique_ptr<vf::harness::HostedPlugin> host;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

RawMessage noteOn(int note, int offset = 0)
{
    return {Kind::noteOn, offset, note, 1, 100};
}
RawMessage noteOff(int note, int offset = 0)
{
    return {Kind::noteOff, offset, note, 1, 0};
}
RawMessage controller(int number, int offset = 0)
{
    return {Kind::controller, offset, number, 1, 0};
}

const std::vector<RawMessage> chordOn = {noteOn(60), noteOn(64), noteOn(67)};

TEST_F(HostEdgeMidi, KeysReleasedWhileBypassedStaySilentAfterwards)
{
    enum class Bypass
    {
        parameter,
        call
    };
    struct Case
    {
        const char* what;
        Bypass by;
        std::vector<RawMessage> whileBypassed;
        bool chordSoundsAfter;
        bool arpeggiated = false;
    };
    const Case cases[] = {
        {"note-offs, bypass parameter", Bypass::parameter, {noteOff(60), noteOff(64), noteOff(67, 300)}, false},
        {"note-offs, bypassed call", Bypass::call, {noteOff(60), noteOff(64), noteOff(67, 300)}, false},
        {"note-ons of velocity 0, bypassed call",
         Bypass::call,
         {{Kind::noteOn, 10, 60, 1, 0}, {Kind::noteOn, 10, 64, 1, 0}, {Kind::noteOn, 10, 67, 1, 0}},
         false},
        {"all notes off, bypass parameter", Bypass::parameter, {controller(123)}, false},
        {"all notes off, bypassed call", Bypass::call, {controller(123)}, false},
        {"all sound off, bypass parameter", Bypass::parameter, {controller(120)}, false},
        {"all sound off, bypassed call", Bypass::call, {controller(120)}, false},
        {"keys held through, bypass parameter", Bypass::parameter, {}, true},
        {"keys held through, bypassed call", Bypass::call, {}, true},
        {"arpeggiated, note-offs, bypassed call", Bypass::call, {noteOff(60), noteOff(64), noteOff(67)}, false, true},
        {"arpeggiated, keys held through, bypass parameter", Bypass::parameter, {}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start());
        const bool call = c.by == Bypass::call;
        if (c.arpeggiated)
            setParameter("ARP MODE", 0.5f);
        play(chordOn);
        ASSERT_GT(rest(0.3, 0.3), soundingDb);

        if (!call)
            setParameter("Bypass", 1.0f);
        EXPECT_EQ(rest(0.1, 0.1, call), decibels(0.0f)) << "bypassed, the chord is silent";

        // A key pressed while bypassed is not played, then or later.
        auto messages = c.whileBypassed;
        messages.push_back(noteOn(72, 400));
        EXPECT_EQ(play(messages, blockSize, call), decibels(0.0f));
        EXPECT_EQ(rest(0.5, 0.5, call), decibels(0.0f));

        if (!call)
            setParameter("Bypass", 0.0f);
        const float after = rest(1.0, 1.0);
        if (c.chordSoundsAfter)
            EXPECT_GT(after, soundingDb) << "keys still down sound again";
        else
            EXPECT_LT(after, silentDb) << "keys released while bypassed stay released";
    }
}

TEST_F(HostEdgeMidi, EventsAtTheEndOfABlockOrInACallOfZeroSamplesArePlayed)
{
    enum class Edge
    {
        zeroSamples,
        endOfBlock
    };
    enum class Host
    {
        raw, // a host calling the VST3 processor itself, offsets exact
        juce // a JUCE host (it hands controllers over as parameters at offset 0)
    };
    struct Case
    {
        const char* what;
        RawMessage message;
        bool release; // a release of a sounding note; otherwise a note-on
    };
    const Case cases[] = {
        {"note-on", noteOn(60), false},
        {"note-off", noteOff(60), true},
        {"all notes off", controller(123), true},
        {"all sound off", controller(120), true},
    };
    for (const auto edge : {Edge::zeroSamples, Edge::endOfBlock})
        for (const auto route : {Host::raw, Host::juce})
            for (const auto& c : cases)
            {
                SCOPED_TRACE(std::string(c.what) + (edge == Edge::zeroSamples ? ", zero samples" : ", end of block") +
                             (route == Host::raw ? ", raw VST3" : ", JUCE host"));
                ASSERT_NO_FATAL_FAILURE(start());
                RawVst3Processor raw(plugin());
                ASSERT_TRUE(raw.valid());
                if (c.release)
                {
                    play({noteOn(60)});
                    ASSERT_GT(rest(0.2, 0.1), soundingDb);
                }

                const int numSamples = edge == Edge::zeroSamples ? 0 : blockSize;
                auto message = c.message;
                message.offset = numSamples;
                if (route == Host::raw)
                    raw.process(numSamples, true, {message}, buffer);
                else
                    play({message}, numSamples);

                if (c.release)
                    EXPECT_LT(rest(1.5, 0.5), silentDb) << "the release was lost";
                else
                    EXPECT_GT(rest(0.2, 0.2), soundingDb) << "the note-on was lost";
            }
}

TEST_F(HostEdgeMidi, MoreNotesThanTheArpeggiatorsListInOneBlockAllEnd)
{
    struct Case
    {
        int notes;
        bool reverseOffs;
        bool arpOn;
    };
    std::vector<Case> cases;
    for (const int notes : {1024, 1025, 2000})
        for (const bool reverse : {false, true})
            for (const bool arp : {true, false})
                cases.push_back({notes, reverse, arp});

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.notes) + " notes, offs in " + (c.reverseOffs ? "reverse" : "the same") +
                     " order, arpeggiator " + (c.arpOn ? "on" : "off"));
        ASSERT_NO_FATAL_FAILURE(start());
        if (c.arpOn)
            setParameter("ARP MODE", 0.5f);
        play({});

        // Every note its own key (16 channels of 128), pressed in the first half, released in the
        // second. A raw call: JUCE's own VST3 hosting passes at most 2048 events a block.
        std::vector<RawMessage> messages;
        auto key = [](int i, Kind kind, int offset) { return RawMessage{kind, offset, i % 128, 1 + i / 128, 100}; };
        for (int i = 0; i < c.notes; ++i)
            messages.push_back(key(i, Kind::noteOn, i * 256 / c.notes));
        for (int j = 0; j < c.notes; ++j)
            messages.push_back(key(c.reverseOffs ? c.notes - 1 - j : j, Kind::noteOff, 256 + j * 256 / c.notes));
        RawVst3Processor raw(plugin());
        ASSERT_TRUE(raw.valid());
        raw.process(blockSize, true, messages, buffer);
        EXPECT_LT(rest(2.0, 0.5), silentDb);

        // With the arpeggiator off it still follows the keys: switched on, it finds none down.
        if (!c.arpOn)
        {
            setParameter("ARP MODE", 0.5f);
            EXPECT_LT(rest(1.0, 1.0), silentDb) << "the arpeggiator plays keys that are up";
        }
    }
}
} // namespace
