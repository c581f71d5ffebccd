#pragma once

#include "saveexitdialog.h"

#include <QDialog>

#include <optional>

class QAction;
class QMenu;
class QToolBar;
class TQuesGrid;
class TQuesGridActions;
class TQuesGridView;

// " Целенаправленный опрос": the editor of a reception's targeted
// questioning (the grid of the 34 fixed sections), opened by the reception
// window's "Редактор". Mode 1 edits, mode 2 only shows.
class TFormSimpleQues : public TSaveExitDialog
{
    Q_OBJECT
protected:
    void CommitEdits() override;

public:
    explicit TFormSimpleQues(QWidget *parent = nullptr);
    ~TFormSimpleQues() override;

    // Copies grid in, runs the window modally and, when it was left with
    // "Сохранить", copies the result back (code and extra cells included).
    // True when the grid took the result.
    static bool Edit(QWidget *parent, TQuesGrid &grid, int mode);
    // The same for a stored QUESFULL value: the new value, or nothing on cancel.
    static std::optional<QString> EditQuesFull(QWidget *parent, const QString &quesFull, int mode);

    void SetMode(int mode);
    TQuesGrid *Grid() const { return m_grid; }

    // "Сохранить": commits a pending edit and closes with OK.
    // "Выход": asks "Сохранить изменения?" in editable mode.

    TQuesGridView *StringGridQues0 = nullptr;
    TQuesGridActions *Actions = nullptr;
    QToolBar *ToolBarQues = nullptr;
    QMenu *PopupMenuQues = nullptr;
    QAction *ACT_SAVE = nullptr;
    QAction *ACT_EXIT = nullptr;

public slots:

private:
    TQuesGrid *m_grid;
};
