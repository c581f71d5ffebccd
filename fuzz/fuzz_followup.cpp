// Analyses 2 and 3 and the follow-up from a reception: the input is ANALYSE1,
// QUESPIM, ANALYSE3, a primary-reaction field (ANALYSE1DO1 to 3), DAILYINFO
// and DAILYCTRL4, as six files. Whatever they hold, the pages load without a
// crash, and what they write back reads back the same.
#include "fuzzsupport.h"

#include "analysis/model/analysis2.h"
#include "analysis/model/analysis3.h"
#include "analysis/model/followup.h"
#include "analysis/model/materiamedica.h"
#include "analysis/model/quesgrid.h"
#include "analysis/model/queslinks.h"
#include "common/model/cp1251.h"

namespace {

TMateriaMedica &materia()
{
    static TMateriaMedica m = [] {
        TMateriaMedica t;
        t.LoadText(QStringLiteral("B10Arnica\r\nB11ПСИХИКА\r\nI11Страхи\r\nI01Страх\r\nB01Ушиб\r\nN01Сон\r\n"
                                  "B10Bell.\r\nB01Жар\r\n"));
        return t;
    }();
    return m;
}

const TQuesLinks &links()
{
    static const TQuesLinks l = [] {
        TQuesLinks t;
        t.LoadText(QStringLiteral("aPimQuesParts1Sinc=[1]Сон|Психика|Психика\r\naPimQuesParts1Sinc=[2]Еда||\r\n"
                                  "aPimQuesParts2Sinc=[1]Дыхание||\r\n"));
        return t;
    }();
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 6);
    QStringList text;
    for (const QByteArray &f : files)
        text << Cp1251::decode(f);

    // Analysis 2: ANALYSE1 loads, the lists act, and the field reads back.
    TAnalysis2 a2(&materia());
    a2.LoadAnalyse1(SplitToArray(text[0], u';'));
    for (int l = 0; l < TAnalysis2::ListCount; ++l)
        for (int r = 0; r < a2.Results(l).size() && r < 8; ++r) {
            a2.AdvanceGrade(l, r);
            a2.SetUsed(l, r, (r & 1) != 0);
        }
    const TDinArray analyse1 = a2.Analyse1();
    const int remedy = a2.SelectedRemedy();
    a2.LoadAnalyse1(analyse1);
    FUZZ_CHECK(a2.Analyse1() == analyse1);
    FUZZ_CHECK(analyse1.isEmpty() || a2.SelectedRemedy() == remedy);

    // Analysis 3: QUESPIM and ANALYSE3.
    TQuesGrid pim(TQuesGrid::TagPim);
    TAnalysis3 a3(&pim, &links());
    a3.LoadAnalyse3(TQuesGrid::DecodeField(text[1], 64), SplitToArray(text[2], u';'));
    FUZZ_CHECK(pim.CheckInvariants());
    for (int i = 0; i < a3.AllRows().size() && i < 8; ++i)
        a3.SetMarked(i, true);
    for (int i = 0; i < a3.MarkedRows().size() && i < 8; ++i) {
        a3.AdvanceGrade(i);
        a3.SetToRepertory(i, true);
    }
    const TDinArray analyse3 = a3.Analyse3();
    const TDinArray quesPim = pim.GridToSections();
    TQuesGrid pim2(TQuesGrid::TagPim);
    TAnalysis3 b3(&pim2, &links());
    b3.LoadAnalyse3(quesPim, analyse3);
    FUZZ_CHECK(b3.Analyse3() == analyse3);

    // The primary reaction: a day field compared with itself leaves every
    // symptom "Остался"; the comparison reads back the same.
    TQuesGrid day;
    day.LoadField(text[3], true);
    TQuesGrid cmp;
    FollowUp::ComparePrimaryReaction(day, day, cmp);
    FUZZ_CHECK(cmp.CheckInvariants());
    const QString stored = cmp.FieldText(true);
    TQuesGrid back;
    back.LoadField(stored, true);
    FUZZ_CHECK(back.FieldText(true) == stored);
    FollowUp::KeepVanished(back);

    // The diary and the control.
    const QList<FollowUp::TDiaryEntry> diary = FollowUp::DecodeDailyInfo(text[4]);
    const QString daily = FollowUp::EncodeDailyInfo(diary);
    FUZZ_CHECK(FollowUp::EncodeDailyInfo(FollowUp::DecodeDailyInfo(daily)) == daily);
    const QDate visit(2025, 1, 1);
    QList<FollowUp::TControlRow> rows = FollowUp::ControlRows(day, FollowUp::RubricGroups());
    FollowUp::FillDays(rows, diary.mid(0, 32), visit);
    FollowUp::SortByDays(rows);
    FollowUp::DiaryComplaints(diary.mid(0, 32), FollowUp::ExpectedGroup(2), visit);
    const FollowUp::TControl4 c4 = FollowUp::DecodeControl4(text[5]);
    const QString ctrl4 = FollowUp::EncodeControl4(c4);
    FUZZ_CHECK(FollowUp::EncodeControl4(FollowUp::DecodeControl4(ctrl4)) == ctrl4);
    return 0;
}
