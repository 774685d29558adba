#include "ui/Unit1.h"

#include "enumeration/BlockRun.h"
#include "enumeration/Combinations.h"
#include "toolkit/Application.h"
#include "toolkit/FileSave.h"
#include "toolkit/memo/ReaderNote.h"
#include "ui/AppIcon.h"
#include "ui/ListingCommands.h"
#include "ui/Shortage.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QShortcut>
#include <cmath>
#include <new>

namespace combinations {

TForm1* Form1 = nullptr;

namespace {

const char* const GoCaption = "Go";
const char* const StopCaption = "Стоп";

} // namespace

// The block sink of a run in this window. The lines come in blocks, computed on every core;
// the memo only counts them in, since it computes every line it shows from its number. Event
// passes go to the application, which handles events only when they are due, and the run
// ends when the user asks for it.
class TForm1::RunSink : public BlockSink {
public:
    RunSink(TForm1& form, std::int32_t count) : m_form(form), m_expected(ExpectedLines(count)) {}

    void AddBlock(std::string_view /*text*/, std::uint64_t lines) override
    {
        m_form.Memo1->Lines()->AddReached(lines);
    }
    // The text of the lines is made, and timed, but not kept: it stays in the cores' caches.
    static BlockRunOptions Options()
    {
        BlockRunOptions options;
        options.discardsText = true;
        // Each block is still made piece by piece in a cache-sized buffer; larger blocks only
        // mean fewer handoffs, and the event passes still come many times a second.
        options.blockBytes = std::size_t{8} << 20;
        // The workers take what the desktop leaves: with a screen reader, a key waits for
        // the reader's answer (Qt gives it 100 ms) and goes to the window without it.
        options.workerNiceness = 10;
        return options;
    }
    void ProcessMessages() override
    {
        const std::uint64_t passes = Application->PassCount();
        Application->ProcessMessages();
        if (Application->PassCount() != passes)
            m_form.ShowProgress(m_form.Memo1->Lines()->Count(), m_expected);
    }
    bool StopRequested() override { return m_form.m_stopRequested; }
    // Fewer workers: the run goes on, and the window says so on standard error only.
    void Note(const Failure& failure) override { TellOnStandardError(failure); }

private:
    TForm1& m_form;
    double m_expected;
};

// The tick source of a run: remembers when the enumeration began, so that a run that fails
// part way still reports the time it took.
class TForm1::RunTicks : public TickSource {
public:
    std::uint32_t GetTickCount() override
    {
        const std::uint32_t now = combinations::GetTickCount();
        if (!m_started)
            m_start = now;
        m_started = true;
        return now;
    }
    std::int32_t Elapsed() const
    {
        return m_started ? ElapsedTicks(m_start, combinations::GetTickCount()) : 0;
    }

private:
    std::uint32_t m_start = 0;
    bool m_started = false;
};

TForm1::TForm1(QWidget* parent) : TForm(parent), m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    Memo1 = m_ui->Memo1;
    Button1 = m_ui->Button1;
    CSpinEdit1 = m_ui->CSpinEdit1;
    m_caption = windowTitle();
    m_readerProgress = new ReaderProgress(*this, *Panel1, QStringLiteral("Ход перечисления"));
    ReaderNote::In(*this); // for the notes of the listing: a find that wraps, a copy refused

    // The parts of the form that the designer file cannot hold.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ApplicationIcon());
    // Lets the desktop match the window to its desktop entry (Wayland's app id).
    QGuiApplication::setDesktopFileName(DesktopEntryName());
    move(192, 114); // left and top of the form; uic sets only the size of a window
    Memo1->setAccessibleName(QStringLiteral("Комбинации"));
    CSpinEdit1->setAccessibleName(QStringLiteral("Число букв"));
    // Enter on the focused Go button presses it, as Space does; the form has no default
    // button, so Enter elsewhere does nothing.
    Button1->setAutoDefault(true);
    StopOnEscape();
    // A run or a save changes or reads the listing: no go-to or find meanwhile.
    m_commands = new ListingCommands(*this, *Memo1, [this] { return m_running || m_saving; });
    CSpinEdit1->SetValue(3);
    CSpinEdit1->setToolTip(QString("Число букв, не больше %1").arg(MaxCount));
    m_saveDialog = std::make_unique<TSaveDialog>();
    SaveDialog1 = m_saveDialog.get();
    SaveDialog1->SetTitle("Хотите сохранить все комбинации?");
    SaveDialog1->SetFilter("Текстовые файлы (*.txt)|*.txt");
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetOptions({.OverwritePrompt = true, .HideReadOnly = true, .EnableSizing = true});

