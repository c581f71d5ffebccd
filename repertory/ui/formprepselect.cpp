/*
 * Builds and runs the remedy-selection dialog. The remedy list is sorted once into m_sorted, and
 * that one list fills both the base-remedy combo box and the pick list, so a row of the pick list
 * is also an index into m_sorted. Typing in the find line lower-cases the text and moves the
 * list's current row to the matching remedy. A double click or Enter puts the chosen name into the
 * memo, or selects it when it is already there. Saving splits the memo into pieces that keep their
 * text positions, refuses a missing base or the first unknown name, and otherwise stores the base
 * and the names and accepts.
 */
#include "formprepselect.h"

#include "repertory/model/prepselection.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A bold caption label used as the heading of each column of the dialog.
QLabel *title(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TFormPrepSelect::TFormPrepSelect(const QStringList &remedies, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrepSelect"));
    setWindowTitle(QStringLiteral("Выбор препаратов"));
    // Sorted with PrepSelection::SortsBefore so that the rows match what
    // PrepSelection::FindInSorted searches; the combo box and the list are both filled from this
    // copy.
    m_sorted = remedies;
    std::sort(m_sorted.begin(), m_sorted.end(), PrepSelection::SortsBefore);

    auto *memoTitle = title(QStringLiteral(" Препараты для дифференцирования"), this);
    auto *hint = new QLabel(QStringLiteral("Препарат можно набрать с клавиатуры или выбрать из списка (добавление - "
                                           "двойной щелчок мыши). Разделяются пробелом, запятой или на новой строке."),
                            this);
    hint->setWordWrap(true);
    MemoPrep = new QPlainTextEdit(this);
    MemoPrep->setObjectName(QStringLiteral("MemoPrep"));
    MemoPrep->setToolTip(QStringLiteral("Список препаратов"));
    // Tab moves the focus instead of writing a tab character, which is not a name separator.
    MemoPrep->setTabChangesFocus(true);

    auto *baseTitle = title(QStringLiteral(" Препарат"), this);
    ListPrepBase = new QComboBox(this);
    ListPrepBase->setObjectName(QStringLiteral("ListPrepBase"));
    ListPrepBase->addItems(m_sorted);
    // No base is chosen at first, so BOKClick refuses until the user picks one or SetBaseRemedy
    // finds the caller's name.
    ListPrepBase->setCurrentIndex(-1);
    ListPrepBase->setMaxVisibleItems(20);

    EPreparationFind = new QLineEdit(this);
    EPreparationFind->setObjectName(QStringLiteral("EPreparationFind"));
    EPreparationFind->setToolTip(QStringLiteral("Поиск препарата. Введите первые буквы названия"));
    // Typing is taken in lower case, as the remedy list writes the names.
    connect(EPreparationFind, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only on user edits, so the setText below does not call this handler
        // again. The cursor position is saved and restored because setText would move the cursor
        // to the end of the line.
        const QString low = Cp1251::lower(text);
        if (low != text) {
            const int pos = EPreparationFind->cursorPosition();
            EPreparationFind->setText(low);
            EPreparationFind->setCursorPosition(pos);
        }
        EPreparationFindChange();
    });
    // Enter takes the remedy found into the memo, as a double click does.
    connect(EPreparationFind, &QLineEdit::returnPressed, this,
            [this] { ListPreparationAllDblClick(ListPreparationAll->currentRow()); });
    // Filled in m_sorted order, so a row number here is the same index that FindInSorted returns.
    ListPreparationAll = new QListWidget(this);
    ListPreparationAll->setObjectName(QStringLiteral("ListPreparationAll"));
    ListPreparationAll->setToolTip(QStringLiteral("Список всех препаратов"));
    ListPreparationAll->addItems(m_sorted);
    connect(ListPreparationAll, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { ListPreparationAllDblClick(ListPreparationAll->row(item)); });

    BOK = new QPushButton(QStringLiteral("Сохранить"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setToolTip(QStringLiteral("Сохранить изменения"));
    // Neither button is a default button, so Enter is not turned into a dialog-wide "Сохранить".
    // Enter in the find line adds a remedy instead.
    BOK->setAutoDefault(false);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить редактирование"));
    BCancel->setAutoDefault(false);
    connect(BOK, &QPushButton::clicked, this, &TFormPrepSelect::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(memoTitle);
    left->addWidget(hint);
    left->addWidget(MemoPrep, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(baseTitle);
    right->addWidget(ListPrepBase);
    right->addWidget(EPreparationFind);
    right->addWidget(ListPreparationAll, 1);
    auto *body = new QHBoxLayout;
    // The memo column gets three parts of the width and the list column two.
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(620, 460);
}

void TFormPrepSelect::SetRemedies(const QStringList &remedies)
{
    MemoPrep->setPlainText(remedies.join(u'\n'));
}

void TFormPrepSelect::SetBaseRemedy(const QString &remedy)
{
    // MatchFixedString compares without regard to case. An unknown name leaves the current choice
    // unchanged.
    const int i = ListPrepBase->findText(remedy, Qt::MatchFixedString);
    if (i >= 0)
        ListPrepBase->setCurrentIndex(i);
}

void TFormPrepSelect::EPreparationFindChange()
{
    const int row = PrepSelection::FindInSorted(m_sorted, EPreparationFind->text());
    // A negative row (no match) sets no current row, and the old selection is cleared so that
    // nothing stays highlighted.
    ListPreparationAll->setCurrentRow(row);
    if (row < 0)
        ListPreparationAll->clearSelection();
}

void TFormPrepSelect::ListPreparationAllDblClick(int row)
{
    // Enter in the find line with no match passes -1, which ends here.
    if (row < 0 || row >= ListPreparationAll->count())
        return;
    const QString name = ListPreparationAll->item(row)->text();
    const QList<PrepSelection::Piece> pieces = PrepSelection::SplitNames(MemoPrep->toPlainText());
    const int found = PrepSelection::FindPiece(pieces, name);
    QTextCursor c(MemoPrep->document());
    // A name already in the memo is selected rather than added a second time.
    if (found >= 0) {
        c.setPosition(int(pieces[found].start));
        c.setPosition(int(pieces[found].start + pieces[found].length), QTextCursor::KeepAnchor);
    } else {
        c.movePosition(QTextCursor::End);
        // A new line is added only when the memo already has text that does not end in one. For
        // example, "a b" plus "c" becomes "a b\nc", and an empty memo becomes "c".
        if (!MemoPrep->toPlainText().isEmpty() && !MemoPrep->toPlainText().endsWith(u'\n'))
            c.insertText(QStringLiteral("\n"));
        c.insertText(name);
    }
    MemoPrep->setTextCursor(c);
}

bool TFormPrepSelect::BOKClick()
{
    // The base remedy is checked first, so an unknown memo name is reported only after a base is
    // set.
    if (ListPrepBase->currentIndex() < 0) {
        ShowError(PrepSelection::CheckCaption(), PrepSelection::NoBaseText());
        ListPrepBase->setFocus();
        return false;
    }
    const QList<PrepSelection::Piece> pieces = PrepSelection::SplitNames(MemoPrep->toPlainText());
    const int bad = PrepSelection::FirstUnknown(pieces, m_sorted);
    // The first unknown piece is selected in the memo before the message, so the user sees which
    // word is wrong.
    if (bad >= 0) {
        QTextCursor c(MemoPrep->document());
        c.setPosition(int(pieces[bad].start));
        c.setPosition(int(pieces[bad].start + pieces[bad].length), QTextCursor::KeepAnchor);
        MemoPrep->setTextCursor(c);
        ShowError(PrepSelection::CheckCaption(), PrepSelection::UnknownText(pieces[bad].name));
        MemoPrep->setFocus();
        return false;
    }
    // The results are stored only on success. BaseRemedy() and Remedies() stay empty after a
    // refusal or after Cancel.
    m_base = ListPrepBase->currentText();
    m_result = PrepSelection::Names(pieces);
    accept();
    return true;
}
