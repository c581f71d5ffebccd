/*
 * Lists one day's receptions from all cards as a four-column table. rebuild walks every card's
 * receptions, keeps those whose date parses to the given day, and stores a pointer to each entry
 * with its kind, name, type and time texts; sortRows then orders the rows by the current sort
 * column. data serves those texts, colours the whole row by its type text and shows one of two
 * icons in the kind column by whether the entry is planned. The stored pointers stay valid only
 * while the receptions they point to live, so the model must be rebuilt or cleared when the cards
 * change.
 */
#include "calendarmodel.h"

#include "cardfile/model/cardlistmodel.h"

TCalendarDayModel::TCalendarDayModel(QObject *parent) : QAbstractTableModel(parent) {}

int TCalendarDayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TCalendarDayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCalendarDayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.texts.value(index.column());
    case Qt::ForegroundRole:
        // Every cell of a row takes the colour of the row's type text.
        return TypeColor(r.texts.value(ColType));
    case Qt::DecorationRole:
        if (index.column() == ColKind)
            return m_icons[r.entry->Planned ? 1 : 0];
        return {};
    default:
        return {};
    }
}

QVariant TCalendarDayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers = {QString(), QStringLiteral("ФИО"), QStringLiteral("Тип"),
                                        QStringLiteral("Время")};
    // value returns an empty string for any section outside the four headers.
    return headers.value(section);
}

void TCalendarDayModel::setIcons(const QIcon &reception, const QIcon &planned)
{
    m_icons[0] = reception;
    m_icons[1] = planned;
}

void TCalendarDayModel::rebuild(const TCardListModel &cards, const QDate &day)
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < cards.rowCount(); ++i) {
        TCartItem *card = cards.cardAt(i);
        for (const auto &r : card->Receptions) {
            const QDate d = EntryDate(*r);
            // A reception whose date fails to parse never appears on any day.
            if (!d.isValid() || d != day)
                continue;
            m_rows.push_back({r.get(),
                              {r->Planned ? QStringLiteral("Назначено") : QStringLiteral("Прием"), card->Fio,
                               r->typeName(), r->Time}});
        }
    }
    sortRows();
    endResetModel();
}

void TCalendarDayModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

TReceptionItem *TCalendarDayModel::entryAt(int row) const
{
    // Returns nullptr for rows out of range.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].entry : nullptr;
}

int TCalendarDayModel::rowOf(const TReceptionItem *entry) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].entry == entry)
            return int(i);
    // -1 when the entry is not on this day's list.
    return -1;
}

QString TCalendarDayModel::text(int row, int column) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].texts.value(column) : QString();
}

void TCalendarDayModel::sortByColumn(int column)
{
    // A column out of range is ignored and the current order stays.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    beginResetModel();
    sortRows();
    endResetModel();
}

void TCalendarDayModel::sortRows()
{
    QStringList keys;
    for (const Row &r : m_rows)
        keys.append(r.texts.value(m_sortColumn));
    std::vector<Row> sorted;
    // SortedOrder gives row indices ordered by the column texts, and the rows are copied in that
    // order.
    for (int i : SortedOrder(keys))
        sorted.push_back(m_rows[size_t(i)]);
    m_rows = std::move(sorted);
}

QDate EntryDate(const TReceptionItem &entry)
{
    const QString text = entry.Date.trimmed();
    const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    // The zero-padded form is tried first, then the unpadded one, so both two-digit and one-digit
    // days and months are read; an invalid date comes back when neither fits.
    return d.isValid() ? d : QDate::fromString(text, QStringLiteral("d.M.yyyy"));
}

QColor TypeColor(const QString &typeName)
{
    if (typeName == QStringLiteral("Первичный"))
        return QColor(128, 0, 128);
    if (typeName == QStringLiteral("Повторный"))
        return QColor(0, 128, 0);
    if (typeName == QStringLiteral("Контрольный"))
        return QColor(255, 0, 0);
    if (typeName == QStringLiteral("По записи"))
        return QColor(0, 0, 255);
    // Any other type name is shown in black.
    return QColor(0, 0, 0);
}