    QObject::connect(Button1, &QPushButton::clicked, this, [this] {
        Application->HandleExceptions([this] { Button1Click(Button1); });
        // A close asked for during the run or the save comes once both have ended, also after
        // a save that failed.
        if (m_closeAfterRun && !m_running && !m_saving)
            close();
    });
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(QObject* /*Sender*/)
{
    if (m_running) {
        m_stopRequested = true;
        return;
    }
    if (m_saving)
        return; // the listing being saved stays as it is until the save has ended

    m_running = true;
    m_stopRequested = false;
    m_closeAfterRun = false;
    Button1->setText(StopCaption);
    struct RunEnd {
        TForm1& form;
        bool completed = false;
        ~RunEnd()
        {
            form.m_readerProgress->Finish(completed);
            form.m_running = false;
            form.Button1->setText(GoCaption);
            form.setWindowTitle(form.Caption());
            form.TellTitle();
        }
    };
    QString shortfall;
    {
        RunEnd end{*this};
        const std::int32_t count = CSpinEdit1->Value();
        if (!WithinMaxCount(count)) {
            throw Exception(QStringLiteral("Число букв %1 слишком велико: строки листинга вышли "
                                           "бы длиной в мегабайты. Наибольшее число букв: %2.")
                                .arg(count)
                                .arg(MaxCount));
        }
        // The count was read before the run, so that a refused count leaves the listing as
        // it was.
        RunSink sink(*this, count);
        RunTicks ticks;
        TMemoLines& lines = *Memo1->Lines();
        bool reported = false;
        m_readerProgress->Start();
        QString failure = ShortageOf("The run", [&] {
            lines.StartRun(count);
            lines.Add(FormatElapsed(RunBlocks(count, sink, ticks, RunSink::Options())));
            reported = true;
            end.completed = !m_stopRequested;
        });
        const std::uint64_t listed = lines.Listing().Reached();
        // A run that failed still reports the time it took.
        if (!failure.isEmpty() && !reported) {
            try {
                lines.Add(FormatElapsed(ticks.Elapsed()));
            } catch (const std::bad_alloc&) {
                failure += QStringLiteral(", строку о времени работы добавить не удалось");
            }
        }
        if (!failure.isEmpty()) {
            shortfall = QStringLiteral("Перечисление остановлено на строке %1: %2.")
                            .arg(listed)
                            .arg(failure);
        }
    }
    if (!shortfall.isEmpty())
        Application->ShowException(Exception(shortfall));

    if (SaveDialog1->Execute(this)) {
        m_saving = true;
        struct SaveEnd {
            bool& saving;
            ~SaveEnd() { saving = false; }
        } end{m_saving};
        SaveToFile(*Memo1->Lines(), SaveDialog1->FileName());
    }
}

QString ProgressPercent(double percent)
{
    if (percent >= 1)
        return QString::number(static_cast<long long>(percent));
    if (!(percent > 0))
        return QStringLiteral("0");
    // Two significant digits: as many decimals as put the second one last.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(percent)));
    QString shown = QString::number(percent, 'f', decimals);
    while (shown.endsWith(u'0'))
        shown.chop(1);
    if (shown.endsWith(u'.'))
        shown.chop(1);
    return shown;
}

void TForm1::ShowProgress(std::uint64_t lines, double expected)
{
    if (expected <= 0)
        return;
    if (m_progressShown.isValid() && m_progressShown.elapsed() < 250 && windowTitle() != Caption())
        return;
    m_progressShown.start();
    const double percent = 100.0 * static_cast<double>(lines) / expected;
    setWindowTitle(QString("%1% — %2").arg(ProgressPercent(percent), Caption()));
    m_readerProgress->SetPercent(percent);
    if (!m_titleTold.isValid() || m_titleTold.elapsed() >= TitleToldIntervalMs)
        TellTitle();
}

void TForm1::TellTitle()
{
    // Screen readers keep the window's name until they are told it changed.
    m_titleTold.start();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TForm1::StopOnEscape()
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, this, [this] {
        if (m_running)
            m_stopRequested = true;
    });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // End the run; the save prompt follows it, and then the window closes.
        m_stopRequested = true;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    if (m_saving) {
        // A save owns the window until it has ended; the window closes after it.
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace combinations
