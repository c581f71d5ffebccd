#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

class QPaintDevice;
class QPainter;
class QRect;
class TRemedyChart;

// A remedy chart as a file: a PNG picture or a one-page PDF, both drawn by
// TChartPainter. Files are written atomically: a failure leaves the old file.

enum class TChartFormat { Unknown, Png, Pdf };

// By the file's suffix, in any case.
TChartFormat ChartFormatOf(const QString &path);
// The font charts are drawn with outside the window.
QFont DefaultChartFont();
// The chart in a picture width logical pixels wide at the given scale (2: a
// picture twice as fine as the screen), as tall as its rows need.
QImage RenderChartImage(const TRemedyChart &chart, const QFont &font, int width = 1000, int scale = 2);
QByteArray ChartPdfBytes(const TRemedyChart &chart, const QFont &font);
// Writes the chart in the format its suffix names; false with a message in
// *error (Russian, for a message box) otherwise.
bool SaveChart(const TRemedyChart &chart, const QString &path, const QFont &font, QString *error);
// A page drawn by one painter, as the chart and the course of treatment are:
// the height it needs at a width on a device, and the drawing itself.
struct TPainterDrawing
{
    std::function<int(int width, const QPaintDevice *device)> preferredHeight;
    std::function<void(QPainter &p, const QRect &area)> paint;
};
// The drawing in a picture width logical pixels wide at the given scale, as
// tall as it needs up to maxHeight device pixels.
QImage RenderDrawingImage(const TPainterDrawing &drawing, int width, int scale, int minWidth, int maxHeight);
// One A4 landscape PDF page; creator left out when empty.
QByteArray DrawingPdfBytes(const TPainterDrawing &drawing, const QString &title, const QString &creator);
// Writes picture() as PNG or pdf() by the path's suffix, atomically; false
// with pictureFailed, or wrongFormat followed by the quoted path, or the write
// error in *error.
bool SaveDrawing(const QString &path, const std::function<QImage()> &picture, const std::function<QByteArray()> &pdf,
                 const QString &pictureFailed, const QString &wrongFormat, QString *error);

// OUT.png for the one page with chosen rubrics, OUT_Орвел.png and
// OUT_Тамск.png when both pages are written.
QString ChartFileForPage(const QString &path, int pageIndex, bool severalPages);
