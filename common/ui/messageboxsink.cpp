/*
 * Maps the MsgButton interface onto a QMessageBox. The kind picks the icon, and Confirm also
 * beeps. The text is converted to LF line breaks and shown as plain text. Buttons are added in
 * table order with Russian captions, and the pressed button is translated back through the same
 * table. show is ask with no default button.
 */
#include "messageboxsink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonMap
{
    MsgButton ours;
    QMessageBox::StandardButton qt;
    const char16_t *text;
};

// The table order is both the order buttons appear and the order in which the default is chosen.
constexpr ButtonMap kButtons[] = {
    {MB_Yes, QMessageBox::Yes, u"Да"},
    {MB_No, QMessageBox::No, u"Нет"},
    {MB_Ok, QMessageBox::Ok, u"OK"},
    {MB_Cancel, QMessageBox::Cancel, u"Отмена"},
    {MB_Abort, QMessageBox::Abort, u"Прервать"},
    {MB_Retry, QMessageBox::Retry, u"Повторить"},
    {MB_Ignore, QMessageBox::Ignore, u"Пропустить"},
    {MB_Refresh, QMessageBox::Reset, u"Обновить"},
};

} // namespace

MsgButton MessageBoxSink::show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons)
{
    return ask(kind, caption, text, buttons, MB_None);
}

MsgButton MessageBoxSink::ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                              MsgButton defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    switch (kind) {
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Info: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirm:
        box.setIcon(QMessageBox::Question);
        QApplication::beep();
        break;
    }
    box.setWindowTitle(caption);
    // Stored texts use CR as the line break.
    QString shown = text;
    // CRLF pairs are replaced first, so each pair becomes one line break rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Texts may hold "<" (markup tags, names): never let them read as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (buttons == MB_None)
        buttons = MB_Ok;
    QAbstractButton *first = nullptr;
    for (const auto &b : kButtons) {
        if (buttons & b.ours) {
            QPushButton *btn = box.addButton(b.qt);
            btn->setText(QString::fromUtf16(b.text));
            // The first added button is the default unless a later one matches defaultButton; with
            // MB_None the first one stays.
            if (!first || b.ours == defaultButton)
                first = btn;
        }
    }
    if (auto *def = qobject_cast<QPushButton *>(first))
        box.setDefaultButton(def);
    box.raise();
    box.activateWindow();
    box.exec();
    // When no table button was clicked, pressed matches no entry and the fallback below decides.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto &b : kButtons)
        if (b.qt == pressed)
            return b.ours;
    // Closed with Escape or the window's close button.
    if (buttons & MB_Cancel)
        return MB_Cancel;
    // After Cancel, No is the fallback, then Ok, which is returned even when Ok was not among the
    // buttons.
    if (buttons & MB_No)
        return MB_No;
    return MB_Ok;
}
