#include "files/SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace combinations {

namespace {

// Few names exist at once: one for each file being saved.
constexpr int Slots = 16;
enum SlotState : int { Free, Filling, Live };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

Slot g_slots[Slots];
std::atomic<int> g_creating{0};

sigset_t CleanupSignals()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls from here on.
extern "C" void RemoveAndEnd(int signal)
{
    const int savedErrno = errno;
    // A name being registered on another thread: wait for it (a few system calls' time).
    for (int wait = 0; wait < 2000 && g_creating.load() > 0; ++wait) {
        const struct timespec millisecond {
            0, 1000000
        };
        ::nanosleep(&millisecond, nullptr);
    }
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == Live)
            ::unlink(slot.path);
    }
    errno = savedErrno;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // not reached: the default action ends the process
}

} // namespace

void InstallSignalCleanup()
{
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    // While one of them is handled the others wait, so the names are removed once.
    action.sa_mask = CleanupSignals();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        // A signal the caller's parent set to be ignored (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
    // Past the file size limit (ulimit -f) a write then fails with EFBIG, and is handled as
    // any failed write, instead of ending the process part way.
    std::signal(SIGXFSZ, SIG_IGN);
}

TemporaryName::TemporaryName(const std::string& path) noexcept
{
    if (path.size() >= PATH_MAX)
        return;
    for (int i = 0; i < Slots; ++i) {
        int expected = Free;
        if (g_slots[i].state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(Live, std::memory_order_release);
            m_slot = i;
            return;
        }
    }
}

TemporaryName& TemporaryName::operator=(TemporaryName&& other) noexcept
{
    if (this != &other) {
        Forget();
        m_slot = other.m_slot;
        other.m_slot = -1;
    }
    return *this;
}

void TemporaryName::Forget() noexcept
{
    if (m_slot >= 0)
        g_slots[m_slot].state.store(Free, std::memory_order_release);
    m_slot = -1;
}

TemporaryCreation::TemporaryCreation() noexcept
{
    const sigset_t signals = CleanupSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &m_old);
    g_creating.fetch_add(1);
}

TemporaryCreation::~TemporaryCreation()
{
    g_creating.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace combinations
