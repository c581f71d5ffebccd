/*
 * Leaves a dialog either by saving (accept) or by exiting (reject), and asks whether to save when
 * CanSave holds. m_leaving marks a leave already decided, so the overridden reject passes it
 * straight to QDialog.
 */
#include "saveexitdialog.h"

#include "common/model/messages.h"

void TSaveExitDialog::ACT_SAVEExecute()
{
    // Saving is possible only in mode 1.
    if (m_mode != 1)
        return;
    CommitEdits();
    m_leaving = true;
    accept();
    m_leaving = false;
}

void TSaveExitDialog::ACT_EXITExecute()
{
    if (CanSave()) {
        CommitEdits();
        // "Отмена", or closing the question, returns without leaving.
        switch (AskConfirm(QStringLiteral("Сохранить изменения?"), MB_Yes | MB_No | MB_Cancel)) {
        case MB_Yes:
            ACT_SAVEExecute();
            return;
        case MB_No:
            break;
        default:
            return;
        }
    }
    m_leaving = true;
    QDialog::reject();
    m_leaving = false;
}

void TSaveExitDialog::reject()
{
    // Esc and the close button leave as "Выход" does.
    if (m_leaving)
        QDialog::reject();
    else
        ACT_EXITExecute();
}
