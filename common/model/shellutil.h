#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// The code OpenDocument returns when the document was handed to its
// application; codes up to 32 are failures.
constexpr int ShellOpenOk = 42;

// Opens a file or a web address with the desktop's application for it. A
// missing file (code 2), a missing folder (3) or no application for it (31)
// shows an error box captioned "Запуск" with the path and the reason. Returns
// ShellOpenOk or the failure code.
int OpenDocument(QObject *owner, const QString &pathOrAddress);

// The English reason of a failure code, empty for codes without one.
QString ShellErrorText(int code);

// Hands a local file to the desktop's application for it, without a message
// box; false when none takes it. Uses the replaced opener in tests.
bool OpenWithDesktop(const QString &path);

// Hands a web address to the desktop's browser, without a message box; false
// when none takes it. Uses the replaced opener in tests.
bool OpenWebAddress(const QUrl &url);

// Tests replace the desktop opener; nullptr restores it.
void SetDocumentOpener(std::function<bool(const QUrl &)> opener);

// Starts program with the arguments of argumentText (split as a command line,
// no shell involved). With wait, blocks until the program ends. False when
// the path is empty or the program cannot be started. A minimised start is up
// to the desktop: the flag is accepted for callers but has no effect here.
bool RunProgram(const QString &programPath, const QString &argumentText, bool minimised, bool wait);
