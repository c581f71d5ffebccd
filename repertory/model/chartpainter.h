#pragma once

#include "remedychart.h"

#include <QFont>
#include <QRect>

#include <vector>

class QPaintDevice;
class QPainter;

// Lays out and draws a remedy chart into any paint device: the window, a
// picture, a PDF page or a printed page all go through Paint, so they look
// the same. Every distance follows from the font's height on the device, so
// the chart keeps its proportions at any resolution. It lives beside the
// model (QtGui only) because datatool draws charts without widgets.
//
// Top to bottom: a title line with the page's name and the grade legend, one
// row per bar (differentiation mark, remedy name, the bar split by grade,
// "совп / сумм" after its end) and the "сумм" scale. A comparison of the two
// methods draws two ranked columns instead, a line joining each remedy's two
// places: green where "Малые рубрики" lifts it, red where it drops.
class TChartPainter
{
public:
    TChartPainter(const TRemedyChart &chart, const QFont &font);

    // Computes the geometry for an area of a device (nullptr: the screen).
    void Layout(const QRect &area, const QPaintDevice *device = nullptr);
    // Lays out for the painter's device and draws into area.
    void Paint(QPainter &p, const QRect &area);
    // The height the chart wants at a width, rows at their natural pitch.
    int PreferredHeight(int width, const QPaintDevice *device = nullptr) const;

    // ---- the geometry of the last layout
    // The bar under a point (its whole row), -1 elsewhere.
    int BarAt(const QPoint &pos) const;
    // The row of a bar: mark, name, bar and numbers.
    QRect RowRect(int bar) const;
    // A segment of a bar (empty when its length is 0).
    QRect SegmentRect(int bar, int segment) const;
    // Where a bar of "сумм" 0 starts and where the longest one ends.
    int BarsLeft() const { return m_barsLeft; }
    int BarsRight() const { return m_barsRight; }

private:
    struct Row
    {
        QRect band;   // the whole row
        QRect mark;   // the differentiation mark's box
        QRect name;
        int barTop = 0, barHeight = 0;
        std::vector<int> edges;  // SegmentCount + 1 x positions
    };

    int scaleX(int units) const;
    void paintHeader(QPainter &p) const;
    void paintScale(QPainter &p) const;
    // The two methods side by side (TRemedyChart::BuildComparison).
    void paintComparison(QPainter &p) const;

    const TRemedyChart &m_chart;
    QFont m_font;
    QFont m_bold;
    QRect m_area;
    QRect m_header;
    QRect m_scale;
    int m_unit = 12;       // the font's height on the device
    int m_barsLeft = 0, m_barsRight = 0;
    int m_maxSumm = 1;
    bool m_legendBelow = false;
    std::vector<Row> m_rows;
};
