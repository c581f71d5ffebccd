#pragma once

#include "cardfile/model/cartitem.h"

#include "common/model/officebridge.h"

#include <QDate>
#include <QList>
#include <QString>

class TCalendarDayModel;
class TRepertorySet;

// The Word exports of the card file: one patient's card with every
// reception and its repertorization, and the calendar's day list. The fill
// routines work on a document made from "Медкарта.dotx" / "Расписание.dotx"
// and report through the result record; the windows and datatool share them.

// The template fields of the card, in the order they are filled.
const QStringList &CardFieldNames();

// Fills the card. reps computes each reception's repertorization (its case
// is replaced on the way; the window puts its own back afterwards). No card
// gives "Не получено данных."; so does a card whose reception file could not
// be read, and then no document is made at all.
void FillCardDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TCartItem *card,
                      TRepertorySet *reps);

// The day list as the calendar shows it.
struct TDayList
{
    QString DayLabel;  // "5 марта 2024 г."
    struct Row
    {
        QString Caption;  // "Прием" or "Назначено"
        QString Fio;
        QString Type;
        QString Time;
    };
    QList<Row> Rows;
};

// The rows of a day model in their current order, with the day's label.
TDayList DayListOf(const TCalendarDayModel &model, const QDate &day);
// "5 марта 2024 г."
QString DayLabelOf(const QDate &day);

// Fills the day list. No list gives "Не получено данных.".
void FillDayListDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TDayList *list);

// Readable names of the saved documents.
QString CardDocumentName(const TCartItem &card);
QString DayListDocumentName(const QDate &day);

// "d MMMM yyyy" with the month in the genitive: "5 марта 2024".
QString LongDateText(const QDate &date);
// The reception's first row: date, time and type, each empty when it does not read.
QString ReceptionHeadText(const TReceptionItem &reception);
// The answered sections of a stored questioning, numbered by section.
QString QuestioningText(const QString &quesFull);
