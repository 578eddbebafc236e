/*
 * Runs two processors side by side on the same parameters, rows and MIDI, with only one of them
 * forced onto the full path, and demands output that is identical sample for sample in every
 * block. SkipRig owns both instances and the temporary home and JUCE initialiser they need. set
 * and rows apply each change to both instances, and render feeds both the same note events and
 * compares their joined channels. The one test goes from no rows, to rows switched on mid-note, to
 * a long release into silence, to sound coming back, so any work the skipping instance leaves out
 * must not change what it outputs.
 */
#include "EngineProbe.h"

#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using vf::synth::EngineProbe;

/** Two instances fed the same: one skips the work nobody hears (sources no row reads, the
    modulation pass without rows, silent spatial tails), the other is forced to do all of it. */
class SkipRig
{
public:
    SkipRig()
    {
        // Only full is forced. Both are then prepared at 48 kHz with 100-sample blocks, the same
        // size as render's buffers.
        EngineProbe::forceFullPath(full->engine);
        for (auto* p : {skipping.get(), full.get()})
            p->prepareToPlay(48000.0, 100);
        set("viren_on", 1.0f);
        set("rnd1_mode", 1.0f); // SMOOTH
        set("rnd1_sync", 0.0f);
        set("rnd1_period", 0.05f);
        set("rnd2_sync", 0.0f);
        set("rnd2_period", 0.11f);
        set("mod01_amt", 40.0f);
        set("mod02_amt", -60.0f);
    }

    // Converts the plain value to the parameter's 0..1 range. If an id is missing, the test fails
    // and this call returns before the second instance is touched.
    void set(const char* id, float plain)
    {
        for (auto* p : {skipping.get(), full.get()})
        {
            auto* parameter = p->parameters.getParameter(id);
            ASSERT_NE(parameter, nullptr) << id;
            parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
        }
    }

    // Rows 0 and 1 are rewritten in both instances and each one recompiles at once, so the change
    // lands between render calls.
    void rows(bool on)
    {
        for (auto* p : {skipping.get(), full.get()})
        {
            p->extraState.mod[0] = {"RND1", "osca_pos", false, 0.0f, on};
            p->extraState.mod[1] = {"RND2", "flt1_cutoff", true, 0.3f, on};
            p->compileModulation();
        }
    }

    /** Renders blocks of 100 samples with the notes on or off at the first; false at the first
        sample that differs. */
    bool render(int blocks, bool notesOn)
    {
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> out[2];
            for (int k = 0; k < 2; ++k)
            {
                auto* p = k == 0 ? skipping.get() : full.get();
                juce::MidiBuffer midi;
                // Notes go only into the first block, at sample 13, as note-ons or note-offs for
                // the same three keys.
                if (b == 0)
                    for (int note : {48, 55, 64})
                        midi.addEvent(notesOn ? juce::MidiMessage::noteOn(1, note, 0.8f)
                                              : juce::MidiMessage::noteOff(1, note),
                                      13);
                juce::AudioBuffer<float> buffer(2, 100);
                p->processBlock(buffer, midi);
                for (int c = 0; c < 2; ++c)
                    out[k].insert(out[k].end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + 100);
            }
            // The comparison is exact, and the first block that differs ends the run.
            if (out[0] != out[1])
                return false;
            // findMaximum compares signed values, so sounded only becomes true once a sample above
            // zero appears.
            sounded = sounded || juce::FloatVectorOperations::findMaximum(out[0].data(), 200) > 0.0f;
        }
        return true;
    }

    // Members are built in declaration order, so the home and the initialiser exist before both
    // processors and are destroyed after them.
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VirenFluxProcessor> skipping = std::make_unique<VirenFluxProcessor>();
    std::unique_ptr<VirenFluxProcessor> full = std::make_unique<VirenFluxProcessor>();
    bool sounded = false;
};

TEST(WorkNobodyHears, RowsSwitchedOnMidNoteAndSoundAfterSilenceMatchTheFullPath)
{
    SkipRig rig;
    juce::ScopedNoDenormals noDenormals;
    ASSERT_TRUE(rig.render(60, true)) << "no rows: the random sources run unread";
    rig.rows(true);
    ASSERT_TRUE(rig.render(60, false)) << "rows switched on mid-note, then released";
    rig.rows(false);
    // 1500 blocks of 100 samples is 3.125 s at 48 kHz with the rows off, which is long enough here
    // for the skipping instance's spatial unit 0 to report silent.
    ASSERT_TRUE(rig.render(1500, false)) << "the tails die away";
    EXPECT_TRUE(EngineProbe::spatial(rig.skipping->engine, 0).silent());
    rig.rows(true);
    ASSERT_TRUE(rig.render(60, true)) << "sound returns into skipped spatial tails";
    EXPECT_TRUE(rig.sounded);
}
} // namespace
