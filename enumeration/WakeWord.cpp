#include "enumeration/WakeWord.h"

#include <chrono>
#include <climits>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace combinations::detail {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the word itself");

// Sleeps while `word` holds `seen`; returns at once when it no longer does. The kernel reads
// the word and queues the thread in one step with respect to a wake on the same word. It may
// also return for no reason (a signal): the caller looks again.
void FutexWait(const std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept
{
    syscall(SYS_futex, static_cast<const void*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr,
            0);
}

void FutexWakeAll(const std::atomic<std::uint32_t>& word) noexcept
{
    syscall(SYS_futex, static_cast<const void*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void Pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

// Why no wake-up is lost. Let a waiter W go to sleep for good after its load L saw the old
// value, while a setter S stores the new one (T) and then loads the count (C). W counted itself
// in (I) before L; all four are seq_cst, so they lie in one total order that keeps each
// thread's own order: I < L and T < C. L saw a value older than T, so L < T; if C missed I, then
// C < I; both would give L < T < C < I < L, a cycle. So C counts W (W takes itself out only
// after its sleep ends), and S wakes the word after its store. The kernel compares the word
// with what L saw once more and queues W in one step with respect to that wake: W either sees
// the new value there and returns, or is queued before the wake and woken by it.
void WakeWord::Set(std::uint32_t value) noexcept
{
    m_value.store(value, std::memory_order_seq_cst);
    if (m_sleepers.load(std::memory_order_seq_cst) != 0)
        FutexWakeAll(m_value);
}

bool WakeWord::WaitFor(std::uint32_t value, std::uint32_t stopped, bool yieldCore) noexcept
{
    std::uint32_t v = Load();
    if (v == value || v == stopped)
        return v == value;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned looks = 1;; ++looks) {
        if (yieldCore)
            sched_yield();
        else
            Pause();
        v = Load();
        if (v == value || v == stopped)
            return v == value;
        // The clock costs more than a look at the word, so a spin reads it now and then; a
        // yield may have let another thread run for long, so it is read after each.
        if ((yieldCore || looks % 32 == 0) && std::chrono::steady_clock::now() - start > SpinTime)
            break;
    }
    for (;;) {
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        v = m_value.load(std::memory_order_seq_cst);
        const bool done = v == value || v == stopped;
        if (!done)
            FutexWait(m_value, v);
        m_sleepers.fetch_sub(1, std::memory_order_relaxed);
        if (done)
            return v == value;
    }
}

} // namespace combinations::detail
