#include "classification.h"

#include "readers/model/readerfile.h"
#include "readers/model/readertree.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"

bool LoadClassification(TReaderTree &tree, const QString &path)
{
    TReaderFile file;
    tree.beginLoad();
    if (file.open(path) == TReaderFile::Status::Ok) {
        TReaderRecord record;
        while (file.next(record))
            tree.addAtLevel(record.field3, Classification::MaxLevel, Cp1251::decode(record.text));
    }
    tree.endLoad();
    if (file.status() != TReaderFile::Status::Ok) {
        ShowError(Classification::errorCaption(), file.errorText(TReaderFile::dataKind()));
        return false;
    }
    return true;
}
