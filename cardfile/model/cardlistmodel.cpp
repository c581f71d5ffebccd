/*
 * Holds the cards of the current category as rows, each owning its card and the display texts
 * CardRowTexts made from it, kept in ascending order of the sort column. setCards, addCard,
 * refreshCard and sortByColumn all reset the model and re-sort through sortRows, which takes its
 * order from SortedOrder; removeRow takes out one row and leaves the rest in order. Lookups by
 * row, card pointer or file name scan the rows linearly and answer null, empty or -1 when nothing
 * matches.
 */
#include "cardlistmodel.h"

#include "cardfile/model/cardstore.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

TCardListModel::TCardListModel(QObject *parent) : QAbstractTableModel(parent) {}

TCardListModel::~TCardListModel() = default;

int TCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TCardListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCardListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives no data; a column past the row's texts gives an empty string
    // through value(). The tooltip repeats the cell's text.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[size_t(index.row())].texts.value(index.column());
    return {};
}

QVariant TCardListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers = {QStringLiteral("№ карты"), QStringLiteral("ФИО"),
                                        QStringLiteral("Аллопатический  диагноз"),
                                        QStringLiteral("Гомеопатический диагноз")};
    return headers.value(section);
}

void TCardListModel::setCards(CardList cards)
{
    beginResetModel();
    m_rows.clear();
    // cards is taken by value and each pointer is moved into its row, so the list passed in is
    // left holding only nulls.
    m_rows.reserve(cards.size());
    for (auto &c : cards) {
        Row r;
        // The texts are built before the move, while c still owns the card.
        r.texts = CardRowTexts(*c);
        r.card = std::move(c);
        m_rows.push_back(std::move(r));
    }
    sortRows();
    endResetModel();
}

void TCardListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

TCartItem *TCardListModel::cardAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].card.get() : nullptr;
}

int TCardListModel::rowOf(const TCartItem *card) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].card.get() == card)
            return int(i);
    return -1;
}

int TCardListModel::rowOfFileName(const QString &name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].card->FileName == name)
            return int(i);
    return -1;
}

QString TCardListModel::text(int row, int column) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].texts.value(column) : QString();
}

QStringList TCardListModel::fioTexts() const
{
    QStringList out;
    out.reserve(qsizetype(m_rows.size()));
    for (const Row &r : m_rows)
        out.append(r.texts.value(ColFio));
    return out;
}

int TCardListModel::addCard(std::unique_ptr<TCartItem> card)
{
    // The raw pointer is kept because the card is moved into its row and sorting can place it
    // anywhere; rowOf then finds its new row.
    const TCartItem *raw = card.get();
    beginResetModel();
    Row r;
    r.texts = CardRowTexts(*card);
    r.card = std::move(card);
    m_rows.push_back(std::move(r));
    sortRows();
    endResetModel();
    return rowOf(raw);
}

void TCardListModel::removeRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // Removing keeps the other rows in order, so no re-sort is needed. Erasing the row destroys
    // its card, so a pointer taken from cardAt for it must not be used afterwards.
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void TCardListModel::refreshCard(const TCartItem *card)
{
    const int row = rowOf(card);
    if (row < 0)
        return;
    // A reset rather than a data change, because the new texts can move the row.
    beginResetModel();
    m_rows[size_t(row)].texts = CardRowTexts(*card);
    sortRows();
    endResetModel();
}

void TCardListModel::sortByColumn(int column)
{
    // An out-of-range column is ignored and the current order kept.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    beginResetModel();
    sortRows();
    endResetModel();
}

void TCardListModel::sortRows()
{
    QStringList keys;
    keys.reserve(qsizetype(m_rows.size()));
    for (const Row &r : m_rows)
        keys.append(r.texts.value(m_sortColumn));
    // Card numbers are compared by their digits' value; every other column is compared as text.
    const std::vector<int> order = SortedOrder(keys, m_sortColumn == ColNum);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // order lists old indices in their new positions: {2, 0, 1} puts the old row 2 first.
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(sorted);
}

std::vector<int> SortedOrder(const QStringList &texts, bool numbers)
{
    std::vector<int> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    // The program reads and shows everything in Russian, whatever the machine's locale.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(numbers);
    // Sort keys: one collation per text instead of one per comparison, which
    // keeps a category of ten thousand cards quick to sort.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &t : texts)
        keys.push_back(collator.sortKey(t));
    // The input is the current row order, so rows tying on the new column stay in the order of the
    // previous sort.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}
