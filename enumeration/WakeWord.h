#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace combinations::detail {

// A 32-bit word that threads set and wait on, whose wake-up cannot be lost. A waiter counts
// itself in before its last look at the word, and a setter looks at that count after its
// store; the four operations are seq_cst, so they are in one total order, and either the
// waiter's look sees the new value or the setter's look sees the waiter (see Set). The kernel
// compares the word again as the waiter goes to sleep. (std::atomic's own wait in libstdc++ 12
// skips the wake when its count of waiters reads 0, and that read may pass a release store
// before it: a waiter that counted itself in and saw the old value then sleeps for good.)
class WakeWord {
public:
    // While no thread waits on it.
    void Reset(std::uint32_t value) noexcept { m_value.store(value, std::memory_order_relaxed); }

    std::uint32_t Load() const noexcept { return m_value.load(std::memory_order_acquire); }

    // Stores `value`, which releases what this thread wrote before, and wakes every thread
    // asleep on the word.
    void Set(std::uint32_t value) noexcept;

    // Waits until the word holds `value` or `stopped`, and returns whether it holds `value`;
    // what the setter of that value wrote before is then visible. Spins a while (SpinTime)
    // first, then sleeps. With `yieldCore`, for threads that share their cores, it gives the
    // core to another thread between looks, which may be the one it waits for.
    bool WaitFor(std::uint32_t value, std::uint32_t stopped, bool yieldCore = false) noexcept;

    // The other side is usually about to get there, and waking a sleeping thread costs two
    // system calls and takes long on a virtual machine; yet a thread that waits on a slow
    // sink gives its core back soon.
    static constexpr std::chrono::microseconds SpinTime{50};

private:
    std::atomic<std::uint32_t> m_value{0};
    std::atomic<std::uint32_t> m_sleepers{0}; // threads that may be asleep on m_value
};

} // namespace combinations::detail
