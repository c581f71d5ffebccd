#pragma once

#include "common/model/messages.h"

// Shows messages as modal message boxes owned by the active window and kept on top.
class MessageBoxSink : public MessageSink
{
public:
    MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) override;
    MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                  MsgButton defaultButton) override;
};
