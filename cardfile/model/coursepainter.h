#pragma once

#include "treatmentcourse.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QRect>

#include <vector>

class QPaintDevice;
class QPainter;

// Lays out and draws a course of treatment into any paint device: the
// window, a picture, a PDF page and a printed page all go through Paint, so
// they look the same. Every distance follows from the font's height on the
// device. It lives beside the model (QtGui only) because datatool draws
// courses without widgets.
//
// Top to bottom: the title with the legend of the states; the prescription
// band (one colour per remedy, a dark mark where a treatment cycle starts);
// one row per followed symptom with its cells at their dates; the date axis
// with a mark per visit (hollow for a planned one) and today's line; the
// first complaint line of each visit under its date.
class TCoursePainter
{
public:
    TCoursePainter(const TTreatmentCourse &course, const QString &title, const QFont &font);

    // The day drawn as "today" (tests fix it).
    void SetToday(const QDate &today) { m_today = today; }

    void Layout(const QRect &area, const QPaintDevice *device = nullptr);
    // Lays out for the painter's device and draws into area.
    void Paint(QPainter &p, const QRect &area);
    // The height the course wants at a width, rows at their natural pitch.
    int PreferredHeight(int width, const QPaintDevice *device = nullptr) const;

    // ---- the geometry of the last layout
    int XOf(const QDate &date) const;
    QRect CellRect(int row, int cell) const;
    QRect RowRect(int row) const;
    QRect BandRect() const { return m_band; }
    QRect AxisRect() const { return m_axis; }
    // The cell under a point: false when there is none.
    bool CellAt(const QPoint &pos, int *row, int *cell) const;
    // The visit whose mark, date or complaint is under a point; -1 elsewhere.
    int VisitAt(const QPoint &pos) const;
    // The prescription under a point in the band; -1 elsewhere.
    int PrescriptionAt(const QPoint &pos) const;
    // Tooltips: date, days since the prescription, state, text and source.
    QString CellToolTip(int row, int cell) const;
    QString VisitToolTip(int visit) const;
    QString PrescriptionToolTip(int prescription) const;
    QString ToolTipAt(const QPoint &pos) const;

    // The colour of a remedy's part of the band.
    static QColor RemedyColour(int index);
    static QString EmptyText();

private:
    struct Label
    {
        QRect rect;
        int visit = -1;
        QString text;
    };

    void paintHeader(QPainter &p) const;
    int legendWidth(const QFontMetrics &fm) const;
    int labelWidthFor(const QFontMetrics &fm, int innerWidth) const;

    const TTreatmentCourse &m_course;
    QString m_title;
    QFont m_font;
    QFont m_bold;
    QFont m_small;
    QDate m_today;
    QRect m_area;
    QRect m_header;
    QRect m_band;
    QRect m_rowsRect;
    QRect m_axis;
    int m_unit = 12;
    int m_pitch = 14;
    int m_left = 0, m_right = 1; // the time scale's extent in x
    qint64 m_day0 = 0, m_day1 = 1;
    bool m_legendBelow = false;
    std::vector<std::vector<QRect>> m_cells;
    std::vector<QRect> m_preps;
    std::vector<QPoint> m_marks; // per visit: its mark's centre
    std::vector<Label> m_dates;  // the date labels drawn
    std::vector<Label> m_complaints;
};
