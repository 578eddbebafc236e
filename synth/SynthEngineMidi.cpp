/*
 * Turns incoming MIDI and queued note events into note starts, releases and controller values.
 * dispatchMidi decodes each message's status byte. It feeds noteMotion, unless the arpeggiator is
 * active, and calls the engine's noteOn/noteOff. Controller values are kept both globally and per
 * MPE channel. applyPlayModeChange rebuilds the mono note stack from the keys still held when the
 * play mode switches. takeHeldNoteEvents drains a cursor over queued events up to a sample offset.
 */
#include "synth/SynthEngine.h"

#include <algorithm>

// What the block render does with the notes and controllers it receives.

namespace vf::synth
{
void SynthEngine::applyPlayModeChange(const EngineParams& p) noexcept
{
    // Nothing happens unless the mode changed, so held keys are reseeded only once per switch.
    if (p.playMode == lastPlayMode)
        return;

    noteStackCount = 0;
    if (p.playMode != PlayMode::poly)
    {
        // Keys held under the old mode seed the mono stack, oldest at the bottom.
        std::pair<uint64_t, int> held[numVoices];
        int count = 0;
        for (const auto& voice : voices)
            if (voice.held && voice.note >= 0)
                held[count++] = {voice.serial, voice.note};
        // Pairs compare serial first, so the oldest held key lands at the bottom; keys beyond the
        // stack's capacity, the newest, are dropped.
        std::sort(held, held + count);
        for (int i = 0; i < count && noteStackCount < (int) std::size(noteStack); ++i)
            noteStack[noteStackCount++] = held[i].second;
    }
    lastPlayMode = p.playMode;
}

void SynthEngine::takeHeldNoteEvents(int upToOffset) noexcept
{
    // The cursor persists across calls, so each event is applied once; calls must pass
    // non-decreasing offsets.
    for (; nextHeldNoteEvent != heldNoteEventsEnd && nextHeldNoteEvent->sampleOffset <= upToOffset; ++nextHeldNoteEvent)
    {
        const NoteEvent& e = *nextHeldNoteEvent;
        if (e.allNotesOff)
            noteMotion.clearHeld();
        else if (e.noteOn)
            noteMotion.noteOn(e.note, e.velocity);
        else
            noteMotion.noteOff(e.note);
    }
}

void SynthEngine::dispatchMidi(const juce::MidiMessageMetadata& message, const EngineParams& p) noexcept
{
    if (message.numBytes < 1)
        return;
    const int status = message.data[0];
    // System messages (0xF0 and up) count as channel 1; others map the low nibble to 1..16, e.g.
    // 0x93 gives channel 4.
    const int channel = status >= 0xF0 ? 1 : (status & 0x0F) + 1;
    const int d1 = message.numBytes > 1 ? message.data[1] : 0;
    const int d2 = message.numBytes > 2 ? message.data[2] : 0;

    switch (status & 0xF0)
    {
    case 0x90:
        // A note-on with velocity 0 is handled as a note-off with release velocity 0.
        if (d2 > 0)
        {
            if (!blockInput.arpActive)
                noteMotion.noteOn(d1, (float) d2 / 127.0f);
            noteOn(channel, d1, (float) d2 / 127.0f, p);
            break;
        }
        if (!blockInput.arpActive)
            noteMotion.noteOff(d1);
        noteOff(channel, d1, 0.0f, p);
        break;
    case 0x80:
        if (!blockInput.arpActive)
            noteMotion.noteOff(d1);
        noteOff(channel, d1, (float) d2 / 127.0f, p);
        break;
    case 0xB0:
        // Controllers 120 and 123 both clear held keys and release every voice.
        if (d1 == 120 || d1 == 123)
        {
            if (!blockInput.arpActive)
                noteMotion.clearHeld();
            allNotesOff();
        }
        else if (d1 == 1)
            modWheel = (float) d2 / 127.0f;
        else if (d1 == 74)
            slide = channelSlide[channel] = (float) d2 / 127.0f;
        break;
    case 0xE0:
        // The 14-bit value is centred on 8192: bytes 0x00,0x40 give 0; 16383 gives 8191/8191 = 1;
        // 0 gives -8192/8191, clamped to -1.
        pitchBend = channelBend[channel] = juce::jlimit(-1.0f, 1.0f, (float) (d2 * 128 + d1 - 8192) / 8191.0f);
        break;
    case 0xD0:
        channelPressure = channelPressures[channel] = (float) d1 / 127.0f;
        break;
    case 0xA0:
        // Poly pressure reaches only held voices on that note; released voices keep their last
        // pressure.
        for (auto& voice : voices)
            if (voice.held && voice.note == d1)
                voice.pressure = (float) d2 / 127.0f;
        break;
    default:
        break;
    }
}

void SynthEngine::allNotesOff() noexcept
{
    noteStackCount = 0;
    for (auto& voice : voices)
    {
        voice.held = false;
        // Voices are released rather than stopped, so they sound on through their release stage.
        voice.ampEnv.beginRelease();
        for (auto& env : voice.modEnv)
            env.beginRelease();
    }
}
} // namespace vf::synth
