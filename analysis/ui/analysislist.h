#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

// The check lists of the analysis pages. The list paints its rows itself
// (a check box at the left, pictures in a strip after it, the text with
// markup) and reports clicks with their x position, so that the window
// decides what a click changes: in a read-only analysis nothing does.
class TAnalysisList : public QListWidget
{
    Q_OBJECT
public:
    // How the rows are laid out.
    enum Layout {
        LayoutItems,   // the modality, miasm and level lists
        LayoutGrouped, // the grouped list: class and mark pictures
        LayoutComplex, // the symptom complex: grade picture, group rows
        LayoutMateria, // texts with markup, indented and coloured rows
        LayoutGraded,  // the result lists of analyses 2 and 3: a grade picture
        LayoutTitled,  // the functions: a bold title, its description wrapped below
    };
    // Item data the painter reads.
    enum Role {
        HeaderRole = Qt::UserRole + 1, // bool: a header row (no check box)
        PictureARole,                  // int: picture of the first strip place, -1 none
        PictureBRole,                  // int: picture of the second place, -1 none
        GroupRole,                     // bool: a group row of a complex
        CrossRole,                     // int: a group row's cross, 0 empty, 1 set
        NameRole,                      // QString: the item's name when the row shows more
        IndentRole,                    // int: pixels before the text (LayoutMateria)
        DescriptionRole,               // QString: the text under the title (LayoutTitled)
    };
    static constexpr int CheckWidth = 17;
    static constexpr int PictureA = 18; // the strip places, from the left edge
    static constexpr int PictureB = 34;
    static constexpr int PictureSize = 14;
    static constexpr int CrossZone = 49; // a group row's cross, from the right edge

    explicit TAnalysisList(Layout layout, QWidget *parent = nullptr);

    Layout RowLayout() const { return m_layout; }
    // The width of the widest row added (lists of rows of one height).
    int Widest() const { return m_widest; }
    // Appends a row; the text may carry markup.
    QListWidgetItem *AddRow(const QString &text, bool header, bool checkable, bool checked);
    // The same row inserted before row at.
    QListWidgetItem *InsertRow(int at, const QString &text, bool header, bool checkable, bool checked);
    // A row of LayoutTitled: the title (its text) and the description.
    QListWidgetItem *AddTitledRow(const QString &title, const QString &description);
    void SetChecked(int row, bool checked);
    bool IsChecked(int row) const;
    bool IsHeader(int row) const;
    // The row's text without markup.
    QString PlainText(int row) const;
    // Bold text for the list whose kind is active.
    void SetActive(bool active);
    // Rows with markup can be dragged as their plain text.
    void SetTextDrag(bool enabled);

signals:
    // A left click on a row (x from the list's left edge, the view scrolled
    // horizontally not counted), the space bar on the current row (x 0).
    void RowClicked(int row, int x);
    void RowDoubleClicked(int row, int x);
    void RowRightClicked(int row);
    // The current row moved by a key the user pressed on the list (never by
    // the list taking the focus).
    void RowKeyed(int row);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    Layout m_layout;
    int m_widest = 0;
};

// Paints the rows of a TAnalysisList.
class TAnalysisListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TAnalysisListDelegate(TAnalysisList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The list reports clicks itself; the style's own check handling is off.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }

private:
    void paintTitled(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The description's font: two points smaller than the list's.
    static QFont descriptionFont(const QFont &font);
    int textWidth() const;

    TAnalysisList *m_list;
};

// The pictures of the analysis: set 1 the symptom class (0 to 3), set 2 the
// mark (0 to 8), set 3 the grade in a complex (0 to 2).
void DrawAnalysisPicture(QPainter *painter, const QRect &rect, int set, int index);
// The cross of St Andrew of a group row, black when set, grey when empty.
void DrawCrossPicture(QPainter *painter, const QRect &rect, bool set);
