// The encyclopedia (mmpure): the data file and its ".ndx" sections file in
// one input separated by a FileSeparator line; every article is read, the
// first laid out as the viewer would.
#include "fuzzsupport.h"

#include "common/model/rtfreader.h"
#include "readers/model/encyclopedia.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 2);
    TEncyclopedia book;
    book.loadBytes(files[0], &files[1]);
    for (int i = 0; i < book.entryCount() && i < 16; ++i) {
        QByteArray rtf;
        QString error;
        // The RTF reader has a harness of its own: one article is laid out
        // here, the rest only read (layout is most of an input's time).
        if (book.readArticle(i, &rtf, &error) && i == 0) {
            QTextDocument doc;
            TRtfReader::read(rtf, &doc, &error);
        }
    }
    const int first = book.findFirst(QStringLiteral("А"));
    book.findNext(first, QStringLiteral("А"));
    for (int n = 0; n < book.tree().nodeCount() && n < 64; ++n)
        book.entryOfNode(n);
    return 0;
}
