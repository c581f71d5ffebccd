#pragma once

#include "handbook/model/handbookcontent.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IniFile;

// One seminar card: the description part of the patient card (the same keys
// as the card file's DESCRIPTION section) and the four notes.
struct THandbookCartItem
{
    QString Num;
    QString DateOfCreate;  // "dd.mm.yyyy" as typed
    QString Fio;
    QString DateOfBirth;   // an age group or free text
    QString HomeAddr;
    QString WorkAddr;
    QString AlDiag;        // lines joined with "\n"
    QString GomDiag;       // lines joined with "\n"
    QString Note1, Note2, Note3, Note4;  // line breaks kept as "\n"
    QString FileName;      // "<name>.ini", without folder

    // FileName without its extension: the name shared with the case history.
    QString baseName() const;
};

// The seminar cards of the handbook: one card file "<name>.ini" per card in
// the Carts folder, with its case history "<name>.rtf" beside it. The model
// lists the cards as the page shows them: "№ карты", "ФИО" and the two
// diagnoses with their line breaks shown as " | ".
//
// Every card file is written whole in one atomic write: a failure leaves the
// old file (or none) in place. Messages go through the message sink.
class THandbookCards : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNum, ColFio, ColAlDiag, ColGomDiag, ColumnCount };

    explicit THandbookCards(QObject *parent = nullptr);
    ~THandbookCards() override;

    // The Carts folder and the scrambled template of a new case history.
    void SetFolder(const QString &folder) { m_folder = folder; }
    QString Folder() const { return m_folder; }
    void SetTemplatePath(const QString &path) { m_template = path; }
    QString TemplatePath() const { return m_template; }

    // Rebuilds the list with the cards whose INDEX equals index (a missing
    // INDEX reads "0"). A file that cannot be read is skipped, never listed
    // empty (it would then be written over by a save). Sorted afterwards.
    void LoadHandbookCards(const QString &index);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Ascending, by case-insensitive comparison of the column's text; equal
    // texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return m_sortColumn; }

    const THandbookCartItem *Card(int row) const;
    // The texts of a row as the list shows them.
    QString CellText(int row, int column) const;

    // A new card from the dialog's fields: draws its name, unscrambles the
    // template into its case history, then writes the card file. On failure
    // shows "Добавление пациента" and leaves no file behind; returns the new
    // row (appended, the list is not re-sorted) or -1.
    int AddCard(const THandbookCartItem &fields);
    // Copies the fields into the card of a row and writes its file. On
    // failure shows "Редактирование файла"; the card in the list keeps the
    // new fields (they can be saved again).
    bool UpdateCard(int row, const THandbookCartItem &fields);
    // Removes the card file, then the case history; the row goes only when
    // both are gone. Shows "Удаление пациента" on failure.
    bool DeleteCard(int row);

    // The next row after from (-1: from the start) whose "ФИО" matches, or -1.
    int FindNext(int from, const QString &text, HandbookContent::FindOptions options) const;

    QString CardPath(const THandbookCartItem &card) const;
    QString CaseHistoryPath(const THandbookCartItem &card) const;

    // Nine random digits + ".ini", drawn again while a card file or case
    // history of that name exists; draw supplies the digits (tests script it).
    QString NewCardName(const std::function<QString()> &draw) const;
    QString NewCardName() const;
    // Where new names' digits come from (RandomDigits when unset).
    void SetNameSource(std::function<QString()> draw) { m_draw = std::move(draw); }

    // The card's fields from a card file; the notes empty when absent.
    static void ReadCard(const IniFile &ini, THandbookCartItem &card);
    // Writes INDEX "1" and every field into the file's DESCRIPTION section,
    // keeping whatever else it holds.
    static void WriteCard(IniFile &ini, const THandbookCartItem &card);

    // Notes: line breaks as "\n" (empty lines kept) and back.
    static QString NoteToStored(const QString &text);
    static QString StoredToNote(const QString &stored);

private:
    void copyFields(const THandbookCartItem &from, THandbookCartItem &to) const;
    void sortRows();

    QString m_folder;
    QString m_template;
    std::vector<std::unique_ptr<THandbookCartItem>> m_cards;
    int m_sortColumn = ColFio;
    std::function<QString()> m_draw;
};

// Opens a card's case history in the desktop's word processor. A missing
// file or one no program takes is reported ("Загрузка файла для
// редактирования"); false then.
bool OpenCaseHistory(const QString &path);
