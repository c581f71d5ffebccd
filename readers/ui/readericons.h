#pragma once

#include <QIcon>
#include <QList>

// The tree images of the readers and their command icons, drawn by the program.
namespace ReaderIcons {
// The encyclopedia: 0 an entry, 1 a section.
QList<QIcon> encyclopedia();
// The handbook: 0 a chapter, 1 a disease, 2 a section; further indexes a plain page.
QList<QIcon> handbook();
// "Скопировать": the desktop theme's copy icon, or two overlapping sheets.
QIcon copy();
} // namespace ReaderIcons
