#pragma once

#include "repertory/model/chartexport.h"
#include "repertory/model/remedychart.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPrinter;
class TRepertoryPage;

// The chart of a page's results ("График"): the first remedies of the grid
// as bars split by grade. A click on a bar asks for the remedy's column in
// the grid, a hint lists the rubrics the remedy is found in, and the context
// menu saves the chart as PNG or PDF or prints it. The chart is drawn by the
// same painter as the files and the printed page.
class TChartView : public QWidget
{
    Q_OBJECT
public:
    explicit TChartView(QWidget *parent = nullptr);

    // The page is recomputed under the other method for the comparison.
    void SetPage(TRepertoryPage *page);
    void SetChartFont(const QFont &font);
    // Call after every recomputation (and after a differentiation mark).
    void Refresh();
    const TRemedyChart &Chart() const { return m_chart; }

    // The bar under a point of the widget, -1 elsewhere.
    int BarAt(const QPoint &pos) const;
    QString HintAt(const QPoint &pos) const;
    // The row of a bar as laid out for the widget's size.
    QRect BarRowRect(int bar) const;

    // ---- export and printing
    // Writes the file the suffix names; an error goes to a message box.
    bool SaveAs(const QString &path);
    // Asks for a file name of the format, then writes it.
    void SaveAsExecute(TChartFormat format);
    // Draws the chart on the printer's page.
    bool PrintTo(QPrinter &printer);
    void PrintExecute();
    // The context menu (built, not shown).
    QMenu *PrepareMenu();

    // Replaceable for tests: the save dialog (an empty name means cancelled)
    // and the print dialog (false means cancelled).
    static std::function<QString(QWidget *, const QString &caption, const QString &filter, const QString &suffix)> &
    SaveFileDialog();
    static std::function<bool(QWidget *, QPrinter &)> &PrintDialog();

    QAction *ACT_CHART_SAVE_PNG;
    QAction *ACT_CHART_SAVE_PDF;
    QAction *ACT_CHART_PRINT;
    // Toggle: "Сумма" and "Малые рубрики" side by side instead of the bars.
    QAction *ACT_CHART_COMPARE;

signals:
    // The remedy of a results column was clicked.
    void BarClicked(int column);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool event(QEvent *e) override;

private:
    void updateHeight();
    QFont exportFont() const;

    TRepertoryPage *m_page = nullptr;
    TRemedyChart m_chart;
    QFont m_font;
    QString m_lastFolder;
};
