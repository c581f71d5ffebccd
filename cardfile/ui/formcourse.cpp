/*
 * Shows one patient's course of treatment in a dialog. ShowCourse builds a TTreatmentCourse from
 * the card window's entries and a TCoursePainter over it, and TCourseCanvas, inside a scroll area,
 * hands its painting, layout, tooltips and mouse events to that painter. Changing the row order
 * re-sorts the course and lays the same painter out again, and a click on a recorded visit calls
 * OpenVisit with the visit's entry position. Saving and printing draw the course afresh in a
 * 9-point export font, through save and print dialogs held in static functions that tests can
 * replace.
 */
#include "formcourse.h"

#include "cardfile/model/courseexport.h"
#include "cardfile/model/coursepainter.h"

#include "repertory/model/chartexport.h"

#include "common/model/messages.h"
#include "common/ui/filedialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QString defaultSaveDialog(QWidget *parent, const QString &caption, const QString &filter)
{
    // A save request with pdf as the default suffix.
    TFileRequest request;
    request.caption = caption;
    request.filter = filter;
    request.defaultSuffix = QStringLiteral("pdf");
    request.save = true;
    QString chosenFilter;
    QString path = AskFileName(parent, request, &chosenFilter);
    // Cancel gives an empty path. Example of the step below: "course" typed with the PNG filter
    // becomes "course.png", with the PDF filter "course.pdf"; "course.png" is kept as it is.
    if (path.isEmpty())
        return {};
    // The format of the chosen filter when the typed name names none.
    if (ChartFormatOf(path) == TChartFormat::Unknown)
        path += chosenFilter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".pdf");
    return path;
}

