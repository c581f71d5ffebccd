#pragma once

#include <QString>

// Every error, warning, information box and confirmation of the programs goes
// through one replaceable sink: the programs install the message-box sink,
// tests install a recorder with scripted answers.
enum class MsgKind { Error, Warning, Info, Confirm };

enum MsgButton {
    MB_None = 0,
    MB_Ok = 0x1,
    MB_Cancel = 0x2,
    MB_Yes = 0x4,
    MB_No = 0x8,
    MB_Abort = 0x10,
    MB_Retry = 0x20,
    MB_Ignore = 0x40,
    MB_Refresh = 0x80,  // "Обновить": read again what another workplace changed
    MB_Last = MB_Refresh,
};
using MsgButtons = int;

class MessageSink
{
public:
    virtual ~MessageSink() = default;
    // Shows a box and returns the button pressed (MB_Ok for plain boxes).
    virtual MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) = 0;
    // The same with a default answer other than the first button offered (a
    // question whose first answer throws something away). Sinks that cannot
    // tell a default fall back to show().
    virtual MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                          MsgButton /*defaultButton*/)
    {
        return show(kind, caption, text, buttons);
    }
};

// The sink in use; nullptr restores the default one, which writes to stderr
// and answers the first button offered.
void SetMessageSink(MessageSink *sink);
MessageSink *CurrentMessageSink();

// An empty caption becomes "Ошибка".
void ShowError(const QString &caption, const QString &text);
void ShowWarning(const QString &text);
void ShowInfo(const QString &text);
// Sounds the default beep (in the sink), then asks; returns the button pressed.
MsgButton AskConfirm(const QString &text, MsgButtons buttons);
// The same with defaultButton as the answer Enter gives.
MsgButton AskConfirm(const QString &text, MsgButtons buttons, MsgButton defaultButton);
