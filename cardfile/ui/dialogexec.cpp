/*
 * Holds the replaceable functions behind modal dialogs and the delete confirmation; each lives in
 * a function-local static, so a replacement lasts until it is set back.
 */
#include "dialogexec.h"

#include "common/ui/formconfirmdel.h"

#include <QDialog>

std::function<int(QDialog *)> &DialogExec()
{
    static std::function<int(QDialog *)> exec = [](QDialog *d) { return d->exec(); };
    return exec;
}

int ExecDialog(QDialog *dialog)
{
    return DialogExec()(dialog);
}

std::function<bool(const QString &)> &ConfirmDeleteFn()
{
    static std::function<bool(const QString &)> confirm = [](const QString &name) { return ConfirmDelete(name); };
    return confirm;
}
