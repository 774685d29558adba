#include "Unit1.h"

#include "Application.h"
#include "Combinations.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QShortcut>
#include <cmath>
#include <new>

TForm1* Form1 = nullptr;

namespace {

const char* const GoCaption = "Go";
const char* const StopCaption = "Стоп";

} // namespace

// The line sink of a run in this window: lines go to the memo, event passes to the
// application, which handles events only when they are due, and the run ends when the user
// asks for it or the listing has spent its memory.
class TForm1::RunSink : public LineSink, public CountSource {
public:
    explicit RunSink(TForm1& form) : m_form(form) {}

    // The count field, read once for the run; the progress is measured against it.
    std::int32_t Value() override
    {
        const std::int32_t count = m_form.CSpinEdit1->Value();
        m_expected = ExpectedLines(count);
        return count;
    }

    void Add(std::string_view line) override
    {
        try {
            m_form.Memo1->Lines()->Add(line);
        } catch (const std::bad_alloc&) {
            m_outOfMemory = true;
        }
    }
    void ProcessMessages() override
    {
        const std::uint64_t passes = Application->PassCount();
        Application->ProcessMessages();
        if (Application->PassCount() != passes)
            m_form.ShowProgress(m_form.Memo1->Lines()->Count(), m_expected);
    }
    bool StopRequested() override
    {
        return m_form.m_stopRequested || m_outOfMemory ||
               m_form.Memo1->Lines()->Store().OverBudget();
    }

    // Why the run ended early when it was not the user: empty when it was not cut short.
    QString Shortfall() const
    {
        const LineStore& store = m_form.Memo1->Lines()->Store();
        if (!m_outOfMemory && !store.OverBudget())
            return {};
        return QString("Перечисление остановлено на строке %1: листинг занял всю память, "
                       "которую ему можно взять (%2 МБ).")
            .arg(store.Count() - 1)
            .arg(store.Budget() >> 20);
    }

private:
    TForm1& m_form;
    double m_expected = 0;
    bool m_outOfMemory = false;
};

TForm1::TForm1(QWidget* parent) : TForm(parent), m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    Memo1 = m_ui->Memo1;
    Button1 = m_ui->Button1;
    CSpinEdit1 = m_ui->CSpinEdit1;
    m_caption = windowTitle();

    // The parts of the form that the designer file cannot hold.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(":/combinations.png"));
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

    QObject::connect(Button1, &QPushButton::clicked, this,
                     [this] { Application->HandleExceptions([this] { Button1Click(Button1); }); });
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(QObject* /*Sender*/)
{
    if (m_running) {
        m_stopRequested = true;
        return;
    }

    m_running = true;
    m_stopRequested = false;
    m_closeAfterRun = false;
    Button1->setText(StopCaption);
    struct RunEnd {
        TForm1& form;
        ~RunEnd()
        {
            form.m_running = false;
            form.Button1->setText(GoCaption);
            form.setWindowTitle(form.Caption());
        }
    };
    QString shortfall;
    {
        RunEnd end{*this};
        RunSink sink(*this);
        SystemTicks ticks;
        try {
            RunCombinations(*Memo1->Lines(), sink, ticks, sink);
        } catch (const CountTooLarge& e) {
            throw Exception(QString("Число букв %1 слишком велико: строки листинга вышли бы "
                                    "длиной в мегабайты. Наибольшее число букв: %2.")
                                .arg(e.Count())
                                .arg(MaxCount));
        }
        shortfall = sink.Shortfall();
    }
    if (!shortfall.isEmpty())
        Application->ShowException(Exception(shortfall));

    if (SaveDialog1->Execute(this))
        Memo1->Lines()->SaveToFile(SaveDialog1->FileName());

    if (m_closeAfterRun)
        close();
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
    // The title is the window's name: screen readers hear the progress as a change of it.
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
    event->accept();
}
