// The remedy list, the correspondence file and the class file of a
// repertory, in one input separated by FileSeparator lines.
#include "fuzzsupport.h"

#include "repertory/model/remedytables.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    TRemedyTables t;
    t.LoadRemedyTexts(files[0], files[1], files[2]);
    // Ask about a bounded number of the names the files hold.
    for (int i = 0; i < t.Correspondences.size() && i < 64; ++i) {
        const TPrepCorrect &c = t.Correspondences[i];
        t.RemedyMatchesBookName(c.Key, c.Word1 + u' ' + c.Word2 + QStringLiteral(" (x) - y."));
        t.RemedyInClass(c.Key, QStringLiteral("РП"));
    }
    for (int i = 0; i < t.RemedyList.size() && i < 64; ++i) {
        t.RemedyInClass(t.RemedyList[i], QStringLiteral("ОВП"));
        t.RemedyInClass(t.RemedyList[i] + u'=', QString());
    }
    return 0;
}
