/*
 * Saves the parameter tree as XML in the host blob.
 */
#include "core/VirenFluxProcessor.h"

// Saving and restoring the host state blob.

void VirenFluxProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

void VirenFluxProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Restores the blob only when its root tag matches the tree's type. Any other blob is ignored.
    if (const auto xml = getXmlFromBinary(data, sizeInBytes))
        if (xml->getTagName() == parameters.state.getType().toString())
            parameters.replaceState(juce::ValueTree::fromXml(*xml));
}
