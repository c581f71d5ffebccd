// The encyclopedia (mmpure): the data file and its ".ndx" sections file in
// one input separated by a FileSeparator line; every article is read and
// laid out as the viewer would.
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
    const QString dataPath = Fuzz::writeFile(QStringLiteral("mmpuredb.dat"), files[0]);
    const QString sectionsPath = Fuzz::writeFile(QStringLiteral("mmpuredb.ndx"), files[1]);
    TEncyclopedia book;
    book.load(dataPath, sectionsPath);
    for (int i = 0; i < book.entryCount() && i < 16; ++i) {
        QByteArray rtf;
        QString error;
        if (book.readArticle(i, &rtf, &error)) {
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
