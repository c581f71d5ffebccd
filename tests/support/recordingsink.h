#pragma once

#include "common/model/messages.h"

#include <QList>
#include <QString>

// Records every message and answers confirmations from a script
// (the first offered button once the script runs out).
class RecordingSink : public MessageSink
{
public:
    struct Entry
    {
        MsgKind kind;
        QString caption;
        QString text;
        MsgButton defaultButton = MB_None; // the answer Enter gives; MB_None: the first button
    };

    RecordingSink() { SetMessageSink(this); }
    ~RecordingSink() override { SetMessageSink(nullptr); }

    MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) override;
    MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                  MsgButton defaultButton) override;

    QList<Entry> entries;
    QList<MsgButton> answers;

    QStringList texts() const;
    void clear() { entries.clear(); }
};
