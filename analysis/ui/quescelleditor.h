#pragma once

#include <QPlainTextEdit>

// The multi-line box laid over a grid cell for editing: F2 and Enter commit,
// Esc cancels, Ctrl+Enter inserts nothing, leaving the box commits.
class TQuesCellEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TQuesCellEditor(QWidget *parent = nullptr);

signals:
    void Commit();
    void Cancel();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};
