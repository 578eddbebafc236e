/*
 * Builds the drag button's MIDI phrase file from the step table, arpeggiator settings, captured
 * notes and tempo.
 */
#include "core/VirenFluxProcessor.h"

#include "arp/PhraseExport.h"

juce::File VirenFluxProcessor::exportPhraseMidiFile()
{
    // The tempo is the last audio block's; an unplayed instance passes 120.
    return vf::synth::exportPhraseMidiFile(extraState.step, readArpSettings(), getCapturedNotes(),
                                           lastHostTempo.load(std::memory_order_relaxed));
}
