#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The lines of a reference text as a string list reads them: split at CR LF,
// a lone CR or a lone LF; a final line break ends the last line and adds no
// empty line.
QStringList SplitTextLines(QStringView text);

// A reference text file's bytes (Windows-1251) as text.
QString DecodeReferenceText(QByteArrayView bytes);

// A text file of the data holds no control character but tab, CR and LF; a
// damaged one (random bytes) does, and yields no item.
bool IsPlainText(QStringView text);
