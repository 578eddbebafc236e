// Editor costs on the message thread, timed with a plain clock: building the editor, one tick of
// the panel's display timer (idle, and with 32 voices sounding), a full repaint of each page at
// scales 1.0 and 1.5, the panel's layout with its cached background, and a factory preset step
// from the preset bar.
//
//   build/bench/vf_bench_editor [--runs N]
//
// Prints one line per figure: the median and the best of N runs, in milliseconds.

#include "core/VirenFluxProcessor.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(millisecondsOf(work));
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %8.3f ms   best %8.3f ms\n", what, times[times.size() / 2], times.front());
}

void renderChord(VirenFluxProcessor& processor, int notes)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < notes; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + n, (juce::uint8) 100), n);
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        midi.clear();
    }
}
} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String(argv[i]) == "--runs")
            runs = juce::jmax(1, juce::String(argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI juce;
    // The scale file and presets go to a scratch home, not the user's.
    const auto home = juce::File::createTempFile("vf-bench-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        VirenFluxProcessor processor;
        processor.prepareToPlay(48000.0, 512);

        report("editor construction", runs, [&] { VirenFluxEditor editor(processor); });

        VirenFluxEditor editor(processor);
        auto& panel = editor.getPanel();
        auto& timer = static_cast<juce::Timer&>(panel);
        report("display timer tick, idle", runs * 10, [&] { timer.timerCallback(); });
        // 32 held notes: the snapshot the tick reads lists 32 sounding voices.
        renderChord(processor, 32);
        report("display timer tick, 32 voices", runs * 10, [&] { timer.timerCallback(); });

        report("layout and background build", runs, [&] { panel.resized(); });

        // The preset bar's next chevron with the editor open: the load and every reaction of the
        // editor that runs before the click returns (the controls follow their parameters there).
        report("factory preset step (next chevron)", runs, [&] { processor.presets.loadNext(); });

        const char* const pages[] = {"OSC", "FILTER", "ENV", "LFO", "MOD", "FX", "PLAY", "ARP"};
        for (const float scale : {1.0f, 1.5f})
            for (int page = 0; page < 8; ++page)
            {
                panel.selectTab(page);
                const auto name = juce::String("full repaint, ") + pages[page] + " at " + juce::String(scale, 1);
                report(name.toRawUTF8(), runs, [&] {
                    auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, scale);
                    juce::ignoreUnused(image);
                });
            }
    }
    home.deleteRecursively();
    return 0;
}
