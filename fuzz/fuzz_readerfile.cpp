// The record index every reader file begins with, read from memory.
#include "fuzzsupport.h"

#include "readers/model/readerfile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // QBuffer reads from a QByteArray it points to, so the input is copied into one that outlives
    // the buffer.
    QByteArray bytes = Fuzz::input(data, size).toByteArray();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReaderFile file;
    // Records are read only when start accepts the index, and each one is discarded.
    if (file.start(&in) == TReaderFile::Status::Ok) {
        TReaderRecord r;
        while (file.next(r)) {
        }
    }
    // The error text is built whatever start returned.
    file.errorText(TReaderFile::dataKind());
    return 0;
}
