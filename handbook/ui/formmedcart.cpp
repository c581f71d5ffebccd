/*
 * Builds the medical card dialog: a card panel with number and start date, a patient panel with
 * name, birth date or age group, addresses and two diagnosis memos, a panel of four note memos,
 * and History, Save and Cancel buttons. ShowCard fills the widgets from a THandbookCartItem and
 * StoreCard copies them back. Diagnoses pass through SplitLines and JoinLines, notes through
 * THandbookCards' stored form. The constructor ends with ResetCard, so a new dialog starts blank
 * with today's date and History disabled. Saving goes through the SaveCard callback, which can
 * keep the dialog open; History hands the path given to ShowCard to OpenCaseHistory.
 */
#include "formmedcart.h"

#include "handbook/model/handbookcards.h"

#include "common/model/textutil.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *newEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Tab moves focus out of the memo instead of typing a tab character, so keyboard users can leave a
// memo.
QPlainTextEdit *newMemo(const QString &name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setTabChangesFocus(true);
    m->setMinimumHeight(40);
    return m;
}

// The buddy takes the focus when the label's & shortcut is pressed, e.g. Alt plus the letter after
// & in "&ФИО" focuses EFio.
QLabel *newLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// The memo's non-empty lines: a blank last line leaves no separator behind.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QStringList lines = memo->toPlainText().split(u'\n');
    // Every empty line goes, not just the last: "a\n\nb\n" splits into four pieces and leaves
    // ["a", "b"].
    lines.removeAll(QString());
    return lines;
}

} // namespace

// The birth date combo lists these twelve groups in this order; StoreCard stores the text itself,
// not the index.
QStringList TFormMedCart::AgeGroups()
{
    return {QStringLiteral("От 0 до 1 года"),      QStringLiteral("От 1 года до 4 лет"),
            QStringLiteral("От 4 лет до 8 лет"),   QStringLiteral("От 8 лет до 12 лет"),
            QStringLiteral("От 12 лет до 16 лет"), QStringLiteral("От 16 лет до 20 лет"),
            QStringLiteral("От 20 лет до 24 лет"), QStringLiteral("От 24 лет до 36 лет"),
            QStringLiteral("От 36 лет до 48 лет"), QStringLiteral("От 48 лет до 60 лет"),
            QStringLiteral("От 60 лет до 72 лет"), QStringLiteral("Свыше 72 лет")};
}

TFormMedCart::TFormMedCart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMedCart"));
    setWindowTitle(QStringLiteral("Медицинская карточка"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // " Карточка": the number and the start date.
    PanelCard = new QGroupBox(QStringLiteral(" Карточка"), this);
    PanelCard->setObjectName(QStringLiteral("PanelCard"));
    ENum = newEdit("ENum", PanelCard);
    EDateOfCreate = newEdit("EDateOfCreate", PanelCard);
    auto *cardRow = new QHBoxLayout(PanelCard);
    cardRow->addWidget(newLabel(QStringLiteral("№"), ENum, PanelCard));
    cardRow->addWidget(ENum, 1);
    cardRow->addSpacing(12);
    cardRow->addWidget(newLabel(QStringLiteral("&Начата"), EDateOfCreate, PanelCard));
    cardRow->addWidget(EDateOfCreate, 1);

    // " Данные о пациенте": the two diagnoses share the free height.
    PanelPatient = new QGroupBox(QStringLiteral(" Данные о пациенте"), this);
    PanelPatient->setObjectName(QStringLiteral("PanelPatient"));
    EFio = newEdit("EFio", PanelPatient);
    CBDateOfBirth = new QComboBox(PanelPatient);
    CBDateOfBirth->setObjectName(QStringLiteral("CBDateOfBirth"));
    // Editable with NoInsert: a typed birth date stays in the edit text but is never added to the
    // list, so the list keeps only the age groups.
    CBDateOfBirth->setEditable(true);
    CBDateOfBirth->setInsertPolicy(QComboBox::NoInsert);
    CBDateOfBirth->setMaxVisibleItems(15);
    CBDateOfBirth->addItems(AgeGroups());
    EHomeAddr = newEdit("EHomeAddr", PanelPatient);
    EWorkAddr = newEdit("EWorkAddr", PanelPatient);
    MemoAlDiag = newMemo(QStringLiteral("MemoAlDiag"), PanelPatient);
    MemoGomDiag = newMemo(QStringLiteral("MemoGomDiag"), PanelPatient);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(newLabel(QStringLiteral("&ФИО"), EFio, PanelPatient), EFio);
    form->addRow(newLabel(QStringLiteral("&Дата рождения"), CBDateOfBirth, PanelPatient), CBDateOfBirth);
    form->addRow(newLabel(QStringLiteral("Домашний &адрес"), EHomeAddr, PanelPatient), EHomeAddr);
    form->addRow(newLabel(QStringLiteral("&Место работы"), EWorkAddr, PanelPatient), EWorkAddr);
    auto *patient = new QVBoxLayout(PanelPatient);
    patient->addLayout(form);
    patient->addWidget(newLabel(QStringLiteral("А&ллопатический  диагноз"), MemoAlDiag, PanelPatient));
    patient->addWidget(MemoAlDiag, 1);
    patient->addWidget(newLabel(QStringLiteral("&Гомеопатический диагноз"), MemoGomDiag, PanelPatient));
    patient->addWidget(MemoGomDiag, 1);

    // " Примечания": four notes of equal height.
    PanelNotes = new QGroupBox(QStringLiteral(" Примечания"), this);
    PanelNotes->setObjectName(QStringLiteral("PanelNotes"));
    auto *notes = new QVBoxLayout(PanelNotes);
    // Array indexes run 0 to 3 while object names and labels run 1 to 4, e.g. MemoNote[0] is
    // "MemoNote1".
    for (int i = 0; i < 4; ++i) {
        MemoNote[i] = newMemo(QStringLiteral("MemoNote%1").arg(i + 1), PanelNotes);
        notes->addWidget(newLabel(QStringLiteral("Примечание №%1:").arg(i + 1), MemoNote[i], PanelNotes));
        notes->addWidget(MemoNote[i], 1);
    }

    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BSave->setToolTip(QStringLiteral("Сохранить изменения"));
    // Save is the default button, so Enter in a line edit saves; the other buttons turn
    // auto-default off so focusing them does not take that role.
    BSave->setDefault(true);
    BSave->setAutoDefault(true);
    BHistory = new QPushButton(QStringLiteral("История болезни"), this);
    BHistory->setObjectName(QStringLiteral("BHistory"));
    BHistory->setToolTip(QStringLiteral("Редактирование истории болезни.  Сохранение стандартным для редактора способом"));
    BHistory->setAutoDefault(false);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить изменения"));
    BCancel->setAutoDefault(false);
    connect(BSave, &QPushButton::clicked, this, &TFormMedCart::BSaveClick);
    // Cancel closes without StoreCard, so the card passed to ShowCard is left as it was.
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BHistory, &QPushButton::clicked, this, &TFormMedCart::BHistoryClick);

    // The patient panel takes two thirds of the width, the notes one third.
    auto *left = new QVBoxLayout;
    left->addWidget(PanelCard);
    left->addWidget(PanelPatient, 1);
    auto *panels = new QHBoxLayout;
    panels->addLayout(left, 2);
    panels->addWidget(PanelNotes, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BHistory);
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(buttons);

    setTabOrder(ENum, EDateOfCreate);
    setMinimumSize(640, 480);
    resize(900, 600);
    // Runs last because it touches every field widget, which must exist by then.
    ResetCard();
}

