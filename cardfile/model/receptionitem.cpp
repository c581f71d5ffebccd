/*
 * Describes and builds the reception record. It holds the table of text keys that both reading and
 * writing walk and the two lists of type names that Kind indexes. It also creates, copies and
 * compares records. The SYMPSW scoring is kept as an extra line, so the stored format of SYMPS
 * stays as it is.
 */
#include "receptionitem.h"

#include <QDateTime>

// This order is the written order. A field's index plus 4 is its AfterKey position, so reordering
// the table moves where kept lines are written back.
const std::array<ReceptionTextField, 20> ReceptionTextFields = {{
    {"COMPLAINT", &TReceptionItem::Complaint},
    {"ANAMNES", &TReceptionItem::Anamnes},
    {"QUESFULL", &TReceptionItem::QuesFull},
    {"QUESVESTER", &TReceptionItem::QuesVester},
    {"QUESPIM", &TReceptionItem::QuesPim},
    {"SYMPS", &TReceptionItem::Symps},
    {"PREPS", &TReceptionItem::Preps},
    {"ANALYSE1", &TReceptionItem::Analyse1},
    {"ANALYSE2", &TReceptionItem::Analyse2},
    {"ANALYSE2SK", &TReceptionItem::Analyse2Sk},
    {"ANALYSE3", &TReceptionItem::Analyse3},
    {"ANALYSE1DO1", &TReceptionItem::Analyse1Do1},
    {"ANALYSE1DO2", &TReceptionItem::Analyse1Do2},
    {"ANALYSE1DO3", &TReceptionItem::Analyse1Do3},
    {"ANALYSEADDED", &TReceptionItem::AnalyseAdded},
    {"DAILYINFO", &TReceptionItem::DailyInfo},
    {"DAILYCTRL1", &TReceptionItem::DailyCtrl1},
    {"DAILYCTRL2", &TReceptionItem::DailyCtrl2},
    {"DAILYCTRL3", &TReceptionItem::DailyCtrl3},
    {"DAILYCTRL4", &TReceptionItem::DailyCtrl4},
}};

int TReceptionItem::kindIndex() const
{
    // QChar::isDigit also accepts non-ASCII digits, whose digitValue then serves as the index.
    return Kind.isDigit() ? Kind.digitValue() : -1;
}

QString TReceptionItem::typeName() const
{
    // Kind '2' gives "Контрольный" for a reception but "По записи" for an appointment; '3' on an
    // appointment is out of range and gives an empty name.
    const QStringList &names = Planned ? PlanTypeNames() : ReceptionTypeNames();
    const int i = kindIndex();
    return i >= 0 && i < names.size() ? names[i] : QString();
}

const QStringList &ReceptionTypeNames()
{
    static const QStringList names = {QStringLiteral("Первичный"), QStringLiteral("Повторный"),
                                      QStringLiteral("Контрольный"), QStringLiteral("По записи")};
    return names;
}

const QStringList &PlanTypeNames()
{
    static const QStringList names = {QStringLiteral("Повторный"), QStringLiteral("Контрольный"),
                                      QStringLiteral("По записи")};
    return names;
}

void InitReception(TCartItem *card, TReceptionItem &reception)
{
    // Reset first, so no field of an earlier record remains.
    reception = TReceptionItem();
    const QDateTime now = QDateTime::currentDateTime();
    reception.Date = now.date().toString(QStringLiteral("dd.MM.yyyy"));
    reception.Time = now.time().toString(QStringLiteral("HH:mm"));
    reception.Owner = card;
}

void CopyReception(TCartItem *card, const TReceptionItem &source, TReceptionItem &target)
{
    target = source;
    target.Owner = card;
}

bool SameStoredReception(const TReceptionItem &a, const TReceptionItem &b)
{
    // Owner is not compared, so copies of one record owned by different cards are equal.
    if (a.Date != b.Date || a.Time != b.Time || a.Kind != b.Kind || a.Planned != b.Planned ||
        a.ExtraLines != b.ExtraLines)
        return false;
    for (const auto &f : ReceptionTextFields)
        if (a.*(f.field) != b.*(f.field))
            return false;
    return true;
}

namespace {

const QString &scoringPrefix()
{
    static const QString prefix = QStringLiteral("SYMPSW=");
    return prefix;
}

// Position of SYMPS in the written order (DATE, TIME, TYPE, PLAN, then the text keys).
constexpr int SympsKeyPosition = 4 + 5;

} // namespace

QString ReceptionCaseScoring(const TReceptionItem &reception)
{
    // The first line with the prefix wins.
    for (const TExtraLine &line : reception.ExtraLines)
        if (line.Text.startsWith(scoringPrefix()))
            return line.Text.mid(scoringPrefix().size());
    return {};
}

void SetReceptionCaseScoring(TReceptionItem &reception, const QString &value)
{
    QList<TExtraLine> &lines = reception.ExtraLines;
    // Every earlier SYMPSW line is removed, leaving at most one.
    lines.removeIf([](const TExtraLine &l) { return l.Text.startsWith(scoringPrefix()); });
    if (value.isEmpty())
        return;
    // The new line goes after every kept line at or before SYMPS, so ExtraLines stays ordered by
    // AfterKey and appendReception writes it right after SYMPS, behind any other line kept there.
    // Position 9 is the 4 fixed keys plus SYMPS's index 5.
    qsizetype at = 0;
    while (at < lines.size() && lines[at].AfterKey <= SympsKeyPosition)
        ++at;
    lines.insert(at, TExtraLine{SympsKeyPosition, scoringPrefix() + value});
}
