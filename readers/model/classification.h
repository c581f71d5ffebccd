#pragma once

#include <QString>

class QIODevice;
class TReaderTree;

// The disease classification: node texts with their levels 0 to 8.
namespace Classification {
constexpr int MaxLevel = 8;
// Caption of every error box of the readers' loaders.
inline QString errorCaption()
{
    return QStringLiteral("Загрузка файла");
}
} // namespace Classification

// Fills the tree from the classification file. Errors are shown with the
// record number; the nodes read before an error stay. Returns false on error.
bool LoadClassification(TReaderTree &tree, const QString &path);
// The same from a device already open (it is not taken over).
bool LoadClassification(TReaderTree &tree, QIODevice *device);
