#pragma once

#include <cstdint>

namespace vf::test
{
/** Counts blocking waits on the calling thread (mutex and read-write locks, condition waits)
    while an instance is alive. Try-locks do not block and are not counted. Works by standing in
    for the thread library's lock calls in this test program, so it sees JUCE's critical sections
    and the standard library's mutexes alike. */
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    int64_t count() const noexcept;

private:
    int64_t startCount;
};

/** Measures how long threads hold one lock object (e.g. a processor's callback lock) from the
    moment they own it until they release it; holds by the thread that calls exclude() are not
    measured (the audio thread, which runs under that lock by contract). */
class LockHoldTimer
{
public:
    explicit LockHoldTimer(const void* lockObject);
    ~LockHoldTimer();

    /** Holds by the calling thread are not measured while this timer lives. */
    static void exclude();

    double longestHoldMilliseconds() const noexcept;
    int64_t holds() const noexcept;
};
} // namespace vf::test
