// The detector must see the locks the session relies on it to see, or a clean session proves nothing.
#include "LockDetector.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

TEST(LockDetector, SeesCriticalSectionsMutexesAndHoldTimes)
{
    juce::CriticalSection section;
    std::mutex mutex;
    {
        vf::test::ScopedLockCounter counter;
        {
            const juce::ScopedLock a(section);
            const std::lock_guard<std::mutex> b(mutex);
        }
        const juce::ScopedTryLock notBlocking(section);
        EXPECT_EQ(counter.count(), 2);
    }

    vf::test::LockHoldTimer timer(&section);
    std::thread(
        [&section]
        {
            const juce::ScopedLock held(section);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        })
        .join();
    EXPECT_EQ(timer.holds(), 1);
    EXPECT_GE(timer.longestHoldMilliseconds(), 4.0);
}
