#pragma once

#include "arp/PhraseExport.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace vf::test
{
/** A MIDI file as mido reads it (tests/arp/read_midi.py: a reader independent of the writer
    under test), one line an event; a single line saying what failed when it could not be read.
    Header-only: it finds the script through the test program's data folder. */
inline juce::StringArray readWithMido(const juce::File& file)
{
    const auto script = juce::File(VF_TEST_DATA_DIR).getSiblingFile("arp").getChildFile("read_midi.py");
    // Debian's interpreter, which has python3-mido, before any other on the path.
    const juce::String python = juce::File("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{python, script.getFullPathName(), file.getFullPathName()}))
        return {"could not start " + python};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(10000);
    if (process.getExitCode() != 0)
        return {"reader failed: " + output};
    return juce::StringArray::fromLines(output.trim());
}

/** What mido must read for a rendered phrase: format 1, 480 ticks, one track starting with the
    tempo, then the events with velocity bytes. */
inline juce::StringArray expectedMidoLines(const std::vector<vf::synth::PhraseEvent>& events,
                                           int microsecondsPerQuarter)
{
    juce::StringArray lines{"type 1 ticks 480 tracks 1", "tempo 0 " + juce::String(microsecondsPerQuarter)};
    int64_t last = 0;
    for (const auto& e : events)
    {
        const int velocity = e.noteOn ? (int) std::nearbyint(e.velocity * 127.0) : 0;
        lines.add(juce::String(e.noteOn ? "on " : "off ") + juce::String(e.tick) + " " + juce::String(e.note) + " " +
                  juce::String(velocity) + " " + juce::String(e.channel));
        last = e.tick;
    }
    lines.add("end " + juce::String(last));
    return lines;
}
} // namespace vf::test
