#include "recordingsink.h"

MsgButton RecordingSink::show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons)
{
    entries.append({kind, caption, text});
    if (!answers.isEmpty())
        return answers.takeFirst();
    for (int b = MB_Ok; b <= MB_Ignore; b <<= 1)
        if (buttons & b)
            return static_cast<MsgButton>(b);
    return MB_Ok;
}

MsgButton RecordingSink::ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                             MsgButton defaultButton)
{
    const MsgButton pressed = show(kind, caption, text, buttons);
    entries.last().defaultButton = defaultButton;
    return pressed;
}

QStringList RecordingSink::texts() const
{
    QStringList out;
    for (const auto &e : entries)
        out << e.text;
    return out;
}
