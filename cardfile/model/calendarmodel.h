#pragma once

#include "cardfile/model/cartitem.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QIcon>

class TCardListModel;

// The calendar's day list: the receptions and planned appointments of the
// cards of the card list (so of the current category) that fall on one day.
// Columns: kind ("Прием" or "Назначено", with its image), "ФИО", "Тип",
// "Время". Each row is drawn in the colour of its type name.
class TCalendarDayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColKind, ColFio, ColType, ColTime, ColumnCount };

    explicit TCalendarDayModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The images of a reception (0) and of an appointment (1).
    void setIcons(const QIcon &reception, const QIcon &planned);

    // Lists the entries of that day; an entry whose date does not read is skipped.
    void rebuild(const TCardListModel &cards, const QDate &day);
    void clear();

    TReceptionItem *entryAt(int row) const;
    int rowOf(const TReceptionItem *entry) const;
    QString text(int row, int column) const;

    int sortColumn() const { return m_sortColumn; }
    void sortByColumn(int column);

private:
    struct Row
    {
        TReceptionItem *entry;
        QStringList texts;
    };
    void sortRows();

    std::vector<Row> m_rows;
    int m_sortColumn = ColTime;
    QIcon m_icons[2];
};

// The day an entry's Date names; invalid when it does not read.
QDate EntryDate(const TReceptionItem &entry);
// The colour of a type name: "Первичный" purple, "Повторный" green,
// "Контрольный" red, "По записи" blue; black for anything else.
QColor TypeColor(const QString &typeName);
