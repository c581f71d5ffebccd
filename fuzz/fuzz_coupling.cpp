// The remedy comparison's books: a book file, its ".ndx" index and the
// correspondence rules in one input separated by FileSeparator lines. The
// entries are listed for a base remedy with and without a list to compare,
// then every listed article and sub-section list is read as the window would.
#include "fuzzsupport.h"

#include "common/model/rtfreader.h"
#include "repertory/model/couplingmodel.h"
#include "repertory/model/remedytables.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    TRemedyTables tables;
    tables.LoadRemedyTexts({}, files[2], {});
    QStringList compare = {QStringLiteral("ars"), QStringLiteral("calc"), QStringLiteral("sulph'")};
    for (const bool all : {true, false}) {
        TCouplingModel model;
        model.Matches = [&](const QString &r, const QString &n) { return tables.RemedyMatchesBookName(r, n); };
        model.Open(QStringLiteral("calc"), all ? nullptr : &compare);
        model.LoadBookBytes(0, files[0], &files[1]);
        for (int i = 0; i < model.ItemCount() && i < 16; ++i) {
            QByteArray rtf;
            QString error;
            // The RTF reader has a harness of its own: one article is laid out
            // here, the rest only read (layout is most of an input's time).
            if (model.ReadArticle(i, &rtf, &error) && i == 0 && all) {
                QTextDocument doc;
                TRtfReader::read(rtf, &doc, &error);
            }
            model.SubSections(i);
            model.SetTicked(i, true);
        }
        model.PanelItems();
        model.FindEntry(QStringLiteral("C"));
        model.RememberTicks();
        if (model.ItemCount() > 1)
            model.RemoveEntry(1);
    }
    return 0;
}
