// The course of treatment drawn from a visit file: whatever the visits hold,
// the course is built, sorted and drawn without a crash, and what it says
// stays within itself (every cell and prescription points at a visit it has,
// cells in date order, the counts agree).
#include "fuzzsupport.h"

#include "cardfile/model/coursepainter.h"
#include "cardfile/model/receptionfile.h"
#include "cardfile/model/treatmentcourse.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

void checkCourse(const TTreatmentCourse &course, size_t entries)
{
    const qsizetype visits = course.Visits().size();
    FUZZ_CHECK(size_t(visits) <= entries);
    for (const TTreatmentCourse::Visit &v : course.Visits())
        FUZZ_CHECK(v.Entry >= 0 && size_t(v.Entry) < entries);
    for (const TTreatmentCourse::Prescription &p : course.Prescriptions()) {
        FUZZ_CHECK(p.Visit >= 0 && p.Visit < visits);
        FUZZ_CHECK(p.Colour >= 0 && p.Colour < qMax(1, course.RemedyCount()));
        FUZZ_CHECK(!p.Until.isValid() || !p.Date.isValid() || p.Until >= p.Date);
    }
    int cells = 0;
    for (const TTreatmentCourse::Row &r : course.Rows()) {
        cells += int(r.Cells.size());
        for (qsizetype i = 0; i < r.Cells.size(); ++i) {
            const TTreatmentCourse::Cell &c = r.Cells[i];
            FUZZ_CHECK(c.Visit >= -1 && c.Visit < visits);
            FUZZ_CHECK(c.From >= 0 && c.From < TTreatmentCourse::SourceCount);
            FUZZ_CHECK(i == 0 || !c.Date.isValid() || !r.Cells[i - 1].Date.isValid() || r.Cells[i - 1].Date <= c.Date);
        }
    }
    FUZZ_CHECK(cells == course.CellCount());
    FUZZ_CHECK(course.TextLines().size() == course.CellCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCartItem card;
    ParseReceptions(Fuzz::input(data, size), card);
    std::vector<const TReceptionItem *> entries;
    for (const auto &r : card.Receptions)
        entries.push_back(r.get());
    entries = TTreatmentCourse::EntriesByDay(std::move(entries));
    FUZZ_CHECK(entries.size() == card.Receptions.size());

    TTreatmentCourse course;
    course.Build(entries);
    checkCourse(course, entries.size());
    const int cells = course.CellCount();
    course.Sort(TTreatmentCourse::Order::FirstAppearance);
    FUZZ_CHECK(course.CellCount() == cells);
    course.Sort(TTreatmentCourse::Order::Sections);
    checkCourse(course, entries.size());

    // Drawn on a page of bounded size, however long the course.
    TCoursePainter painter(course, QStringLiteral("Курс"), QFont(QStringLiteral("DejaVu Sans"), 8));
    painter.SetToday(QDate(2025, 6, 1));
    QImage page(480, qBound(160, painter.PreferredHeight(480), 640), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        painter.Paint(p, page.rect());
    }
    for (int y = 0; y < page.height(); y += 37)
        painter.ToolTipAt(QPoint((y * 7) % page.width(), y));
    return 0;
}
