#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <utility>

namespace combinations::detail {

// One queued call of `call` on `context`'s thread for any number of requests made before it
// runs: a listing that changes many times between two event passes tells its view once.
class QueuedCall {
public:
    QueuedCall(QObject& context, std::function<void()> call)
        : m_context(context), m_call(std::move(call))
    {
    }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;

    void Request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_pending = false;
                m_call();
            },
            Qt::QueuedConnection);
    }
    // Calls it now; a queued call still due runs as well.
    void CallNow() { m_call(); }

private:
    QObject& m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace combinations::detail
