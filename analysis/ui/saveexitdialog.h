#pragma once

#include <QDialog>

// A window of a visit's questioning or analysis, left with "Сохранить" or
// "Выход". In the editable mode (1) "Выход" — and Esc and the close button —
// asks "Сохранить изменения?" first; "Да" saves, "Нет" leaves, "Отмена"
// stays. In any other mode it just leaves.
class TSaveExitDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    int Mode() const { return m_mode; }

    void ACT_SAVEExecute();
    void ACT_EXITExecute();
    void reject() override;

protected:
    // Puts the text of an open cell editor into its grid before saving.
    virtual void CommitEdits() {}
    // Whether there is anything to save (the editable mode, by default).
    virtual bool CanSave() const { return m_mode == 1; }

    int m_mode = 1;

private:
    bool m_leaving = false;
};
