#pragma once

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace combinations {

// Ends the test program, naming `what`, when the watched scope has not ended within a generous
// time: a call that never returns fails at once, not when ctest's timeout comes. It measures
// nothing; the limit is far above any slow machine's.
class CallWatchdog {
public:
    explicit CallWatchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_what(std::move(what)), m_thread([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, limit, [this] { return m_done; }))
                  qFatal("%s did not return within %lld s", m_what.c_str(),
                         static_cast<long long>(limit.count()));
          })
    {
    }
    ~CallWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace combinations
