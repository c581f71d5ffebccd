/*
 * Fills the Word templates of a patient card and of a calendar day list through TWordDocument,
 * reporting failures and user stops in TMessages and driving TJobProgress along the way.
 * FillCardDocument writes the card's fields, then one six-row table per held reception and, when a
 * repertory set is given, that reception's repertorization tables built by writeRepertorization.
 * FillDayListDocument writes the day label and a table of the rows that DayListOf took from the
 * calendar model. Both finish by replacing their fields once more with empty text.
 */
#include "cardexport.h"

#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardcommands.h"
#include "cardfile/model/receptiondata.h"

#include "analysis/model/fixedsections.h"
#include "repertory/model/repertoryset.h"
#include "repertory/model/repexport.h"

#include "common/model/markup.h"
#include "common/model/textutil.h"

#include <algorithm>

namespace {

const QString kNoData = QStringLiteral("Не получено данных.");
const QString kBadTemplate = QStringLiteral("Неправильный формат шаблона.");
const QString kStopped = QStringLiteral("Прервано пользователем.");

// Months 1 to 12 map to their genitive names; any other value, such as the 0 an invalid QDate
// reports, gives an empty name.
QString genitiveMonth(int month)
{
    static const char16_t *const names[12] = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
                                              u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

// Replaces a field; the first failure goes into the result and ends the fill.
bool replaceField(TWordDocument &doc, const QString &name, const QString &value, TMessages &result)
{
    QString error;
    if (doc.ReplaceField(name, value, &error))
        return true;
    // Only the first error is kept, so later failures, such as those of the clearing pass at the
    // end, cannot overwrite the cause the user is shown.
    if (result.ErrorTitle.isEmpty()) {
        result.ErrorTitle = kBadTemplate;
        result.ErrorDetails = error;
    }
    return false;
}

// Stored diagnoses mark line breaks with a backslash followed by n; the template field gets a
// blank in their place.
QString oneLine(const QString &stored)
{
    return ReplaceAll(stored, QStringLiteral("\\n"), QStringLiteral(" "));
}

// The repertorization table of one page; false when "Стоп" was pressed.
bool writeRepertorization(TWordDocument &doc, TJobProgress &progress, const TRepertoryPage &page, int k)
{
    const QString heading = StripMarkup(page.SourceMarker);
    const TResultTable &t = page.Results();
    const int remedies = t.RowCount(), symptoms = page.ChosenCount();
    progress.SetOperation(QStringLiteral("Экспортирование данных № ") + QString::number(k) + u' ' + heading
                          + QStringLiteral(" ..."));
    // The bar counts one step per grade cell, remedies times symptoms: 12 remedies and 5 symptoms
    // give 60 steps.
    progress.SetProgress(remedies * symptoms, 0);
    progress.ShowProgress(true);
    doc.AppendParagraph(heading + u':', TRunFormat{true, -1, 0});
    // The text width is split evenly between the remedy column and one column per chosen symptom.
    // With a width of 9000 and 5 symptoms each column is 1500: not vertical, but below 1800, so
    // AppendTable gets 16 rather than 18.
    const int width = doc.TextWidth() / (symptoms + 1);
    QList<int> widths(symptoms + 1, width);
    // Narrow columns: small print; very narrow ones get their headings
    // written upwards in a row tall enough for the longest.
    const bool vertical = width < 1000;
    TWordTable table = doc.AppendTable(remedies + 1, widths, TWordDocument::BordersAll, width < 1800 ? 16 : 18);
    table.SetHeaderRow(0);
    const auto &chosen = page.ChosenSymptoms();
    qsizetype longest = 0;
    for (int i = 0; i < symptoms; ++i) {
        const QString name = StripMarkup(chosen[size_t(i)].FullName);
        longest = std::max(longest, name.size());
        table.SetText(0, i + 1, name);
        if (vertical)
            table.SetVerticalText(0, i + 1);
    }
    if (vertical) {
        // Example: a width of 900 gives (900 - 114) / 200 = 3 lines; a longest name of 40
        // characters then gives 40 * 85 / 3 + 200 = 1333, inside the 1000 to 4500 clamp. Widths
        // under 314 still count as one line.
        const int lines = std::max(1, (width - 114) / 200);
        table.SetRowHeight(0, std::clamp(int(longest) * 85 / lines + 200, 1000, 4500));
    }
    bool stopped = false;
    for (int r = 0; r < remedies && !stopped; ++r) {
        table.SetText(r + 1, 0, t.RowAt(r).Name);
        for (int i = 0; i < symptoms; ++i) {
            const int g = t.Grade(r, i);
            // Only grades 1 to 4 are written; any other value leaves the cell empty and unshaded,
            // yet still counts a progress step.
            if (g >= 1 && g <= 4) {
                table.SetShading(r + 1, i + 1, GradeFillColor(g));
                table.SetAlignment(r + 1, i + 1, TWordTable::AlignCenter);
                table.SetText(r + 1, i + 1, QString::number(g), TRunFormat{true, int(GradeDigitColor(g)), 0});
            }
            progress.StepProgress();
            // A stop breaks the symptom loop here and the remedy loop through its condition; the
            // trailing paragraph is still appended before false is returned.
            if (progress.Stopped()) {
                stopped = true;
                break;
            }
        }
    }
    doc.AppendParagraph();
    return !stopped;
}

// Rows 1 to 6 of a reception.
QStringList receptionTexts(const TReceptionItem &r, const TRepertorySet *reps, const QStringList &ids)
{
    QString symptoms;
    if (reps) {
        // Every page gets its heading line, even when none of the reception's ids belong to it;
        // pages are separated by a blank line.
        for (int p = 0; p < TRepertorySet::PageCount; ++p) {
            const TRepertoryPage &page = reps->Page(p);
            if (p > 0)
                symptoms += QStringLiteral("\n\n");
            symptoms += StripMarkup(page.SourceMarker) + u':';
            for (const QString &id : ids) {
                QString inner;
                // PageOfId also yields the id's inner part, which is what the page's repertory is
                // searched by.
                if (reps->PageOfId(id, &inner) != p)
                    continue;
                // A page that is not installed finds no symptom, so its ids are printed as stored.
                const TSymptom *s = page.Installed ? page.Repertory.FindSymptomById(inner) : nullptr;
                // A rubric this program's repertory lacks is still named by its identifier.
                symptoms += u'\n' + (s ? StripMarkup(page.FullName(s)) : id);
            }
        }
    } else {
        // Without a repertory set the stored ids are listed one per line, with no page headings.
        symptoms = ids.join(u'\n');
    }
    // The order must match the labels in FillCardDocument: head row, complaints, anamnesis,
    // questioning, symptoms, remedies.
    return {ReceptionHeadText(r), UnescapeLineBreaks(r.Complaint), UnescapeLineBreaks(r.Anamnes),
            QuestioningText(r.QuesFull), symptoms, r.Preps};
}

} // namespace

const QStringList &CardFieldNames()
{
    // FillCardDocument pairs these names with its values list position by position, so both must
    // keep the same order.
    static const QStringList names = {QStringLiteral("NUM"),  QStringLiteral("DATEBEGIN"),
                                      QStringLiteral("FIO"),  QStringLiteral("DATEOFBIRTH"),
                                      QStringLiteral("HOME"), QStringLiteral("WORK"),
                                      QStringLiteral("ALOP"), QStringLiteral("GOMEO")};
    return names;
}

QString LongDateText(const QDate &date)
{
    // An invalid date gives an empty text rather than a partial one.
    if (!date.isValid())
        return QString();
    return QString::number(date.day()) + u' ' + genitiveMonth(date.month()) + u' ' + QString::number(date.year());
}

QString ReceptionHeadText(const TReceptionItem &reception)
{
    const QTime time = ReadEntryTime(reception.Time);
    // A date or time that does not read leaves only its part empty; the separators stay, so the
    // type name still follows after the two blanks.
    return LongDateText(ReadEntryDate(reception.Date)) + u' '
        + (time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString()) + QStringLiteral("  ")
        + reception.typeName();
}

QString QuestioningText(const QString &quesFull)
{
    // The stored questioning holds one answer block per fixed section, separated by '|'; blocks
    // beyond FixedSections::Count are ignored.
    const QStringList answers = UnescapeLineBreaks(quesFull).split(u'|');
    QString out;
    for (int j = 0; j < answers.size() && j < FixedSections::Count; ++j) {
        QStringList lines;
        for (QString line : answers[j].split(u'\n')) {
            line.remove(u'\r');
            // Only the first '/' splits text from modality, so later ones stay in the modality.
            // Example: "жажда/" prints as just "жажда", and a line of " / " is dropped.
            const QString text = line.section(u'/', 0, 0).trimmed();
            const QString modality = line.section(u'/', 1).trimmed();
            if (text.isEmpty() && modality.isEmpty())
                continue;
            lines << (modality.isEmpty() ? text : text + QStringLiteral(" / ") + modality);
        }
        // A section without answers is left out, but the numbering keeps its section index:
        // answers only in sections 1 and 3 print as "1." and "3.".
        if (lines.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u'\n';
        out += QString::number(j + 1) + QStringLiteral(". ") + FixedSections::Name(j) + QStringLiteral(":\n")
            + lines.join(u'\n');
    }
    return out;
}

void FillCardDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TCartItem *card,
                      TRepertorySet *reps)
{
    bool stopped = false;
    // With no card the error is set but the function runs on, so the progress bar is still hidden
    // and NoDocument stays unset.
    if (!card) {
        result.ErrorTitle = kNoData;
    } else if (card->ReceptionsUnreadable) {
        // A card without the visits it has would print as if it were complete.
        result.ErrorTitle = kNoData;
        result.ErrorDetails = QStringLiteral("Ошибка чтения файла с приемами: \"") + card->baseName()
            + QStringLiteral(".dat\".\rДокумент не создан.");
        result.NoDocument = true;
        // Returns before the clearing pass and the progress reset, since no document is to be
        // made.
        return;
    } else {
        progress.SetOperation(QStringLiteral("Экспортирование основных данных..."));
        progress.ShowProgress(false);
        progress.SetStopEnabled(true);
        const QStringList values = {card->Num,      card->DateOfCreate, card->Fio,          card->DateOfBirth,
                                    card->HomeAddr, card->WorkAddr,     oneLine(card->AlDiag), oneLine(card->GomDiag)};
        bool ok = true;
        // Filling stops at the first field that fails, and ok then also keeps the receptions from
        // being written.
        for (int i = 0; i < CardFieldNames().size() && ok; ++i)
            ok = replaceField(doc, CardFieldNames()[i], values[i], result);
        static const QStringList labels = {QStringLiteral("Дата и время, тип"), QStringLiteral("Жалобы"),
                                           QStringLiteral("Анамнес"), QStringLiteral("Опрос"),
                                           QStringLiteral("Симптомы"), QStringLiteral("Препараты")};
        // The reception table's two columns get one and three times a quarter of the text width.
        const int half = doc.TextWidth() / 4;
        // k counts every reception from 1, planned ones included, so the numbers in the progress
        // text follow positions in the card, with gaps where appointments are skipped.
        for (int k = 1; ok && !stopped && k <= card->Count(); ++k) {
            const TReceptionItem &r = *card->Receptions[size_t(k - 1)];
            if (r.Planned)
                continue;
            const QString number = QString::number(k);
            progress.SetOperation(QStringLiteral("Экспортирование данных № ") + number + QStringLiteral("..."));
            const QStringList ids = r.Symps.split(u';', Qt::SkipEmptyParts);
            const QStringList texts = receptionTexts(r, reps, ids);
            TWordTable table = doc.AppendTable(6, {half, 3 * half}, TWordDocument::BordersHorizontal);
            for (int row = 0; row < 6; ++row) {
                table.SetText(row, 0, labels[row], TRunFormat{true, -1, 0});
                table.SetText(row, 1, texts[row]);
            }
            doc.AppendParagraph();
            // Without a repertory set only the tables are written; no repertorization follows.
            if (!reps)
                continue;
            progress.SetOperation(QStringLiteral("Экспортирование данных № ") + number
                                  + QStringLiteral(" - Загрузка реперторизации..."));
            reps->SetCaseSymptoms(ids);
            // The visit's weights and methods rank the remedies as its window did.
            reps->SetCaseScoring(ReceptionCaseScoring(r).split(u';', Qt::SkipEmptyParts));
            // Pages with no chosen symptoms produce no table, and a stop inside one ends the page
            // loop.
            for (int p = 0; p < TRepertorySet::PageCount && !stopped; ++p) {
                const TRepertoryPage &page = reps->Page(p);
                if (page.ChosenCount() > 0)
                    stopped = !writeRepertorization(doc, progress, page, k);
            }
            if (!stopped)
                doc.AppendParagraph();
            // A stop pressed after the last table also ends the loop over the receptions.
            stopped = stopped || progress.Stopped();
        }
    }
    if (stopped)
        result.Notice = kStopped;
    progress.ShowProgress(false);
    // A field the template holds twice: the earlier one is cleared too.
    if (card)
        for (const QString &name : CardFieldNames())
            replaceField(doc, name, QString(), result);
}

QString DayLabelOf(const QDate &day)
{
    return DayLabelText(day.day(), genitiveMonth(day.month()), day.year());
}

TDayList DayListOf(const TCalendarDayModel &model, const QDate &day)
{
    TDayList list;
    list.DayLabel = DayLabelOf(day);
    // Rows without an entry are skipped; the rest keep the model's current order and its display
    // texts.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (!model.entryAt(r))
            continue;
        list.Rows.append({model.text(r, TCalendarDayModel::ColKind), model.text(r, TCalendarDayModel::ColFio),
                          model.text(r, TCalendarDayModel::ColType), model.text(r, TCalendarDayModel::ColTime)});
    }
    return list;
}

void FillDayListDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TDayList *list)
{
    bool stopped = false;
    if (!list) {
        result.ErrorTitle = kNoData;
    } else {
        progress.SetOperation(QStringLiteral("Экспортирование данных..."));
        progress.ShowProgress(false);
        progress.SetStopEnabled(true);
        // When the DATE field fails, the error is already in result and no table is made.
        if (replaceField(doc, QStringLiteral("DATE"), list->DayLabel, result)) {
            const int n = int(list->Rows.size());
            progress.SetProgress(n, 0);
            progress.ShowProgress(true);
            TWordTable table;
            for (int i = 0; i < n; ++i) {
                // The table is created at the first row, so an empty day gives no table at all,
                // only the day label.
                if (i == 0) {
                    const int w = doc.TextWidth() / 4;
                    // With w = TextWidth() / 4 the widths are 0.8w, 2w, 0.72w and 0.4w: a width of
                    // 10000 gives w = 2500 and columns of 2000, 5000, 1800 and 1000.
                    table = doc.AppendTable(n + 1, {2 * w * 10 / 25, 5 * w * 10 / 25, 18 * w / 25, w * 10 / 25},
                                            TWordDocument::BordersAll);
                    doc.AppendParagraph();
                    doc.AppendParagraph();
                    const QStringList heads = {QStringLiteral("Прием/Запись"), QStringLiteral("ФИО пациента"),
                                               QStringLiteral("Тип"), QStringLiteral("Время")};
                    for (int c = 0; c < 4; ++c)
                        table.SetText(0, c, heads[c], TRunFormat{true, -1, 0});
                    table.SetHeaderRow(0);
                }
                // When AppendTable gave no table, the fill reports an error and stops before
                // writing any row.
                if (!table.IsValid()) {
                    result.ErrorTitle = QStringLiteral("Ошибка заполнения данных.");
                    result.ErrorDetails = QStringLiteral("Нет таблицы.");
                    break;
                }
                const TDayList::Row &row = list->Rows[i];
                const QStringList cells = {row.Caption, row.Fio, row.Type, row.Time};
                for (int c = 0; c < 4; ++c)
                    table.SetText(i + 1, c, cells[c]);
                progress.StepProgress();
                if (progress.Stopped()) {
                    stopped = true;
                    break;
                }
            }
        }
    }
    progress.ShowProgress(false);
    // DATE is replaced with empty text even after an error; replaceField keeps the earlier error
    // in result.
    if (list)
        replaceField(doc, QStringLiteral("DATE"), QString(), result);
    if (stopped)
        result.Notice = kStopped;
}

QString CardDocumentName(const TCartItem &card)
{
    // A name of blanks only falls back to the card's base name; the date is today's, not one from
    // the card.
    const QString who = card.Fio.trimmed().isEmpty() ? card.baseName() : card.Fio.trimmed();
    return QStringLiteral("Медкарта ") + who + u' ' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DayListDocumentName(const QDate &day)
{
    return QStringLiteral("Расписание ") + day.toString(QStringLiteral("yyyy-MM-dd"));
}
