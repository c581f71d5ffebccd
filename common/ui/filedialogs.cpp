#include "filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void KeepQtDialogStateInMemory()
{
    static const bool done = [] {
        // A folder that can never exist: Qt's own user settings (the file
        // dialog's history, the colour dialog's custom colours) are read from
        // nowhere and their writes fail quietly. The suite itself keeps its
        // settings in its ini files, never through QSettings.
        const QString nowhere = QStringLiteral("/dev/null/suite-keeps-no-qt-settings");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    Q_UNUSED(done);
}

QString DefaultDialogFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString AskFileName(QWidget *parent, const TFileRequest &request, QString *selectedFilter)
{
    KeepQtDialogStateInMemory();
    QString start = request.start;
    if (start.isEmpty())
        start = DefaultDialogFolder();
    else if (!QDir::isAbsolutePath(start))
        start = DefaultDialogFolder() + u'/' + start;
    QFileDialog dialog(parent, request.caption, start, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.showHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}
