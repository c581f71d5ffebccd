// "Печать карты" and "Печать списка приемов" of the main window: the Word
// documents of the selected card and of the calendar's day.
#include "formmainrep.h"

#include "cardfile/model/cardexport.h"

#include "common/ui/officejob.h"
#include "repertory/ui/formrepertorize.h"
#include "repertory/ui/framerepertorize.h"

namespace {

// The card export computes each reception's repertorization in the
// repertorization window's pages; the case open there is put back after it.
class TKeepCase
{
public:
    explicit TKeepCase(TFormRepertorize *form) : m_form(form)
    {
        if (!m_form)
            return;
        m_ids = m_form->GetCaseSymptoms() + m_form->UninstalledCaseSymptoms();
        m_scoring = m_form->GetCaseScoring();
        for (int p = 0; p < TRepertorySet::PageCount; ++p)
            m_diff[p] = m_form->Repertories().Page(p).DiffRemedies;
    }
    ~TKeepCase()
    {
        if (!m_form)
            return;
        m_form->SetCaseSymptoms(m_ids);
        m_form->SetCaseScoring(m_scoring);
        for (int p = 0; p < TRepertorySet::PageCount; ++p) {
            m_form->Repertories().Page(p).DiffRemedies = m_diff[p];
            if (TFrameRepertorize *frame = m_form->FrameAt(p))
                frame->Repertorize();
        }
    }

private:
    TFormRepertorize *m_form;
    QStringList m_ids;
    QStringList m_scoring;
    QStringList m_diff[TRepertorySet::PageCount];
};

} // namespace

void TFormMainRep::ACT_CART_PRINTExecute()
{
    const TCartItem *card = SelectedCard();
    TFormRepertorize *form = FormRepertorize();
    TRepertorySet *reps = form ? &form->Repertories() : nullptr;
    const TKeepCase keep(form);
    RunWordJob(
        QStringLiteral("Медкарта.dot"), QString(),
        [card, reps](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
            FillCardDocument(doc, result, progress, card, reps);
        },
        QStringLiteral("Завершено."), false, card ? CardDocumentName(*card) : QStringLiteral("Медкарта"));
}

void TFormMainRep::ACT_PLANNING_PRINTExecute()
{
    const QDate day = CalendarDate();
    const TDayList list = DayListOf(*DayList(), day);
    RunWordJob(
        QStringLiteral("Расписание.dot"), QString(),
        [&list](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
            FillDayListDocument(doc, result, progress, &list);
        },
        QStringLiteral("Завершено."), false, DayListDocumentName(day));
}
