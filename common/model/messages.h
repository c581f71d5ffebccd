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
};
using MsgButtons = int;

class MessageSink
{
public:
    virtual ~MessageSink() = default;
    // Shows a box and returns the button pressed (MB_Ok for plain boxes).
    virtual MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) = 0;
    // A confirmation whose Enter answer is defaultButton (one of buttons).
    // Sinks that know no default ask as show() does.
    virtual MsgButton ask(const QString &caption, const QString &text, MsgButtons buttons, MsgButton defaultButton)
    {
        Q_UNUSED(defaultButton);
        return show(MsgKind::Confirm, caption, text, buttons);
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
// The same with the button Enter presses; a question that discards stored
// data makes the harmless answer the default.
MsgButton AskConfirm(const QString &text, MsgButtons buttons, MsgButton defaultButton);
