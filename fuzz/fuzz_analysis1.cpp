// Analysis 1 from a reception: the input is a questioning field, the
// modality records (ANALYSE2) and the symptom complexes (ANALYSE2SK), as
// three files. Whatever they hold, the page loads without a crash, and what
// it writes back reads back the same.
#include "fuzzsupport.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"
#include "common/model/cp1251.h"
#include "common/model/messages.h"

#include <cstdlib>

namespace {

// Lists of the demo's kind: headers, codes, a name with a blank, one that
// reads as a number.
const TModalityLists &lists()
{
    static const TModalityLists l = [] {
        TModalityLists m;
        m.LoadText(QStringLiteral("m=[ВРЕМЯ]\r\nm=утром-1\r\nm=от холода-3\r\nm=в покое\r\nm=1\r\n"
                                  "mi=псора\r\nmi=сикоз\r\nup=функциональный\r\nup=органный\r\n"));
        return m;
    }();
    return l;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    const QString ques = Cp1251::decode(files[0]);
    const QString analyse2 = Cp1251::decode(files[1]);
    const QString analyse2sk = Cp1251::decode(files[2]);

    // One code cell on its own: decoding what was encoded changes nothing.
    const TMSymptom cell = TMSymptom::Decode(analyse2);
    const TMSymptom again = TMSymptom::Decode(cell.Encode());
    for (int k = 1; k <= TMSymptom::KindCount; ++k) {
        check(again.Names(k) == cell.Names(k));
        for (const QString &name : cell.Names(k).mid(0, 8))
            for (int f = TMSymptom::FieldClass; f <= TMSymptom::FieldRepertory; ++f)
                check(again.Value(k, name, f) == cell.Value(k, name, f));
    }

    TQuesGrid grid;
    grid.LoadField(ques);
    TAnalysis1 a(&grid, &lists());
    a.SetAnalyse2(SplitToArray(analyse2, u';'));
    a.SetAnalyse2Sk(SplitToArray(analyse2sk, u';'));
    for (int kind = 1; kind <= TMSymptom::KindCount; ++kind) {
        a.SetActiveKind(kind);
        a.RebuildGroupedList();
        ItemsForRepertory(a.GroupedItems());
        for (int i = 0; i < a.Grouped().size() && i < 16; ++i) {
            a.AdvanceGroupedField(i, TMSymptom::FieldClass);
            a.AdvanceGroupedField(i, TMSymptom::FieldMark);
            a.SetGroupedTick(i, (i & 1) != 0);
        }
    }
    // The page's fields read back the same.
    const TDinArray a2 = a.Analyse2();
    const TDinArray sk = a.Analyse2Sk();
    TQuesGrid grid2;
    grid2.LoadField(ques);
    TAnalysis1 b(&grid2, &lists());
    b.SetAnalyse2(a2);
    b.SetAnalyse2Sk(sk);
    check(b.Analyse2() == a2);
    check(b.Analyse2Sk() == sk);

    // The commands on a loaded complex (the confirmations answer the first button).
    for (int item = 0; item < a.ItemCount(1); ++item)
        if (TSKSymptomClass *c = a.Complex(1, item)) {
            for (int r = 0; r < c->Rows.size() && r < 8; ++r) {
                c->AdvanceGrade(r);
                c->SetUsed(r, true);
                TSKCross::Decode(c->Rows[r].Cross).DisplayText();
            }
            c->AddRow(int(c->Rows.size()) / 2, analyse2.left(64));
            c->Delete(0);
            c->Encode();
        }
    return 0;
}
