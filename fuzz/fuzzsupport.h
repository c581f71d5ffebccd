#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every harness shares: the Qt application, a message sink that shows
// nothing, and a scratch folder for the loaders that read files by name.
namespace Fuzz {

// Creates the application once (a QGuiApplication on the offscreen platform
// when gui is true, for fonts and documents) and installs the silent sink.
void init(bool gui);

// A private folder of the run, in memory (/dev/shm) when the system has one.
QString scratch();

// Writes bytes to name in the scratch folder; returns the path.
QString writeFile(const QString &name, QByteArrayView bytes);

// The line that separates the files of an input that holds several
// (a data file and its sections file, a card and its receptions).
inline constexpr QByteArrayView FileSeparator = "\n--next-file--\n";

// Splits an input into exactly count files at FileSeparator; missing ones are
// empty, the last one takes the rest.
QList<QByteArray> splitFiles(QByteArrayView data, int count);

// Ends the run with the line of a harness's own check that failed (an
// invariant of what was read, not a crash libFuzzer would see anyway).
[[noreturn]] void checkFailed(int line);

inline QByteArrayView input(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz

#define FUZZ_CHECK(ok) ((ok) ? void() : Fuzz::checkFailed(__LINE__))
