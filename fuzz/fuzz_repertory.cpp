// The repertory text: the loader (over the unscrambled bytes in memory), then what the windows do with
// the tree (names, sections, searches, remedy names and a repertorization).
#include "fuzzsupport.h"

#include "repertory/model/repertorypage.h"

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

    page.SetChosenSymptoms(ids);
    page.ListChosenTree(ids);
    page.Sort = TSortOrder::ByName;
    page.Repertorize();
    page.FilterFull = true;
    page.Repertorize();
    return 0;
}
