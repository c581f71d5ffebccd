#pragma once

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class QWidget;

// The colour and font dialogs go through these, so tests can answer them.
// nullopt when the user cancels.
std::optional<QColor> PickColor(QWidget *parent, const QColor &initial);
std::optional<QFont> PickFont(QWidget *parent, const QFont &initial);

// Replaces the dialogs (nullptr restores them).
void SetColorPicker(std::function<std::optional<QColor>(QWidget *, const QColor &)> picker);
void SetFontPicker(std::function<std::optional<QFont>(QWidget *, const QFont &)> picker);
