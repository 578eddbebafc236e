#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test programs that open no window: a host always has a message thread, and so does each of
// these programs, so the timers and asynchronous updates that a processor starts when it is built
// find one (without it JUCE asserts). Messages are only delivered where a test runs the loop.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI messageThread;
    return RUN_ALL_TESTS();
}
