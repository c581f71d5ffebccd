// RTF documents (articles, case histories) read into a text document.
#include "fuzzsupport.h"

#include "common/model/rtfreader.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = Fuzz::input(data, size);
    TRtfReader::documentEnd(bytes);
    QTextDocument doc;
    QString error;
    TRtfReader::read(bytes, &doc, &error);
    doc.toPlainText();
    return 0;
}
