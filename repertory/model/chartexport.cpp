/*
 * Turns drawings into PNG or PDF bytes and writes them to disk. A TPainterDrawing pairs a height
 * function with a paint function. RenderDrawingImage and DrawingPdfBytes drive such a drawing onto
 * a picture or a PDF page, and SaveDrawing picks the format from the suffix and writes atomically.
 * The chart functions wrap a TChartPainter in a drawing that holds the painter by reference, so
 * the drawing must not outlive it.
 */
#include "chartexport.h"

#include "chartpainter.h"
#include "remedychart.h"

#include "common/model/safewrite.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

constexpr int ScreenDpi = 96;

void setDpi(QImage &image, int dpi)
{
    // Dots per metre from dots per inch, an inch being 0.0254 m, rounded to the nearest: 96 dpi
    // gives 3780.
    const int perMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(perMeter);
    image.setDotsPerMeterY(perMeter);
}

} // namespace

TChartFormat ChartFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return TChartFormat::Png;
    if (suffix == QLatin1String("pdf"))
        return TChartFormat::Pdf;
    return TChartFormat::Unknown;
}

QFont DefaultChartFont()
{
    // The DejaVu fonts come with the suite's dependencies and have Cyrillic.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    return font;
}

QImage RenderDrawingImage(const TPainterDrawing &drawing, int width, int scale, int minWidth, int maxHeight)
{
    // Scale is kept to 1 through 8 and width to minWidth through 8000, which bounds the picture's
    // size.
    scale = std::clamp(scale, 1, 8);
    width = std::clamp(width, minWidth, 8000);
    // A finer picture is one of a higher resolution: the font in points grows
    // with it and so does everything measured from it.
    QImage probe(1, 1, QImage::Format_RGB32);
    setDpi(probe, ScreenDpi * scale);
    const int height = drawing.preferredHeight(width * scale, &probe);
    // The height is capped at maxHeight device pixels, and the drawing is then painted into the
    // image's own, possibly shorter, rectangle.
    QImage image(width * scale, std::min(height, maxHeight), QImage::Format_RGB32);
    setDpi(image, ScreenDpi * scale);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawing.paint(p, image.rect());
    return image;
}

QByteArray DrawingPdfBytes(const TPainterDrawing &drawing, const QString &title, const QString &creator)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 300 dpi, writer.width() and height() are the page's printable area in those device
        // pixels, and the drawing is painted into that area.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
        writer.setTitle(title);
        if (!creator.isEmpty())
            writer.setCreator(creator);
        QPainter p(&writer);
        drawing.paint(p, QRect(0, 0, writer.width(), writer.height()));
    }
    return bytes;
}

bool SaveDrawing(const QString &path, const std::function<QImage()> &picture, const std::function<QByteArray()> &pdf,
                 const QString &pictureFailed, const QString &wrongFormat, QString *error)
{
    QByteArray bytes;
    switch (ChartFormatOf(path)) {
    case TChartFormat::Png: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is rendered only for PNG and the PDF is built only for PDF, so the callers
        // pass the work as functions rather than as results.
        if (!picture().save(&buffer, "PNG")) {
            *error = pictureFailed;
            return false;
        }
        break;
    }
    case TChartFormat::Pdf:
        bytes = pdf();
        break;
    case TChartFormat::Unknown:
        *error = wrongFormat + u'"' + path + u'"';
        return false;
    }
    QString reason;
    if (!WriteFileAtomic(path, bytes, &reason)) {
        *error = QStringLiteral("Ошибка записи в файл: \"") + path + QStringLiteral("\".\r") + reason;
        return false;
    }
    return true;
}

namespace {

TPainterDrawing chartDrawing(TChartPainter &painter)
{
    // Both lambdas capture the painter by reference; it lives only as long as the caller's
    // TChartPainter.
    return {[&painter](int width, const QPaintDevice *device) { return painter.PreferredHeight(width, device); },
            [&painter](QPainter &p, const QRect &area) { painter.Paint(p, area); }};
}

} // namespace

QImage RenderChartImage(const TRemedyChart &chart, const QFont &font, int width, int scale)
{
    TChartPainter painter(chart, font);
    // The chart picture is at least 200 logical pixels wide and at most 20000 device pixels tall.
    return RenderDrawingImage(chartDrawing(painter), width, scale, 200, 20000);
}

QByteArray ChartPdfBytes(const TRemedyChart &chart, const QFont &font)
{
    TChartPainter painter(chart, font);
    return DrawingPdfBytes(chartDrawing(painter), QStringLiteral("Реперторизация ") + chart.Title(),
                           QStringLiteral("Ruzuzavidev"));
}

bool SaveChart(const TRemedyChart &chart, const QString &path, const QFont &font, QString *error)
{
    return SaveDrawing(
        path, [&] { return RenderChartImage(chart, font); }, [&] { return ChartPdfBytes(chart, font); },
        QStringLiteral("Не удалось построить рисунок графика."), QStringLiteral("График сохраняется в файл PNG или PDF: "),
        error);
}

QString ChartFileForPage(const QString &path, int pageIndex, bool severalPages)
{
    if (!severalPages)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The suffix is removed together with its dot before the page tag is added. For "out.png" and
    // tag T this gives "out_T.png", and a path with no suffix just gets "_T" appended.
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + u'_' + TRemedyChart::PageFileTag(pageIndex) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}
