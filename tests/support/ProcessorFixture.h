#pragma once

#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace vf::test
{
/** A processor in a fresh home folder with JUCE initialised, and its parameters set by plain
    value as the host would set them. */
class ProcessorFixture : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    VirenFluxProcessor processor;

    void setPlain(const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
};
} // namespace vf::test
