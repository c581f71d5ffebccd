/*
 * Shows a repertory page's remedy chart in a widget and exports it to files and printers. Refresh
 * rebuilds the chart from the page, as bars or as the side-by-side comparison according to the
 * compare action, enables the export actions only when the chart has something to show, and
 * updates the height. Every paint, hit test and height query builds a fresh TChartPainter over the
 * same chart and font, so no layout is kept between calls. The save and print dialogs are reached
 * through replaceable static functions, and files and paper are drawn with exportFont rather than
 * the window font.
 */
#include "chartview.h"

#include "hintwrap.h"

#include "repertory/model/chartpainter.h"
#include "repertory/model/repertorypage.h"

#include "common/model/messages.h"
#include "common/ui/filedialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolTip>

namespace {

// Used by SaveFileDialog unless it is replaced: a save request to AskFileName with the caption,
// filter and suffix passed in.
QString defaultSaveDialog(QWidget *parent, const QString &caption, const QString &filter, const QString &suffix)
{
    TFileRequest request;
    request.caption = caption;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.save = true;
    return AskFileName(parent, request);
}

// Used by PrintDialog unless it is replaced. The dialog edits the printer it is given, so choices
// made there reach PrintTo.
bool defaultPrintDialog(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать графика"));
    return dialog.exec() == QDialog::Accepted;
}

QAction *newAction(QObject *parent, const char *name, const QString &text)
{
    // The object name lets the action be found with findChild.
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// A function-local static created on first call; because a reference is returned, a test can
// assign a replacement that stays in force for every later view.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> &TChartView::SaveFileDialog()
{
    static std::function<QString(QWidget *, const QString &, const QString &, const QString &)> f = defaultSaveDialog;
    return f;
}

std::function<bool(QWidget *, QPrinter &)> &TChartView::PrintDialog()
{
    static std::function<bool(QWidget *, QPrinter &)> f = defaultPrintDialog;
    return f;
}

TChartView::TChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartResults"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Qt clears nothing before paintEvent, so what the painter draws over rect() is the whole
    // picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ACT_CHART_SAVE_PNG = newAction(this, "ACT_CHART_SAVE_PNG", QStringLiteral("Сохранить как рисунок PNG..."));
    ACT_CHART_SAVE_PDF = newAction(this, "ACT_CHART_SAVE_PDF", QStringLiteral("Сохранить как документ PDF..."));
    ACT_CHART_PRINT = newAction(this, "ACT_CHART_PRINT", QStringLiteral("Печать графика..."));
    ACT_CHART_COMPARE = newAction(this, "ACT_CHART_COMPARE", QStringLiteral("Сравнить методы: Сумма и Малые рубрики"));
    ACT_CHART_COMPARE->setCheckable(true);
    // Toggling the comparison rebuilds the chart at once under the chosen method.
    connect(ACT_CHART_COMPARE, &QAction::toggled, this, &TChartView::Refresh);
    connect(ACT_CHART_SAVE_PNG, &QAction::triggered, this, [this] { SaveAsExecute(TChartFormat::Png); });
    connect(ACT_CHART_SAVE_PDF, &QAction::triggered, this, [this] { SaveAsExecute(TChartFormat::Pdf); });
    connect(ACT_CHART_PRINT, &QAction::triggered, this, &TChartView::PrintExecute);
    // Starts at the home folder; SaveAs moves it to the folder of each file it writes
    // successfully.
    m_lastFolder = QDir::homePath();
}

void TChartView::SetPage(TRepertoryPage *page)
{
    m_page = page;
    // A null page clears the chart through Refresh.
    Refresh();
}

void TChartView::SetChartFont(const QFont &font)
{
    m_font = font;
    setFont(font);
    updateHeight();
    update();
}

void TChartView::Refresh()
{
    // The comparison is built only when there is a page; without one the chart is emptied,
    // whatever the toggle says.
    if (m_page && ACT_CHART_COMPARE->isChecked())
        m_chart.BuildComparison(*m_page);
    else if (m_page)
        m_chart.Build(*m_page);
    else
        m_chart.Clear();
    const bool has = !m_chart.IsEmpty();
    for (QAction *a : {ACT_CHART_SAVE_PNG, ACT_CHART_SAVE_PDF, ACT_CHART_PRINT})
        a->setEnabled(has);
    updateHeight();
    update();
}

void TChartView::updateHeight()
{
    // In its scroll area the chart is never squeezed below its rows' height.
    TChartPainter painter(m_chart, m_font);
    // The width is taken as at least 200, so a widget that is not laid out yet still gets a usable
    // height.
    setMinimumHeight(painter.PreferredHeight(qMax(200, width()), this));
}

void TChartView::resizeEvent(QResizeEvent *)
{
    // PreferredHeight depends on the width, so the minimum height is worked out again on every
    // resize.
    updateHeight();
}

void TChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TChartPainter painter(m_chart, m_font);
    painter.Paint(p, rect());
}

