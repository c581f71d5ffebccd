#pragma once

#include <QString>

class QFileDevice;

// The reason the system gives for a failed file operation, as our messages
// append it: the common reasons in Russian, anything else as the system
// words it.
QString SystemErrorText(int errnum);

// The same for a reason already put into words (a file's errorString(), a
// library's message): the system's English wording of a common reason
// becomes the Russian one; any other text is returned unchanged.
QString RussianSystemReason(const QString &reason);

// The reason of the last failure of a file, as above.
QString FileErrorText(const QFileDevice &file);
