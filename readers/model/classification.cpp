/*
 * Fills a TReaderTree from the classification file's records, either from a path or from an open
 * device. Both entry points put the tree into load mode and start the reader. fillTree then adds
 * each record's text at its level, always ends the load, and shows the reader's error once.
 */
#include "classification.h"

#include "readers/model/readerfile.h"
#include "readers/model/readertree.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"

namespace {

// Reads the records of a file whose start reported status.
bool fillTree(TReaderTree &tree, TReaderFile &file, TReaderFile::Status status)
{
    if (status == TReaderFile::Status::Ok) {
        TReaderRecord record;
        while (file.next(record))
            tree.addAtLevel(record.field3, Classification::MaxLevel, Cp1251::decode(record.text));
    }
    // endLoad runs whether or not the start succeeded, closing the beginLoad made by either
    // caller.
    tree.endLoad();
    if (file.status() != TReaderFile::Status::Ok) {
        ShowError(Classification::errorCaption(), file.errorText(TReaderFile::dataKind()));
        return false;
    }
    return true;
}

} // namespace

bool LoadClassification(TReaderTree &tree, const QString &path)
{
    TReaderFile file;
    tree.beginLoad();
    const TReaderFile::Status status = file.open(path);
    return fillTree(tree, file, status);
}

bool LoadClassification(TReaderTree &tree, QIODevice *device)
{
    TReaderFile file;
    tree.beginLoad();
    const TReaderFile::Status status = file.start(device);
    return fillTree(tree, file, status);
}
