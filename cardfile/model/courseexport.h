#pragma once

#include <QFont>
#include <QImage>
#include <QString>

class TTreatmentCourse;

// A course of treatment as a file: a PNG picture or an A4 landscape PDF page,
// both drawn by TCoursePainter. Files are written atomically: a failure
// leaves the old file.

// The course in a picture width logical pixels wide at the given scale, as
// tall as its rows need.
QImage RenderCourseImage(const TTreatmentCourse &course, const QString &title, const QFont &font, int width = 1400,
                         int scale = 1);
QByteArray CoursePdfBytes(const TTreatmentCourse &course, const QString &title, const QFont &font);
// Writes the course in the format the path's suffix names (png or pdf); false
// with a message in *error (Russian, for a message box) otherwise.
bool SaveCourse(const TTreatmentCourse &course, const QString &title, const QString &path, const QFont &font,
                QString *error);
// "Ход лечения: " and the patient's name.
QString CourseTitle(const QString &fio);