int TChartView::BarAt(const QPoint &pos) const
{
    TChartPainter painter(m_chart, m_font);
    // Layout has to run for the current rect before a point can be mapped to a bar; since each
    // call builds its own painter, every hit test lays out again.
    painter.Layout(rect(), this);
    return painter.BarAt(pos);
}

QRect TChartView::BarRowRect(int bar) const
{
    TChartPainter painter(m_chart, m_font);
    painter.Layout(rect(), this);
    return painter.RowRect(bar);
}

QString TChartView::HintAt(const QPoint &pos) const
{
    return m_chart.HintText(BarAt(pos));
}

void TChartView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const int bar = BarAt(e->position().toPoint());
        // bar indexes the chart's bars; the signal carries the grid column of that bar's remedy
        // instead.
        if (bar >= 0)
            emit BarClicked(m_chart.BarAt(bar).Column);
    }
    // The base handler still runs, so this does not consume the press.
    QWidget::mousePressEvent(e);
}

bool TChartView::event(QEvent *e)
{
    // An empty hint hides any tooltip still showing. Returning true keeps Qt's default tooltip
    // handling out.
    if (e->type() == QEvent::ToolTip) {
        const auto *he = static_cast<QHelpEvent *>(e);
        const QString text = HintAt(he->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Each rubric on lines of its own, long ones wrapped.
            QStringList lines = text.split(u'\n');
            for (QString &line : lines)
                line = WrapHint(line, font(), 500);
            QToolTip::showText(he->globalPos(), lines.join(u'\n'), this);
        }
        return true;
    }
    return QWidget::event(e);
}

QMenu *TChartView::PrepareMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenuChart"));
    menu->addAction(ACT_CHART_COMPARE);
    menu->addSeparator();
    menu->addAction(ACT_CHART_SAVE_PNG);
    menu->addAction(ACT_CHART_SAVE_PDF);
    menu->addSeparator();
    menu->addAction(ACT_CHART_PRINT);
    return menu;
}

void TChartView::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu is built for each request and deleted once exec returns. The actions belong to the
    // view, so they outlive it.
    QMenu *menu = PrepareMenu();
    menu->exec(e->globalPos());
    delete menu;
}

QFont TChartView::exportFont() const
{
    // Files and paper get the window's typeface at a size made for reading
    // on a page, whatever size the window uses.
    QFont f = m_font;
    f.setPointSize(10);
    return f;
}

bool TChartView::SaveAs(const QString &path)
{
    QString error;
    // On failure the folder is left unchanged, and the message box shows the text SaveChart put
    // into error.
    if (!SaveChart(m_chart, path, exportFont(), &error)) {
        ShowError(QString(), error);
        return false;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    return true;
}

void TChartView::SaveAsExecute(TChartFormat format)
{
    // With nothing to export the dialog is not opened; the actions are disabled then as well.
    if (m_chart.IsEmpty())
        return;
    const bool pdf = format == TChartFormat::Pdf;
    const QString suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("png");
    const QString filter = pdf ? QStringLiteral("Документ PDF (*.pdf)") : QStringLiteral("Рисунок PNG (*.png)");
    QString path = SaveFileDialog()(this, QStringLiteral("Сохранить график"), filter, suffix);
    if (path.isEmpty())
        return;
    // The format asked for, whatever suffix was typed.
    if (ChartFormatOf(path) != format)
        path += u'.' + suffix;
    SaveAs(path);
}

bool TChartView::PrintTo(QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer)) {
        ShowError(QString(), QStringLiteral("Не удалось начать печать."));
        return false;
    }
    TChartPainter painter(m_chart, exportFont());
    // The painter's origin is the corner of the printable area.
    painter.Paint(p, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    // end() decides the result, so a failure while finishing the job returns false without a
    // message box.
    return p.end();
}

void TChartView::PrintExecute()
{
    if (m_chart.IsEmpty())
        return;
    // High resolution and landscape are only presets; the dialog can still change them before
    // PrintTo draws.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Реперторизация ") + m_chart.Title());
    if (!PrintDialog()(this, printer))
        return;
    PrintTo(printer);
}
