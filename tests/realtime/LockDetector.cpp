/*
 * Defines the thread library's blocking lock functions with C linkage, so calls in the test
 * program resolve here; each one forwards to the next definition found through dlsym. Blocking
 * calls add to a per-thread wait count while a ScopedLockCounter has switched counting on, and the
 * counter reports the difference from its starting snapshot. Acquisitions and releases of the one
 * mutex a LockHoldTimer watches are timed per thread. The longest hold and the number of holds are
 * kept in shared atomics, which the timer resets and reads.
 */
#include "LockDetector.h"

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <pthread.h>

// This file stands in for the thread library's blocking lock calls in the test program and
// forwards to the real ones. Function pointers are looked up without a guarded static, since a
// guard may itself take a mutex.
namespace
{
thread_local bool counting = false;
// Never reset, so each counter subtracts its own starting value.
thread_local int64_t waits = 0;

std::atomic<const void*> watched{nullptr};
std::atomic<int64_t> longestHoldNs{0}, holdCount{0};
thread_local bool excluded = false;
thread_local int holdDepth = 0;
thread_local std::chrono::steady_clock::time_point holdStart;

// The first call stores the looked-up pointer in the slot; later calls reuse it.
template <typename Fn> Fn real(Fn& slot, const char* name)
{
    if (slot == nullptr)
        slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    return slot;
}

void noteWait()
{
    if (counting)
        ++waits;
}

void noteAcquired(const void* m)
{
    if (m != watched.load(std::memory_order_relaxed) || excluded)
        return;
    // Recursive holds by one thread count as one: lock, lock, unlock, unlock times from the first
    // lock to the last unlock.
    if (holdDepth++ == 0)
        holdStart = std::chrono::steady_clock::now();
}

void noteReleased(const void* m)
{
    // A depth of 0 skips releases of locks taken before the watch began.
    if (m != watched.load(std::memory_order_relaxed) || excluded || holdDepth == 0)
        return;
    if (--holdDepth > 0)
        return;
    const int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - holdStart).count();
    int64_t longest = longestHoldNs.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads longest, so the loop ends once the stored value is
    // at least ns.
    while (ns > longest && !longestHoldNs.compare_exchange_weak(longest, ns))
    {
    }
    holdCount.fetch_add(1, std::memory_order_relaxed);
}

int (*realMutexLock)(pthread_mutex_t*) = nullptr;
int (*realMutexTrylock)(pthread_mutex_t*) = nullptr;
int (*realMutexUnlock)(pthread_mutex_t*) = nullptr;
int (*realRdlock)(pthread_rwlock_t*) = nullptr;
int (*realWrlock)(pthread_rwlock_t*) = nullptr;
int (*realCondWait)(pthread_cond_t*, pthread_mutex_t*) = nullptr;
} // namespace

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        // The wait is counted before the call whether or not it would block.
        noteWait();
        const int result = real(realMutexLock, "pthread_mutex_lock")(m);
        if (result == 0)
            noteAcquired(m);
        return result;
    }

    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        const int result = real(realMutexTrylock, "pthread_mutex_trylock")(m);
        if (result == 0)
            noteAcquired(m);
        return result;
    }

    int pthread_mutex_unlock(pthread_mutex_t* m)
    {
        // The hold ends before the real unlock, while this thread still owns the mutex.
        noteReleased(m);
        return real(realMutexUnlock, "pthread_mutex_unlock")(m);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        noteWait();
        return real(realRdlock, "pthread_rwlock_rdlock")(l);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        noteWait();
        return real(realWrlock, "pthread_rwlock_wrlock")(l);
    }

    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        noteWait();
        return real(realCondWait, "pthread_cond_wait")(c, m);
    }
}

namespace vf::test
{
ScopedLockCounter::ScopedLockCounter() : startCount(waits)
{
    counting = true;
}

ScopedLockCounter::~ScopedLockCounter()
{
    counting = false;
}

int64_t ScopedLockCounter::count() const noexcept
{
    return waits - startCount;
}

LockHoldTimer::LockHoldTimer(const void* lockObject)
{
    // The totals are cleared before the watched pointer is set, so every hold counted belongs to
    // this timer.
    longestHoldNs = 0;
    holdCount = 0;
    watched = lockObject;
}

LockHoldTimer::~LockHoldTimer()
{
    watched = nullptr;
}

void LockHoldTimer::exclude()
{
    excluded = true;
}

double LockHoldTimer::longestHoldMilliseconds() const noexcept
{
    // Nanoseconds to milliseconds: 5,000,000 ns reads as 5.0.
    return (double) longestHoldNs.load() * 1.0e-6;
}

int64_t LockHoldTimer::holds() const noexcept
{
    return holdCount.load();
}
} // namespace vf::test