void TFormMedCart::ResetCard()
{
    ENum->clear();
    // Day and month always have two digits in this day.month.year form.
    EDateOfCreate->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EFio->clear();
    // Index -1 with empty edit text leaves no age group selected and the field blank.
    CBDateOfBirth->setCurrentIndex(-1);
    CBDateOfBirth->setEditText(QString());
    EHomeAddr->clear();
    EWorkAddr->clear();
    MemoAlDiag->clear();
    MemoGomDiag->clear();
    for (QPlainTextEdit *m : MemoNote)
        m->clear();
    // With no history path the History button stays disabled until ShowCard is given a non-empty
    // one.
    m_historyPath.clear();
    BHistory->setEnabled(false);
}

void TFormMedCart::ShowCard(const THandbookCartItem &card, const QString &historyPath)
{
    ENum->setText(card.Num);
    EDateOfCreate->setText(card.DateOfCreate);
    EFio->setText(card.Fio);
    // Typed text is kept as it was, whether it is one of the groups or not.
    CBDateOfBirth->setCurrentIndex(CBDateOfBirth->findText(card.DateOfBirth));
    CBDateOfBirth->setEditText(card.DateOfBirth);
    EHomeAddr->setText(card.HomeAddr);
    EWorkAddr->setText(card.WorkAddr);
    // Blank lines are dropped on the way back by memoLines, so a save after ShowCard keeps only
    // non-empty diagnosis lines.
    MemoAlDiag->setPlainText(SplitLines(card.AlDiag).join(u'\n'));
    MemoGomDiag->setPlainText(SplitLines(card.GomDiag).join(u'\n'));
    // Pointers let one loop pair MemoNote[i] with Note1 to Note4 in order.
    const QString *notes[] = {&card.Note1, &card.Note2, &card.Note3, &card.Note4};
    for (int i = 0; i < 4; ++i)
        MemoNote[i]->setPlainText(THandbookCards::StoredToNote(*notes[i]));
    m_historyPath = historyPath;
    BHistory->setEnabled(!historyPath.isEmpty());
}

void TFormMedCart::StoreCard(THandbookCartItem &card) const
{
    card.Num = ENum->text();
    card.DateOfCreate = EDateOfCreate->text();
    card.Fio = EFio->text();
    // On an editable combo currentText is the edit text, so a typed date that matches no group is
    // stored as typed.
    card.DateOfBirth = CBDateOfBirth->currentText();
    card.HomeAddr = EHomeAddr->text();
    card.WorkAddr = EWorkAddr->text();
    card.AlDiag = JoinLines(memoLines(MemoAlDiag));
    card.GomDiag = JoinLines(memoLines(MemoGomDiag));
    QString *notes[] = {&card.Note1, &card.Note2, &card.Note3, &card.Note4};
    for (int i = 0; i < 4; ++i)
        *notes[i] = THandbookCards::NoteToStored(MemoNote[i]->toPlainText());
}

void TFormMedCart::BSaveClick()
{
    // Fields are gathered into a fresh item; if SaveCard is set and returns false the dialog stays
    // open with the edits intact, and if it is unset the dialog closes without handing the item
    // anywhere.
    THandbookCartItem fields;
    StoreCard(fields);
    if (SaveCard && !SaveCard(fields))
        return;
    accept();
}

void TFormMedCart::BHistoryClick()
{
    // The path is empty after ResetCard or a ShowCard without history; then the click does
    // nothing.
    if (!m_historyPath.isEmpty())
        OpenCaseHistory(m_historyPath);
}

void TFormMedCart::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the card number each time the dialog appears, after the base class has shown
    // it.
    ENum->setFocus();
}
