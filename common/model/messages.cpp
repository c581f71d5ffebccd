/*
 * Routes every message box through the sink set by SetMessageSink, which defaults to one that
 * prints to stderr. ShowError, ShowWarning, ShowInfo and AskConfirm fix the kind, caption and
 * buttons of each box and pass them to the sink. The sink's answer is returned unchanged.
 */
#include "common/model/messages.h"

#include <cstdio>

namespace {

class StderrSink : public MessageSink
{
public:
    MsgButton show(MsgKind, const QString &caption, const QString &text, MsgButtons buttons) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        // Answers with the lowest button bit offered: MB_Yes | MB_No gives MB_Yes. When no known
        // bit is set, it answers MB_Ok.
        for (int b = MB_Ok; b <= MB_Last; b <<= 1)
            if (buttons & b)
                return static_cast<MsgButton>(b);
        return MB_Ok;
    }
    MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                  MsgButton defaultButton) override
    {
        const MsgButton first = show(kind, caption, text, buttons);
        // Prints through show, then answers with the default when it is among the buttons offered.
        return (buttons & defaultButton) ? defaultButton : first;
    }
};

StderrSink g_default;
MessageSink *g_sink = &g_default;

} // namespace

void SetMessageSink(MessageSink *sink)
{
    // Null restores the stderr sink, so g_sink is never null and the functions below need no
    // check. The pointer is kept, not owned.
    g_sink = sink ? sink : &g_default;
}

MessageSink *CurrentMessageSink()
{
    return g_sink;
}

void ShowError(const QString &caption, const QString &text)
{
    g_sink->show(MsgKind::Error, caption.isEmpty() ? QStringLiteral("Ошибка") : caption, text, MB_Ok);
}

void ShowWarning(const QString &text)
{
    g_sink->show(MsgKind::Warning, QStringLiteral("Внимание"), text, MB_Ok);
}

void ShowInfo(const QString &text)
{
    g_sink->show(MsgKind::Info, QStringLiteral("Информация"), text, MB_Ok);
}

MsgButton AskConfirm(const QString &text, MsgButtons buttons)
{
    return g_sink->show(MsgKind::Confirm, QStringLiteral("Подтверждение"), text, buttons);
}

MsgButton AskConfirm(const QString &text, MsgButtons buttons, MsgButton defaultButton)
{
    return g_sink->ask(MsgKind::Confirm, QStringLiteral("Подтверждение"), text, buttons, defaultButton);
}
