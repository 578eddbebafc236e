#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Holds JUCE's message thread still while held, so that a call made on another thread acts as
    the message thread would: nothing that runs there (the parameter tree's timer, which writes
    parameter values into the tree and calls the tree's listeners; the editor's timers) runs at
    the same time.

    On Linux the VST3 wrapper runs a message thread of its own until a host run loop is attached,
    and the host builds, restores, prepares and deletes an instance from its own thread. On the
    message thread itself, without a message manager, or once its loop has been told to stop
    (nothing would take the lock), holding does nothing. */
class MessageThreadHold
{
public:
    enum class Start
    {
        held,
        released
    };

    explicit MessageThreadHold(Start start = Start::held)
    {
        if (start == Start::held)
            hold();
    }

    void hold()
    {
        if (lock.has_value())
            return;
        const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && !mm->isThisTheMessageThread() && !mm->hasStopMessageBeenSent())
            lock.emplace();
    }

    void release() noexcept { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE(MessageThreadHold)
};
