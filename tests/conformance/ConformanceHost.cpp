/*
 * Test-host helpers for driving a built instrument the way a host would. pluginBytes and
 * firstDifference take apart and compare saved states. HostSession keeps a preallocated buffer, a
 * MIDI buffer and a list of held notes. Each renderBlock or releaseAll call adds seeded notes,
 * processes one block and feeds the output to the session's audit. automate moves seeded
 * parameters between blocks.
 */
#include "ConformanceHost.h"

#include <cmath>
#include <limits>

namespace vf::conformance
{
juce::MemoryBlock pluginBytes(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return {};
    const auto* component = xml->getChildByName("IComponent");
    juce::MemoryBlock bytes;
    // The first 9 bytes are the 4-byte magic, the 4-byte length and the trailing NUL, so anything
    // shorter cannot hold even an empty blob.
    if (component == nullptr || !bytes.fromBase64Encoding(component->getAllSubText()) || bytes.getSize() < 9)
        return {};

    const auto* b = static_cast<const uint8_t*>(bytes.getData());
    if (std::memcmp(b, "VC2!", 4) != 0)
        return {};
    const uint32_t n = (uint32_t) b[4] | ((uint32_t) b[5] << 8) | ((uint32_t) b[6] << 16) | ((uint32_t) b[7] << 24);
    // The sum is widened to 64 bits so that a length near 2^32 cannot wrap around and pass the
    // check.
    if ((uint64_t) n + 9 > bytes.getSize())
        return {};
    // For example, N = 100 returns the first 109 bytes, and anything the wrapper appended is
    // dropped.
    return juce::MemoryBlock(b, (size_t) n + 9);
}

std::string firstDifference(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const size_t common = std::min(a.getSize(), b.getSize());
    // The length fields differ whenever the texts do; show where the texts part.
    size_t at = common > 8 ? 8 : 0;
    while (at < common && a[at] == b[at])
        ++at;
    // When one blob is a prefix of the other, the scan stops at the shorter size and the different
    // sizes are still reported.
    if (at == common && a.getSize() == b.getSize())
        return "identical";

    auto around = [at](const juce::MemoryBlock& m)
    {
        // At most 80 bytes on each side of the difference are shown, and the window is clipped to
        // the blob, so a difference at byte 30 shows bytes 0 to 109.
        const size_t from = at > 80 ? at - 80 : 0, to = std::min(m.getSize(), at + 80);
        std::string text(static_cast<const char*>(m.getData()) + from, to - from);
        for (auto& ch : text)
            ch = (ch >= 32 && ch < 127) ? ch : '.';
        return text;
    };
    return "sizes " + std::to_string(a.getSize()) + " and " + std::to_string(b.getSize()) + ", first difference at " +
           std::to_string(at) + ":\n  " + around(a) + "\n  " + around(b);
}

juce::Array<juce::AudioProcessorParameter*> instrumentParameters(juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> params;
    for (auto* p : plugin.getParameters())
        if (p->isAutomatable() && p != plugin.getBypassParameter())
            params.add(p);
    return params;
}

HostSession::HostSession(juce::AudioPluginInstance& pluginIn, int blockSize, uint32_t seed) :
    plugin(pluginIn),
    params(instrumentParameters(pluginIn)),
    buffer(juce::jmax(2, pluginIn.getTotalNumOutputChannels()), blockSize),
    random(seed)
{
    // MIDI storage and the held list are reserved up front, so the render loop does not grow them.
    // held never exceeds 40 entries.
    midi.ensureSize(4096);
    held.reserve(128);
}

void HostSession::renderBlock(int numSamples)
{
    midi.clear();
    // Each block gets 0 to 2 events. A zero-length block puts them at offset 0.
    const int events = random.below(3);
    for (int e = 0; e < events; ++e)
    {
        const int at = numSamples > 0 ? random.below(numSamples) : 0;
        if (!held.empty() && random.chance(0.45f))
        {
            const int which = random.below((int) held.size());
            midi.addEvent(juce::MidiMessage::noteOff(1, held[(size_t) which]), at);
            held.erase(held.begin() + which);
        }
        else if (held.size() < 40)
        {
            // Keys run from 24 to 108, and velocities from 1 to 127, so a note-on is never a
            // disguised note-off.
            const int note = 24 + random.below(85);
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)(1 + random.below(127))), at);
            held.push_back(note);
        }
    }

    // The buffer is resized without reallocating and without keeping old samples. The size set
    // here is also the length that releaseAll renders.
    buffer.setSize(buffer.getNumChannels(), numSamples, false, false, true);
    buffer.clear();
    plugin.processBlock(buffer, midi);
    audit.add(buffer, 2, numSamples);
}

void HostSession::automate(int count)
{
    // The isEmpty test stops below(0), which would take a modulo by zero.
    for (int i = 0; i < count && !params.isEmpty(); ++i)
        params[random.below(params.size())]->setValue(random.unit());
}

void HostSession::releaseAll()
{
    midi.clear();
    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    held.clear();
    const int n = buffer.getNumSamples();
    buffer.clear();
    plugin.processBlock(buffer, midi);
    audit.add(buffer, 2, n);
}

std::unique_ptr<vf::harness::HostedPlugin> ConformanceTest::load(double rate, int block)
{
    juce::String error;
    auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), rate, block, error);
    // This check is nonfatal, so callers still need to assert on the returned pointer.
    EXPECT_NE(host, nullptr) << error.toStdString();
    return host;
}
} // namespace vf::conformance
