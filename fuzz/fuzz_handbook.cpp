// The therapeutic handbook (pelmar): the data file, the navigation over its
// tree, and every page unpacked as the web view gets it.
#include "fuzzsupport.h"

#include "common/model/mhtarchive.h"
#include "readers/model/handbook.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    THandbook book;
    book.loadBytes(Fuzz::input(data, size).toByteArray());
    const int nodes = book.tree().nodeCount();
    for (int n = -1; n < nodes && n < 64; ++n) {
        book.previousChapter(n);
        book.nextChapter(n);
        book.previousDisease(n);
        book.nextDisease(n);
        book.previousPart(n);
        book.nextPart(n);
        if (n >= 0 && book.hasPage(n)) {
            const QByteArray page = book.page(n);
            // The web archives have a harness of their own: a few pages are unpacked here.
            if (n < 4) {
                THandbook::pageFileText(page);
                TMhtArchive mht;
                mht.parse(page);
                QString main;
                mht.resources(&main);
            }
        }
    }
    const int first = book.findFirst(QStringLiteral("Б"));
    book.findNext(first, QStringLiteral("Б"));
    return 0;
}
