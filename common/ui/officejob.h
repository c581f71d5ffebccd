#pragma once

#include "common/model/officebridge.h"

// The Office bridge for the windows: runs an export behind the progress
// window ("Запускается Microsoft Word...", "Стоп"), saves the document into
// the export folder, opens it with the desktop's application and, unless
// kept minimised, reports the outcome ("Microsoft Word" / "Microsoft Excel"
// error boxes, the notice as a warning, else the success text).
//
// templateName is the template in the data folder ("Медкарта.dot" finds
// "Медкарта.dotx"); documentPath an existing document to fill instead.
void RunWordJob(const QString &templateName, const QString &documentPath, TWordFill fill,
                const QString &successText, bool keepMinimised, const QString &outputName);
void RunExcelJob(const QString &templateName, const QString &documentPath, TExcelFill fill,
                 const QString &successText, bool keepMinimised, const QString &outputName);
// Both, from a job description.
void RunOfficeJobWindow(const TOfficeJob &job);
// The file the last job saved (empty when none was).
QString LastExportedFile();
