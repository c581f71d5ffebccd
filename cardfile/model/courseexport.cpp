/*
 * Turns a course of treatment into a picture, PDF bytes or a file through the shared chart export
 * helpers. courseDrawing wraps a TCoursePainter's height and paint methods as a TPainterDrawing,
 * and each public function builds its own painter for the course, title and font, then hands that
 * drawing to RenderDrawingImage, DrawingPdfBytes or SaveDrawing.
 */
#include "courseexport.h"

#include "coursepainter.h"
#include "treatmentcourse.h"

#include "repertory/model/chartexport.h"

#include <QPainter>

namespace {

TPainterDrawing courseDrawing(TCoursePainter &painter)
{
    // Both lambdas hold the painter by reference, so the drawing is only valid while the caller's
    // painter lives, which here is the single call it is passed to.
    return {[&painter](int width, const QPaintDevice *device) { return painter.PreferredHeight(width, device); },
            [&painter](QPainter &p, const QRect &area) { painter.Paint(p, area); }};
}

} // namespace

QString CourseTitle(const QString &fio)
{
    // A blank or whitespace-only name gives the bare title; otherwise the name is trimmed.
    return fio.trimmed().isEmpty() ? QStringLiteral("Ход лечения") : QStringLiteral("Ход лечения: ") + fio.trimmed();
}

QImage RenderCourseImage(const TTreatmentCourse &course, const QString &title, const QFont &font, int width, int scale)
{
    TCoursePainter painter(course, title, font);
    return RenderDrawingImage(courseDrawing(painter), width, scale, 300, 30000);
}

QByteArray CoursePdfBytes(const TTreatmentCourse &course, const QString &title, const QFont &font)
{
    TCoursePainter painter(course, title, font);
    return DrawingPdfBytes(courseDrawing(painter), title, QString());
}

bool SaveCourse(const TTreatmentCourse &course, const QString &title, const QString &path, const QFont &font,
                QString *error)
{
    // The picture is built at RenderCourseImage's default width 1400 and scale 1.
    return SaveDrawing(
        path, [&] { return RenderCourseImage(course, title, font); },
        [&] { return CoursePdfBytes(course, title, font); }, QStringLiteral("Не удалось построить рисунок хода лечения."),
        QStringLiteral("Ход лечения сохраняется в файл PNG или PDF: "), error);
}
