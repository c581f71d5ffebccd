#pragma once

#include "queslinks.h"

#include "common/model/textutil.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>

// The targeted-questioning grid without its widget: section-head rows and
// symptom rows of five cells (number, text, code, extra, modality), the
// editing commands, the search and the text encoding of the reception fields.
//
// Invariants: row 0 is a head (a row whose number is "*"); every head is
// followed by at least one symptom row; the symptom rows of a section are
// numbered 1, 2, 3, ... The code and extra cells of symptom rows carry the
// analyses' hidden data and move with their rows.
class TQuesGrid : public QObject
{
    Q_OBJECT
public:
    enum Column { ColNumber = 0, ColText = 1, ColCode = 2, ColExtra = 3, ColModality = 4, ColumnCount = 5 };
    // The grids of the analysis: the fixed sections, the extended questioning
    // and the questioning by functions.
    enum Tag { TagFixed = 0, TagVester = 101, TagPim = 201 };

    // A section of the empty template: its title and the code of its head
    // ("*" for the fixed sections, the level "1" to "4" otherwise).
    struct THead
    {
        QString Title;
        QString Code;
    };

    // A decoded section holds at most this many rows; the lines after them
    // are kept aside, unseen, and written back after the section's rows.
    static constexpr int MaxRowsPerSection = 1000;

    explicit TQuesGrid(int tag = TagFixed, QObject *parent = nullptr);

    int Tag() const { return m_tag; }

    // Templates.
    static QList<THead> FixedTemplate();
    static QList<THead> LinkTemplate(const QList<TQuesLink> &table);
    // The function's sections, or the one section "Любые данные" for -1.
    static QList<THead> PimTemplate(const TQuesLinks &links, int currentFunction);
    static QString HeadMark();        // "*"
    static QString ModalityHeadText(); // the modality cell of a head row
    void SetTemplate(const QList<THead> &heads);
    const QList<THead> &Template() const { return m_template; }
    // Builds the empty template: each head followed by one empty row "1".
    void ResetQuesGrid();

    // Cells.
    int RowCount() const { return int(m_rows.size()); }
    QString Cell(int col, int row) const;
    // Writes a cell as it is (analysis data); no cleaning.
    void SetCell(int col, int row, const QString &value);
    bool IsHead(int row) const;
    int Number(int row) const;
    int SectionCount() const;
    int SectionOfRow(int row) const;
    int HeadRow(int section) const;
    // The last symptom row of the section that row (a head or a symptom row) belongs to.
    int SectionEnd(int row) const;
    // Columns 1 to 4 empty.
    bool RowEmpty(int row) const;
    bool CheckInvariants(QString *why = nullptr) const;

    // The current cell: a symptom row, in the text or the modality column.
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    bool CanSelect(int row, int col) const;
    // Makes the cell current when it can be; col -1 keeps the column.
    bool Select(int row, int col = -1);
    int NextSymptomRow(int row) const;  // -1 when none follows
    int PrevSymptomRow(int row) const;  // -1 when none precedes
    int FirstSymptomRow() const;
    int LastSymptomRow() const;

    // Read-only grids refuse every editing command.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Section texts: a section is its rows' lines joined with CR LF; a line
    // is the text, "/" and the modality when there is one (plain mode), or
    // the text, "/" code "/" extra when either is set (state mode).
    void SectionsToGrid(const TDinArray &sections, bool stateMode = false);
    TDinArray GridToSections(bool stateMode = false) const;
    // The stored form of a reception field: the sections joined with "|",
    // line breaks as "\n".
    void LoadField(const QString &stored, bool stateMode = false);
    QString FieldText(bool stateMode = false) const;
    // Copies every row and cell (and what was kept aside) from another grid.
    void CopyGrid(const TQuesGrid &from);

    // One cell of every symptom row, top to bottom (the analyses' records).
    QStringList SymptomColumn(int col) const;
    // Item i into that cell of the i-th symptom row; the others emptied.
    void SetSymptomColumn(int col, const QStringList &items);

    // Commands. Each returns whether it changed the grid.
    bool InsertRow(int after = -1);
    // Asks "Удалить строку?" when the row has text.
    bool DeleteRow(int row = -1);
    bool ClearCell();
    // Commits an in-place edit: the text is cleaned first.
    bool SetEditedText(int row, int col, const QString &typed);
    bool MoveRowUp();
    bool MoveRowDown();
    QString CopyCell() const;
    bool PasteCell(const QString &clipboardText);
    // One "Найти далее": from the row after the current one, in the section
    // titles (inHeads) or the symptoms; at the end asks whether to start
    // again. True when a row was found and selected.
    bool SearchGrid(const QString &what, bool inHeads);
    // The row the search would select from row start on, or -1.
    int FindRow(const QString &what, bool inHeads, int start) const;
    // Copies symptom row sourceRow of source onto targetRow (a head or a
    // symptom row) of this grid: into it when it is an empty symptom row,
    // else appended to the end of its section. Returns the row written, -1
    // when nothing was (a head warns that sections do not move whole).
    int CopyRowBetweenGrids(const TQuesGrid &source, int sourceRow, int targetRow);
    // A list item dropped on a symptom row's text or modality cell.
    bool DropListItem(const QString &itemText, int row, int col);

    // Text as it may enter a cell: without ";", "/", "|", "&", line breaks
    // and a backslash before "n", which the stored form would read as a
    // line break.
    static QString CleanText(const QString &text);
    // Every "\n" of a stored field made a line break, then the pieces
    // between "|" (a trailing empty piece dropped), at most maxSections; the
    // rest after the last piece taken, in *rest.
    static TDinArray DecodeField(const QString &stored, int maxSections = -1, QString *rest = nullptr);
    static QString EncodeField(const TDinArray &sections);

signals:
    void Changed();                      // rows or cells changed
    void CellChanged(int row, int col);  // one cell changed, the rows stayed
    void CurrentChanged(int row, int col);

private:
    struct RowCells
    {
        std::array<QString, ColumnCount> c;
        // The stored line the row was read from: written back as it stood
        // while the cells still read the same from it (so that parts the
        // grid has no cell for survive a save without edits).
        QString line;
    };

    void insertAfter(int row);
    void renumberFrom(int row, int first);
    // Deletes without asking; false when it only cleared the row.
    bool removeRow(int row);
    void copyCells(const TQuesGrid &from, int fromRow, int toRow);
    void fillSection(int section, const QStringList &lines, bool stateMode);
    QString sectionLine(int row, bool stateMode) const;

    int m_tag;
    QList<THead> m_template;
    QList<RowCells> m_rows;
    QStringList m_overflow;  // per section: lines beyond MaxRowsPerSection
    QString m_surplus;       // sections beyond the template, as stored
    int m_row = -1;
    int m_col = ColText;
    bool m_readOnly = false;
};

// "Авто из ЦО": copies the symptoms of the fixed sections each section of
// target names in its from-list (table entry k for section k) into that section.
void AutoFromMain(const TQuesGrid &main, TQuesGrid &target, const QList<TQuesLink> &table);
// "Авто в ЦО": copies each section's symptoms into the fixed sections its to-list names.
void AutoToMain(const TQuesGrid &source, TQuesGrid &main, const QList<TQuesLink> &table);
