#include "courseexport.h"

#include "coursepainter.h"
#include "treatmentcourse.h"

#include "repertory/model/chartexport.h"

#include "common/model/safewrite.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

constexpr int ScreenDpi = 96;

void setDpi(QImage &image, int dpi)
{
    const int perMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(perMeter);
    image.setDotsPerMeterY(perMeter);
}

} // namespace

QString CourseTitle(const QString &fio)
{
    return fio.trimmed().isEmpty() ? QStringLiteral("Ход лечения") : QStringLiteral("Ход лечения: ") + fio.trimmed();
}

QImage RenderCourseImage(const TTreatmentCourse &course, const QString &title, const QFont &font, int width, int scale)
{
    scale = std::clamp(scale, 1, 8);
    width = std::clamp(width, 300, 8000);
    // A finer picture is one of a higher resolution: the font in points grows
    // with it and so does everything measured from it.
    QImage probe(1, 1, QImage::Format_RGB32);
    setDpi(probe, ScreenDpi * scale);
    TCoursePainter painter(course, title, font);
    const int height = painter.PreferredHeight(width * scale, &probe);
    QImage image(width * scale, std::min(height, 30000), QImage::Format_RGB32);
    setDpi(image, ScreenDpi * scale);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    painter.Paint(p, image.rect());
    return image;
}

QByteArray CoursePdfBytes(const TTreatmentCourse &course, const QString &title, const QFont &font)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
        writer.setTitle(title);
        QPainter p(&writer);
        TCoursePainter painter(course, title, font);
        painter.Paint(p, QRect(0, 0, writer.width(), writer.height()));
    }
    return bytes;
}

bool SaveCourse(const TTreatmentCourse &course, const QString &title, const QString &path, const QFont &font,
                QString *error)
{
    QByteArray bytes;
    switch (ChartFormatOf(path)) {
    case TChartFormat::Png: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!RenderCourseImage(course, title, font).save(&buffer, "PNG")) {
            *error = QStringLiteral("Не удалось построить рисунок хода лечения.");
            return false;
        }
        break;
    }
    case TChartFormat::Pdf:
        bytes = CoursePdfBytes(course, title, font);
        break;
    case TChartFormat::Unknown:
        *error = QStringLiteral("Ход лечения сохраняется в файл PNG или PDF: \"") + path + u'"';
        return false;
    }
    QString reason;
    if (!WriteFileAtomic(path, bytes, &reason)) {
        *error = QStringLiteral("Ошибка записи в файл: \"") + path + QStringLiteral("\".\r") + reason;
        return false;
    }
    return true;
}
