#pragma once

#include "cardfile/model/treatmentcourse.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QWidget;
class TCoursePainter;
struct TReceptionItem;

// "Ход лечения": a patient's visits, prescriptions and symptom states on one
// time scale, drawn by TCoursePainter as the files and the printer get it.
// It only reads the visits: a click on a visit's date opens that visit
// read-only through OpenVisit.
class TFormCourse : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCourse(QWidget *parent = nullptr);
    ~TFormCourse() override;

    // entries: the card window's list (sorted by day).
    void ShowCourse(const std::vector<const TReceptionItem *> &entries, const QString &fio);
    const TTreatmentCourse &Course() const { return m_course; }
    // The painter as the window last laid it out (canvas coordinates).
    const TCoursePainter &Painter() const { return *m_painter; }
    QWidget *Canvas() const { return m_canvas; }
    QString StatusText() const;

    void SetOrder(TTreatmentCourse::Order order);
    // Files get the course as the window shows it, in the export font.
    bool SaveAs(const QString &path);
    bool PrintTo(QPrinter &printer);
    void SaveAsExecute();
    void PrintExecute();

    // Opens the visit at an entry position of the list given to ShowCourse.
    std::function<void(int entry)> OpenVisit;

    // Seams for tests: the save dialog (caption, filter) -> path, and the print dialog.
    static std::function<QString(QWidget *, const QString &, const QString &)> &SaveFileDialog();
    static std::function<bool(QWidget *, QPrinter &)> &PrintDialog();

    QComboBox *CBOrder;
    QPushButton *BPrint;
    QPushButton *BSaveAs;
    QPushButton *BClose;
    QLabel *LStatus;

private:
    friend class TCourseCanvas;
    void visitClicked(int visit);
    QFont exportFont() const;

    TTreatmentCourse m_course;
    QString m_title;
    std::unique_ptr<TCoursePainter> m_painter;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
};
