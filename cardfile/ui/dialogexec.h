#pragma once

#include <QString>

#include <functional>

class QDialog;

// The card file's modal windows are shown through these, so that tests can
// fill a dialog and answer it without a modal loop.

// Shows the dialog modally and returns its result (QDialog::exec by default).
std::function<int(QDialog *)> &DialogExec();
int ExecDialog(QDialog *dialog);

// The deletion confirmation for a patient (ConfirmDelete by default).
std::function<bool(const QString &)> &ConfirmDeleteFn();
