#include "ui/Unit1.h"

#include "index/Count.h"
#include "toolkit/Application.h"
#include "toolkit/Exception.h"
#include "toolkit/KeyQuiet.h"
#include "toolkit/memo/ReaderNote.h"
#include "ui/AppIcon.h"
#include "ui/ListingCommands.h"
#include "ui/StandardError.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QShortcut>
#include <cmath>

namespace combinations {

TForm1* Form1 = nullptr;

namespace {

const char* const GoCaption = "Go";
const char* const StopCaption = "Стоп";

} // namespace

// What a run in this window asks of it: event passes from the application, which handles
// events only when they are due, the shortfall in the standard error box, and the save prompt.
class TForm1::GoHost : public RunHost {
public:
    explicit GoHost(TForm1& form) : m_form(form) {}

    bool ProcessMessages() override
    {
        const std::uint64_t passes = Application->PassCount();
        Application->ProcessMessages();
        return Application->PassCount() != passes;
    }
    void ShowShortfall(const std::string& message, const Shortage& shortage) override
    {
        if (!shortage.reason.empty())
            qWarning("The run failed: %s", shortage.reason.c_str());
        Application->ShowException(Exception(QString::fromStdString(message)));
    }
    void OfferSave() override
    {
        if (m_form.SaveDialog1->Execute(&m_form))
            m_form.lines.SaveToFile(m_form.SaveDialog1->FileName());
    }
    // Fewer workers: the run goes on, and the window says so on standard error only.
    void Note(const Failure& failure) override { TellOnStandardError(failure); }

private:
    TForm1& m_form;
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
    Memo1->SetLines(lines);
    session.SetObserver(this);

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
    CSpinEdit1->SetValue(3);
    CSpinEdit1->setToolTip(QString("Число букв, не больше %1").arg(MaxCount));
    m_saveDialog = std::make_unique<TSaveDialog>();
    SaveDialog1 = m_saveDialog.get();
    SaveDialog1->SetTitle("Хотите сохранить все комбинации?");
    SaveDialog1->SetFilter("Текстовые файлы (*.txt)|*.txt");
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetOptions({.OverwritePrompt = true, .HideReadOnly = true, .EnableSizing = true});
    m_commands = new ListingCommands(*this, *Memo1, session, *SaveDialog1);

    QObject::connect(Button1, &QPushButton::clicked, this, [this] {
        Application->HandleExceptions([this] { Button1Click(Button1); });
        // A close asked for during the run or the save comes once both have ended, also after
        // a save that failed.
        if (session.CloseDue())
            close();
    });
}

TForm1::~TForm1()
{
    session.SetObserver(nullptr);
}

void TForm1::Button1Click(QObject* /*Sender*/)
{
    SpinCount count(*CSpinEdit1);
    GoHost host(*this);
    session.Go(count, host);
}

void TForm1::ListingReset()
{
    Memo1->LinesChanged();
}

void TForm1::ListingGrew()
{
    Memo1->LinesAdded();
}

void TForm1::StateChanged(SessionState state)
{
    if (state == SessionState::Running)
        Button1->setText(StopCaption);
}

void TForm1::RunStarted()
{
    m_readerProgress->Start();
}

void TForm1::RunEnded(bool completed)
{
    m_readerProgress->Finish(completed);
    Button1->setText(GoCaption);
    setWindowTitle(Caption());
    TellTitle();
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

void TForm1::RunAdvanced(double percent)
{
    if (m_progressShown.isValid() && m_progressShown.elapsed() < 250 && windowTitle() != Caption())
        return;
    m_progressShown.start();
    setWindowTitle(QString("%1% — %2").arg(ProgressPercent(percent), Caption()));
    m_readerProgress->SetPercent(percent);
    if ((!m_titleTold.isValid() || m_titleTold.elapsed() >= TitleToldIntervalMs) &&
        !KeyQuiet::KeyRecentlyPressed())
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
    QObject::connect(escape, &QShortcut::activated, this, [this] { session.Stop(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // During a run, a save or a search the window closes once it has ended (see
    // ListingSession::RequestClose).
    if (session.RequestClose())
        event->accept();
    else
        event->ignore();
}

} // namespace combinations
