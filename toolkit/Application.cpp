#include "toolkit/Application.h"

#include "toolkit/FieldAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSemaphore>
#include <QThreadPool>
#include <QTranslator>
#include <memory>
#include <new>
#include <string_view>
#include <unistd.h>

namespace combinations {

TApplication* Application = nullptr;

namespace {

// An exception that escapes an event handler is shown, and the event loop goes on. This is
// the last resort only: Qt's GUI libraries are built without exception support, so an
// exception thrown through their frames skips their cleanups. Handlers guard their own
// bodies with TApplication::HandleExceptions, as the window's do.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, TApplication& owner)
        : QApplication(argc, argv), m_owner(owner)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = true; // an event whose handler failed counts as handled
        m_owner.HandleExceptions([&, this] { handled = QApplication::notify(receiver, event); });
        return handled;
    }

private:
    TApplication& m_owner;
};

} // namespace

TApplication::TApplication(int& argc, char** argv)
{
    Application = this;
    m_app = std::make_unique<GuardedApplication>(argc, argv, *this);
    // Before the first field: a reader's accessible of a widget is made once and kept.
    InstallFieldAccessibility();
}

TApplication::~TApplication()
{
    // Forms go first, while the Qt application they need still exists; the main one last.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete it->data();
    m_forms.clear();
    m_app.reset();
    Application = nullptr;
}

namespace {

// Threads for Qt's raster painter, which cuts large fills into pieces for the global thread
// pool and waits for all of them. A piece handed to a pool thread that cannot be started is
// lost and the wait never ends: at a thread limit (a run starts a worker on every core) the
// window would hang in its next paint. So the pool's threads are started once, now, and kept
// for good; painting then never needs a new thread.
constexpr int PaintThreads = 4;

void KeepPaintThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(PaintThreads);
    // Tasks that each wait until all have started, so that every thread is started at once.
    // They share what they wait on, since a task that did not get a thread never runs.
    struct Gate {
        QSemaphore started;
        QSemaphore release;
    };
    const auto gate = std::make_shared<Gate>();
    for (int t = 0; t < PaintThreads; ++t) {
        pool->start([gate] {
            gate->started.release();
            gate->release.tryAcquire(1, 1000);
        });
    }
    const bool all = gate->started.tryAcquire(PaintThreads, 1000);
    gate->release.release(PaintThreads);
    if (!all)
        qWarning(
            "Not every painting thread could be started; painting may stall at a thread limit");
}

} // namespace

void TApplication::Initialize()
{
    KeepPaintThreads();
    QApplication::setApplicationName(QStringLiteral("Combinations"));
    // The program speaks Russian, so Qt's own dialogs (the file dialog's labels and buttons)
    // do too, where Qt's translations are installed.
    auto* translator = new QTranslator(m_app.get());
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // Not the display name: Qt would add that to every window title.
}

void TApplication::AddForm(QWidget* form)
{
    // Only the main form's closing ends Run().
    form->setAttribute(Qt::WA_QuitOnClose, m_forms.empty());
    m_forms.emplace_back(form);
}

void TApplication::Run()
{
    if (m_forms.empty() || !m_forms.front())
        return;
    m_forms.front()->show();
    QApplication::exec();
}

void TApplication::ProcessMessagesNow()
{
    ++m_passCount;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_readerPasses = QAccessible::isActive();
    m_nextPassNs = NowNs(m_readerPasses) + (m_readerPasses ? ReaderPassIntervalNs : PassIntervalNs);
}

void TApplication::ShowException(const std::exception& e)
{
    try {
        QMessageBox::critical(QApplication::activeWindow(), Title(), ExceptionText(e));
    } catch (const std::bad_alloc&) {
        // Not even the message box fits: the message goes to standard error, as it stands.
        const std::string_view parts[] = {"combinations: ", e.what(), "\n"};
        for (const std::string_view part : parts) {
            const ssize_t written = ::write(STDERR_FILENO, part.data(), part.size());
            static_cast<void>(written);
        }
    }
}

QString TApplication::ExceptionText(const std::exception& e)
{
    QString text = QString::fromUtf8(e.what());
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

QString TApplication::Title() const
{
    return QGuiApplication::applicationName();
}

} // namespace combinations
