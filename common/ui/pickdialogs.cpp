/*
 * Routes colour and font choices either to a replacement function, when one is set, or to Qt's
 * standard dialogs. Each replacement lives in a function-local static and stays until it is set
 * again.
 */
#include "pickdialogs.h"

#include <QColorDialog>
#include <QFontDialog>

namespace {

std::function<std::optional<QColor>(QWidget *, const QColor &)> &colorPicker()
{
    static std::function<std::optional<QColor>(QWidget *, const QColor &)> f;
    return f;
}

std::function<std::optional<QFont>(QWidget *, const QFont &)> &fontPicker()
{
    static std::function<std::optional<QFont>(QWidget *, const QFont &)> f;
    return f;
}

} // namespace

std::optional<QColor> PickColor(QWidget *parent, const QColor &initial)
{
    // A set picker answers instead of the dialog, and its optional is returned unchanged.
    if (colorPicker())
        return colorPicker()(parent, initial);
    const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Цвет"));
    // The colour dialog returns an invalid colour on cancel, which becomes nullopt.
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::optional<QFont> PickFont(QWidget *parent, const QFont &initial)
{
    if (fontPicker())
        return fontPicker()(parent, initial);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Шрифт"));
    // The font dialog reports cancel through ok, not through the returned font.
    return ok ? std::optional<QFont>(f) : std::nullopt;
}

void SetColorPicker(std::function<std::optional<QColor>(QWidget *, const QColor &)> picker)
{
    colorPicker() = std::move(picker);
}

void SetFontPicker(std::function<std::optional<QFont>(QWidget *, const QFont &)> picker)
{
    fontPicker() = std::move(picker);
}
