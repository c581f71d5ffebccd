#pragma once

#include "cardfile/model/cartitem.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The card list of the main window: one row per card of the current category,
// owning the card. Columns "№ карты", "ФИО", "Аллопатический  диагноз",
// "Гомеопатический диагноз"; line breaks of the texts show as " | ". Rows
// are kept sorted ascending by one column (locale-aware, case-sensitive).
class TCardListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNum, ColFio, ColAlDiag, ColGomDiag, ColumnCount };

    explicit TCardListModel(QObject *parent = nullptr);
    ~TCardListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the cards (as LoadCards built them) and sorts them.
    void setCards(CardList cards);
    void clear();

    TCartItem *cardAt(int row) const;
    int rowOf(const TCartItem *card) const;
    // The row of the card whose FileName is name; -1 when none.
    int rowOfFileName(const QString &name) const;
    QString text(int row, int column) const;
    // The shown names (column "ФИО"), in row order.
    QStringList fioTexts() const;

    // Appends a card, re-sorts, returns its row.
    int addCard(std::unique_ptr<TCartItem> card);
    // Removes and disposes of the card of a row.
    void removeRow(int row);
    // Takes the texts of a row's card again (after an edit) and re-sorts.
    void refreshCard(const TCartItem *card);

    int sortColumn() const { return m_sortColumn; }
    // Makes the column the sort column and sorts.
    void sortByColumn(int column);

private:
    struct Row
    {
        std::unique_ptr<TCartItem> card;
        QStringList texts;
    };
    void sortRows();

    std::vector<Row> m_rows;
    int m_sortColumn = ColFio;
};

// Sorts row indices ascending by their texts with the platform's locale-aware,
// case-sensitive comparison; rows with equal texts keep their order. With
// numbers, runs of digits compare by their value (card numbers: 2 before 10).
std::vector<int> SortedOrder(const QStringList &texts, bool numbers = false);
