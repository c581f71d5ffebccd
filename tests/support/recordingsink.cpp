#include "recordingsink.h"

MsgButton RecordingSink::show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons)
{
    entries.append({kind, caption, text, MB_None});
    if (!answers.isEmpty())
        return answers.takeFirst();
    for (int b = MB_Ok; b <= MB_Last; b <<= 1)
        if (buttons & b)
            return static_cast<MsgButton>(b);
    return MB_Ok;
}

MsgButton RecordingSink::ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                             MsgButton defaultButton)
{
    entries.append({kind, caption, text, defaultButton});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Once the script runs out, a question with a default gets it: that is
    // what a person pressing Enter does.
    if (buttons & defaultButton)
        return defaultButton;
    for (int b = MB_Ok; b <= MB_Last; b <<= 1)
        if (buttons & b)
            return static_cast<MsgButton>(b);
    return MB_Ok;
}

QStringList RecordingSink::texts() const
{
    QStringList out;
    for (const auto &e : entries)
        out << e.text;
    return out;
}
