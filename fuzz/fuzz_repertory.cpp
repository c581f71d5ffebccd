// The repertory text: the loader (over the unscrambled bytes in memory), then what the windows do with
// the tree (names, sections, searches, remedy names, the word search and a repertorization).
#include "fuzzsupport.h"

#include "repertory/model/repertorypage.h"
#include "repertory/model/wordquery.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TRepertoryPage page;
    page.Setup(QString(), 0);
    page.Repertory.Load(Fuzz::input(data, size).toByteArray());
    page.Installed = true;
    TRepertory &rep = page.Repertory;

    // A few records from each end: the full names walk their siblings.
    QStringList ids;
    const int count = rep.RecordCount();
    for (int i = 0; i < count; ++i) {
        if (i == 64 && count > 128)
            i = count - 64;
        const TSymptom *s = rep.Record(i);
        const QString id = s->Id();
        rep.SymptomFullName(id, true, false);
        rep.SymptomFullName(id, false, true);
        s->RemedyNames();
        TRepertory::PageOf(s);
        if (s->HasRemedies() && ids.size() < 30)
            ids << id;
    }
    for (int n = 0; n < rep.TopCount() && n < 64; ++n) {
        rep.SectionHeaderOf(rep.Top(n)->Caption(), n);
        rep.SymptomCount(1, n, 0);
        rep.SymptomCount(2, n, 0);
    }
    rep.BuildAllRemedyNames();
    rep.FindByPage(1);
    rep.FindByName(QStringLiteral("боль"), true);
    for (int i = 0; i < rep.RemedyNameCount() && i < 64; ++i)
        rep.FindRemedyName(rep.RemedyName(i));

    // The word search, with a query taken from the input's first line: the
    // index must find exactly what the rules find in the full names.
    page.BuildWordIndex();
    const QByteArrayView in = Fuzz::input(data, size);
    const qsizetype eol = in.indexOf('\n');
    const QString firstLine = Cp1251::decode(in.data(), std::min<qsizetype>(eol < 0 ? in.size() : eol, 200));
    for (const QString &q :
         {firstLine, QStringLiteral("боль"), QStringLiteral("\"a b\" -c"), QStringLiteral("е -\"в ё\"")}) {
        const TWordQuery query(q);
        QStringList found;
        for (const TSymptom *s : page.SearchWords(query))
            found << s->Id();
        if (count > 400)
            continue;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            const TSymptom *s = rep.Record(i);
            if (rep.FindSymptomById(s->Id()) != s)
                continue;
            const QString name = StripMarkup(rep.SymptomFullName(s->Id(), false, false));
            query.Highlights(name);
            if (query.Matches(name))
                expected << s->Id();
        }
        if (found != expected)
            std::abort();
    }

    page.SetChosenSymptoms(ids);
    page.ListChosenTree(ids);
    page.Sort = TSortOrder::ByName;
    page.Repertorize();
    page.FilterFull = true;
    page.Repertorize();
    return 0;
}
