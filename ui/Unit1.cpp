#include "Unit1.h"

#include "Application.h"
#include "Combinations.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <new>
#include <system_error>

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
    // `count` is the count field's value, read before the run so that a refused count leaves
    // the listing as it was.
    RunSink(TForm1& form, std::int32_t count)
        : m_form(form), m_count(count), m_expected(ExpectedLines(count))
    {
    }

    std::int32_t Value() override { return m_count; }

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

    bool OutOfMemory() const { return m_outOfMemory; }
    bool OverBudget() const { return m_form.Memo1->Lines()->Store().OverBudget(); }

private:
    TForm1& m_form;
    std::int32_t m_count;
    double m_expected;
    bool m_outOfMemory = false;
};

// The listing of a run: the memo's lines. Lines of the enumeration come through the sink, so
// what comes here after the clear is the report line.
class TForm1::RunListing : public Listing {
public:
    explicit RunListing(TMemoLines& lines) : m_lines(lines) {}
    void Clear() override { m_lines.Clear(); }
    void Add(std::string_view line) override
    {
        m_lines.AddLast(line);
        m_reported = true;
    }
    bool Reported() const { return m_reported; }

private:
    TMemoLines& m_lines;
    bool m_reported = false;
};

// The tick source of a run: remembers when the enumeration began, so that a run that fails
// part way still reports the time it took.
class TForm1::RunTicks : public TickSource {
public:
    std::uint32_t GetTickCount() override
    {
        const std::uint32_t now = ::GetTickCount();
        if (!m_started)
            m_start = now;
        m_started = true;
        return now;
    }
    std::int32_t Elapsed() const { return m_started ? ElapsedTicks(m_start, ::GetTickCount()) : 0; }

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

    // The parts of the form that the designer file cannot hold.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(":/combinations.png"));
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
        const std::int32_t count = CSpinEdit1->Value();
        if (count > MaxCount) {
            throw Exception(QStringLiteral("Число букв %1 слишком велико: строки листинга вышли "
                                           "бы длиной в мегабайты. Наибольшее число букв: %2.")
                                .arg(count)
                                .arg(MaxCount));
        }
        RunSink sink(*this, count);
        RunListing listing(*Memo1->Lines());
        RunTicks ticks;
        QString failure;
        try {
            RunCombinations(listing, sink, ticks, sink);
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("не хватило памяти");
        } catch (const std::system_error& e) {
            qWarning("The run failed: %s", e.what());
            failure = QStringLiteral("системе не хватило ресурсов (%1)")
                          .arg(QString::fromLocal8Bit(e.what()));
        }
        const std::uint64_t listed = Memo1->Lines()->Count() - (listing.Reported() ? 1 : 0);
        if (!failure.isEmpty() && !listing.Reported()) {
            try {
                listing.Add(FormatElapsed(ticks.Elapsed()));
            } catch (const std::bad_alloc&) {
                failure += QStringLiteral(", строку о времени работы добавить не удалось");
            }
        }
        if (failure.isEmpty() && sink.OutOfMemory())
            failure = QStringLiteral("не хватило памяти");
        if (!failure.isEmpty()) {
            shortfall = QStringLiteral("Перечисление остановлено на строке %1: %2.")
                            .arg(listed)
                            .arg(failure);
        } else if (sink.OverBudget()) {
            shortfall = QStringLiteral("Перечисление остановлено на строке %1: листинг занял всю "
                                       "память, которую ему можно взять (%2 МБ).")
                            .arg(listed)
                            .arg(Memo1->Lines()->Store().Budget() >> 20);
        }
    }
    if (!shortfall.isEmpty())
        Application->ShowException(Exception(shortfall));

    if (SaveDialog1->Execute(this))
        Memo1->Lines()->SaveToFile(SaveDialog1->FileName());

    if (m_closeAfterRun)
        close();
}

void TForm1::ShowProgress(std::uint64_t lines, double expected)
{
    if (expected <= 0)
        return;
    const double percent = 100.0 * static_cast<double>(lines) / expected;
    const QString shown = percent >= 1 ? QString::number(static_cast<int>(percent))
                                       : QString::number(percent, 'g', 2);
    setWindowTitle(QString("%1% — %2").arg(shown, Caption()));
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