bool defaultPrintDialog(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать хода лечения"));
    // True only when the user accepts; the printer then holds the chosen settings.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// The drawing surface: as wide as the view, as tall as the course wants.
class TCourseCanvas : public QWidget
{
public:
    explicit TCourseCanvas(TFormCourse *form) : QWidget(form), m_form(form)
    {
        setObjectName(QStringLiteral("CourseCanvas"));
        // The scroll area asks the policy, not the virtual, for a height that follows the width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Mouse tracking lets mouseMoveEvent change the cursor without a button held.
        setMouseTracking(true);
        // Qt does not clear the background first, so the painter's Paint has to cover the whole
        // rect.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The painter works out the height for a given width; the widget-resizable scroll area gives
    // the canvas that height at the view's width.
    int heightForWidth(int w) const override { return m_form->m_painter->PreferredHeight(w, this); }
    bool hasHeightForWidth() const override { return true; }
    // Width 900 is only a hint; the scroll area sets the real width from the view.
    QSize sizeHint() const override { return QSize(900, heightForWidth(900)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_form->m_painter->Paint(p, rect());
    }
    // Each resize lays the painter out for the new rect before the next paint.
    void resizeEvent(QResizeEvent *) override { m_form->m_painter->Layout(rect(), this); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            // An empty tip hides any tooltip left from another spot; the event is taken either
            // way, so QWidget shows no tooltip of its own.
            const QString tip = m_form->m_painter->ToolTipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int v = m_form->m_painter->VisitAt(e->position().toPoint());
        // Only recorded visits show the pointing hand, matching what visitClicked opens.
        const bool opens = v >= 0 && !m_form->m_course.Visits()[v].Planned;
        setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const int v = m_form->m_painter->VisitAt(e->position().toPoint());
        // Appointments and indices out of range are filtered out by visitClicked.
        if (v >= 0)
            m_form->visitClicked(v);
    }

private:
    TFormCourse *m_form;
};

std::function<QString(QWidget *, const QString &, const QString &)> &TFormCourse::SaveFileDialog()
{
    // A function-local static: a replacement set by a test holds for every later window.
    static std::function<QString(QWidget *, const QString &, const QString &)> f = defaultSaveDialog;
    return f;
}

std::function<bool(QWidget *, QPrinter &)> &TFormCourse::PrintDialog()
{
    static std::function<bool(QWidget *, QPrinter &)> f = defaultPrintDialog;
    return f;
}

TFormCourse::TFormCourse(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCourse"));
    setWindowTitle(QStringLiteral("Ход лечения"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // A painter over the still empty course, so the canvas can be sized and painted before
    // ShowCourse.
    m_painter = std::make_unique<TCoursePainter>(m_course, QString(), font());

    auto *orderLabel = new QLabel(QStringLiteral("Порядок строк:"), this);
    CBOrder = new QComboBox(this);
    CBOrder->setObjectName(QStringLiteral("CBOrder"));
    CBOrder->addItems({QStringLiteral("по разделам"), QStringLiteral("по первому появлению")});
    CBOrder->setToolTip(
        QStringLiteral("Симптомы по порядку разделов опроса или по дате, когда симптом впервые записан"));
    orderLabel->setBuddy(CBOrder);
    // Index 1 is first appearance and any other index is section order; SetOrder sets the box back
    // without signals.
    connect(CBOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        SetOrder(i == 1 ? TTreatmentCourse::Order::FirstAppearance : TTreatmentCourse::Order::Sections);
    });
    BPrint = new QPushButton(QStringLiteral("Печать..."), this);
    BPrint->setObjectName(QStringLiteral("BPrint"));
    BSaveAs = new QPushButton(QStringLiteral("Сохранить как..."), this);
    BSaveAs->setObjectName(QStringLiteral("BSaveAs"));
    BSaveAs->setToolTip(QStringLiteral("Сохранить как документ PDF или рисунок PNG"));
    BClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    // None of the buttons is an automatic default, so Enter does not print, save or close.
    BClose->setAutoDefault(false);
    BPrint->setAutoDefault(false);
    BSaveAs->setAutoDefault(false);
    connect(BPrint, &QPushButton::clicked, this, &TFormCourse::PrintExecute);
    connect(BSaveAs, &QPushButton::clicked, this, &TFormCourse::SaveAsExecute);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *top = new QHBoxLayout;
    top->addWidget(orderLabel);
    top->addWidget(CBOrder);
    top->addStretch(1);
    top->addWidget(BPrint);
    top->addWidget(BSaveAs);
    top->addWidget(BClose);

    m_canvas = new TCourseCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollCourse"));
    // Widget-resizable: the canvas follows the view's width and takes its height from
    // heightForWidth.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_canvas);
    m_scroll->setBackgroundRole(QPalette::Base);

    LStatus = new QLabel(this);
    LStatus->setObjectName(QStringLiteral("LStatus"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(LStatus);
    setMinimumSize(640, 400);
    resize(1000, 650);
}

TFormCourse::~TFormCourse() = default;

void TFormCourse::ShowCourse(const std::vector<const TReceptionItem *> &entries, const QString &fio)
{
    // The course is rebuilt from scratch on each call, and its entry positions refer to this list,
    // which OpenVisit is later given.
    m_course.Build(entries);
    if (CBOrder->currentIndex() == 1)
        m_course.Sort(TTreatmentCourse::Order::FirstAppearance);
    m_title = CourseTitle(fio);
    // A new painter, since the title is given to it when it is made.
    m_painter = std::make_unique<TCoursePainter>(m_course, m_title, font());
    LStatus->setText(StatusText());
    BPrint->setEnabled(!m_course.IsEmpty());
    BSaveAs->setEnabled(!m_course.IsEmpty());
    // The scroll area asks for the height again; Layout is called directly because the canvas size
    // may stay the same, and then no resize event would come.
    m_canvas->updateGeometry();
    m_painter->Layout(m_canvas->rect(), m_canvas);
    m_canvas->update();
}

QString TFormCourse::StatusText() const
{
    int visits = 0, planned = 0;
    for (const TTreatmentCourse::Visit &v : m_course.Visits())
        (v.Planned ? planned : visits) += 1;
    QString text = QStringLiteral("приемов: %1, записей: %2, назначений: %3, симптомов: %4, отметок состояния: %5")
                       .arg(visits)
                       .arg(planned)
                       .arg(m_course.Prescriptions().size())
                       .arg(m_course.Rows().size())
                       .arg(m_course.CellCount());
    // The unread count is added only when some cells could not be read.
    if (m_course.Skipped() > 0)
        text += QStringLiteral("; не прочитано: ") + QString::number(m_course.Skipped());
    return text;
}

void TFormCourse::SetOrder(TTreatmentCourse::Order order)
{
    m_course.Sort(order);
    const int index = order == TTreatmentCourse::Order::FirstAppearance ? 1 : 0;
    // The box is set only when it differs and with its signals blocked, so a call coming from its
    // own signal does not sort a second time.
    if (CBOrder->currentIndex() != index) {
        const QSignalBlocker block(CBOrder);
        CBOrder->setCurrentIndex(index);
    }
    // Re-sorting need not change the canvas size, so no resize would redo the layout; it is redone
    // here.
    m_painter->Layout(m_canvas->rect(), m_canvas);
    m_canvas->update();
}

void TFormCourse::visitClicked(int visit)
{
    // Indices out of range are ignored.
    if (visit < 0 || visit >= m_course.Visits().size())
        return;
    const TTreatmentCourse::Visit &v = m_course.Visits()[visit];
    // An appointment has nothing recorded to show.
    if (v.Planned || !OpenVisit)
        return;
    OpenVisit(v.Entry);
}

QFont TFormCourse::exportFont() const
{
    // Files and paper get the window's typeface at a size made for a page.
    QFont f = font();
    f.setPointSize(9);
    return f;
}

bool TFormCourse::SaveAs(const QString &path)
{
    QString error;
    // On failure SaveCourse's error text is shown and false returned.
    if (!SaveCourse(m_course, m_title, path, exportFont(), &error)) {
        ShowError(QString(), error);
        return false;
    }
    return true;
}

void TFormCourse::SaveAsExecute()
{
    const QString path = SaveFileDialog()(this, QStringLiteral("Сохранить ход лечения"),
                                          QStringLiteral("Документ PDF (*.pdf);;Рисунок PNG (*.png)"));
    if (!path.isEmpty())
        SaveAs(path);
}

bool TFormCourse::PrintTo(QPrinter &printer)
{
    QPainter p;
    // A printer that will not start painting is reported and nothing is drawn.
    if (!p.begin(&printer)) {
        ShowError(QString(), QStringLiteral("Не удалось начать печать."));
        return false;
    }
    // A painter of its own in the export font; the window's painter and its layout stay untouched.
    TCoursePainter painter(m_course, m_title, exportFont());
    // The painter's origin is the corner of the printable area.
    painter.Paint(p, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    // The outcome of ending the print job is the result.
    return p.end();
}

void TFormCourse::PrintExecute()
{
    // High resolution and landscape to start with; the print dialog may change both before PrintTo
    // draws.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_title);
    // Cancelling the print dialog prints nothing.
    if (!PrintDialog()(this, printer))
        return;
    PrintTo(printer);
}
