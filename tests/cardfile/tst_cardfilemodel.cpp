// The card file's headless rules: command enabling, the patient search, the
// category names, the day list of the calendar, the treatment cycle and the
// visit's fields as the visit window reads and writes them.
#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardcommands.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/receptiondata.h"
#include "cardfile/model/receptionfile.h"
#include "cardfile/model/treatmentcycle.h"

#include "common/model/globalvar.h"
#include "recordingsink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Registers std::vector<int> with Qt's meta-type system, which QTest needs before a data column
// can hold that type.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Builds a card owned by the caller with a number, a name and a file name made of the number plus
// ".ini", so card "3" gets "3.ini"; cardListSortsAndKeepsCards finds it by that name with
// rowOfFileName.
std::unique_ptr<TCartItem> card(const QString &num, const QString &fio)
{
    auto c = std::make_unique<TCartItem>();
    c->Num = num;
    c->Fio = fio;
    c->FileName = num + u".ini"_s;
    return c;
}

// Appends one reception to the card, which takes the item over, and returns the pointer that
// append gives back. Date is dd.MM.yyyy text, Kind is a single digit character, and Planned marks
// an appointment rather than a held visit; the day list reads these fields and skips a date it
// cannot parse.
TReceptionItem *add(TCartItem &c, const QString &date, const QString &time, QChar kind, bool planned,
                    const QString &preps = QString())
{
    auto r = std::make_unique<TReceptionItem>();
    r->Date = date;
    r->Time = time;
    r->Kind = kind;
    r->Planned = planned;
    r->Preps = preps;
    return c.append(std::move(r));
}

} // namespace

// Headless checks of the card file's rules. QtTest runs each slot x once for every row that its
// x_data slot adds to the table.
class TestCardfileModel : public QObject
{
    Q_OBJECT
private slots:
    void cardCommands_data();
    void cardCommands();
    void calendarCommands();
    void search_data();
    void search();
    void rowAfterRemoval_data();
    void rowAfterRemoval();
    void categoryNames();
    void cardListSortsAndKeepsCards();
    void cardNumbersSortAsNumbers_data();
    void cardNumbersSortAsNumbers();
    void unstorableCategoryNames_data();
    void unstorableCategoryNames();
    void dayListRowsAndColours();
    void dayLabel();
    void cycle_data();
    void cycle();
    void restartShowsPanels();
    void receptionRoundTripKeepsUntouchedFields();
    void receptionStoreKeepsDiaryAndPlanned();
    void receptionKeepsRepertorizationScoring();
    void potencyStorage_data();
    void potencyStorage();
    void remedyNames_data();
    void remedyNames();
    void remedySearch_data();
    void remedySearch();
    void unreadableReceptionFileIsKept();
};

// Rows of the command table: New is on in every row, Edit, Delete and Print need a selected card,
// and Find needs at least one row in the list, whether or not one is selected.
void TestCardfileModel::cardCommands_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("find");
    QTest::newRow("empty list") << false << 0 << false << false;
    QTest::newRow("rows, none selected") << false << 3 << false << true;
    QTest::newRow("a card selected") << true << 3 << true << true;
}

void TestCardfileModel::cardCommands()
{
    QFETCH(bool, selected);
    QFETCH(int, rows);
    QFETCH(bool, edit);
    QFETCH(bool, find);
    const TCardCommandState s = CardCommandState(selected, rows);
    QVERIFY(s.New);
    // Edit, Delete and Print are all compared with the single "edit" column, so the three switch
    // on and off together.
    QCOMPARE(s.Edit, edit);
    QCOMPARE(s.Delete, edit);
    QCOMPARE(s.Print, edit);
    QCOMPARE(s.Find, find);
}

// With no entry selected, the only command on is adding an appointment. A selected appointment
// (Planned) can be opened in the list, deleted, moved and printed, but not opened as a visit. A
// held visit reverses deleting, moving and opening.
void TestCardfileModel::calendarCommands()
{
    TReceptionItem plan, visit;
    plan.Planned = true;
    const TCalendarCommandState none = CalendarCommandState(nullptr, 0);
    QVERIFY(none.AddPlanning);
    QVERIFY(!none.GotoList && !none.DelPlanning && !none.SetDate && !none.GetReception && !none.Print);
    const TCalendarCommandState p = CalendarCommandState(&plan, 2);
    QVERIFY(p.GotoList && p.DelPlanning && p.SetDate && !p.GetReception && p.Print);
    const TCalendarCommandState v = CalendarCommandState(&visit, 2);
    QVERIFY(v.GotoList && !v.DelPlanning && !v.SetDate && v.GetReception);
}

// "from" is the first index searched, and "found" is the expected index or -1. Only the first word
// of each name counts, and a match may fall anywhere inside it: "дор" finds "Сидорова" at 2, while
// "анна", in the second word, is never found. "ива" from 0 skips "Петров" and stops at "Иванов"
// (1). From 2 it reaches "Иванова" (3). From 4 it starts past the end and gives -1, as empty text
// does.
void TestCardfileModel::search_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    const QStringList names{u"Петров Иван"_s, u"Иванов Петр"_s, u"Сидорова Анна"_s, u"Иванова"_s};
    QTest::newRow("first word only") << names << 0 << u"ива"_s << 1;
    QTest::newRow("case ignored") << names << 0 << u"ИВАН"_s << 1;
    QTest::newRow("from after a match") << names << 2 << u"ива"_s << 3;
    QTest::newRow("past the last match") << names << 4 << u"ива"_s << -1;
    QTest::newRow("inside the word") << names << 0 << u"дор"_s << 2;
    QTest::newRow("second word never") << names << 0 << u"анна"_s << -1;
    QTest::newRow("empty text") << names << 0 << QString() << -1;
}

void TestCardfileModel::search()
{
    QFETCH(QStringList, names);
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, found);
    QCOMPARE(FindCardByFirstWord(names, from, text), found);
}

// Each row gives the removed row, the count left and the row selected afterwards. The selection
// stays on the same index, where the next card has moved up. Removing the last of four (row 3,
// with 3 left) selects the new last row, 2. Removing the only card leaves nothing selected, -1.
void TestCardfileModel::rowAfterRemoval_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("selected");
    QTest::newRow("middle: the next takes its place") << 1 << 3 << 1;
    QTest::newRow("last: the new last") << 3 << 3 << 2;
    QTest::newRow("only one") << 0 << 0 << -1;
}

void TestCardfileModel::rowAfterRemoval()
{
    QFETCH(int, removed);
    QFETCH(int, countAfter);
    QFETCH(int, selected);
    QCOMPARE(RowAfterRemoval(removed, countAfter), selected);
}

// Names are compared ignoring case, Cyrillic letters included. A card's own category is never a
// move target, and "<нет>" is never deletable, so each of these two-name lists ends up holding
// only the other name.
void TestCardfileModel::categoryNames()
{
    const QStringList cats{u"<нет>"_s, u"Дети"_s};
    QCOMPARE(TrimCategoryName(u"  Взрослые \t"_s), u"Взрослые"_s);
    QVERIFY(CategoryExists(cats, u"<НЕТ>"_s));
    QVERIFY(CategoryExists(cats, u"дети"_s));
    QVERIFY(!CategoryExists(cats, u"Дети2"_s));
    QCOMPARE(MoveTargets(cats, u"Дети"_s), QStringList{u"<нет>"_s});
    QCOMPARE(DeletableCategories(cats), QStringList{u"Дети"_s});
}

// setCards sorts by name straight away. The pointer taken from row 1 ("Борисов", card "2") stays
// usable across sorts. After a sort by number, a rename to "Аалто" and a sort by name again, it is
// row 0, and "3.ini" (Яковлев) is row 2. Once its row is removed, the model no longer knows the
// pointer, so rowOf gives -1.
void TestCardfileModel::cardListSortsAndKeepsCards()
{
    TCardListModel m;
    CardList list;
    list.push_back(card(u"3"_s, u"Яковлев"_s));
    list.push_back(card(u"10"_s, u"абрамов"_s));
    list.push_back(card(u"2"_s, u"Борисов"_s));
    m.setCards(std::move(list));
    // Locale-aware: lower-case "абрамов" sorts before "Борисов".
    QCOMPARE(m.fioTexts(), (QStringList{u"абрамов"_s, u"Борисов"_s, u"Яковлев"_s}));
    TCartItem *b = m.cardAt(1);
    m.sortByColumn(TCardListModel::ColNum);
    // Column 0 holds the number, and "2" sorts before "3" and "10".
    QCOMPARE(m.text(0, 0), u"2"_s);  // numbers by their value
    b->Fio = u"Аалто"_s;
    m.sortByColumn(TCardListModel::ColFio);
    // refreshCard is called for the renamed card after the sort, and the comparison that follows
    // expects it at the top.
    m.refreshCard(b);
    QCOMPARE(m.cardAt(0), b);
    QCOMPARE(m.rowOfFileName(u"3.ini"_s), 2);
    m.removeRow(0);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.rowOf(b), -1);
}

// Leading digits are compared by value, then whatever follows them: "9а" comes before "12-А",
// "12-А" before "12-Б", and all of them before "100". A leading prefix is compared first and the
// number after it, so "К-3" comes before "К-20".
void TestCardfileModel::cardNumbersSortAsNumbers_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("plain numbers") << QStringList{u"1"_s, u"10"_s, u"11"_s, u"2"_s}
                                   << QStringList{u"1"_s, u"2"_s, u"10"_s, u"11"_s};
    QTest::newRow("letters after the number") << QStringList{u"12-Б"_s, u"9а"_s, u"12-А"_s, u"100"_s}
                                              << QStringList{u"9а"_s, u"12-А"_s, u"12-Б"_s, u"100"_s};
    QTest::newRow("a prefix, then the number") << QStringList{u"К-20"_s, u"К-3"_s, u"А-7"_s}
                                               << QStringList{u"А-7"_s, u"К-3"_s, u"К-20"_s};
}

// Every card gets the same name, so only the number column decides the order read back from the
// model.
void TestCardfileModel::cardNumbersSortAsNumbers()
{
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, sorted);
    TCardListModel m;
    CardList list;
    for (const QString &n : numbers)
        list.push_back(card(n, u"Ф"_s));
    m.setCards(std::move(list));
    m.sortByColumn(TCardListModel::ColNum);
    QStringList shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown << m.text(r, TCardListModel::ColNum);
    QCOMPARE(shown, sorted);
}

// UnstorableCharacters lists the characters a category name cannot be stored with, each once, in
// the order first met; the repeated "✓" is named only once. The first row, with dashes, guillemets
// and "№", is refused nothing. Latin letters with marks are refused, while plain Latin letters
// pass.
void TestCardfileModel::unstorableCategoryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("Cyrillic, digits, punctuation") << u"Дети 2024 — «Ёлка» №1"_s << QStringList{};
    QTest::newRow("tick and emoji, each named once")
        << u"Тест ✓ 😀 ✓"_s << QStringList{u"✓"_s, u"😀"_s};
    QTest::newRow("letters of another alphabet") << u"Kinder ĝ ü"_s << QStringList{u"ĝ"_s, u"ü"_s};
}

// The warning quotes each refused character, joins them with '", "' and puts "\r" before the
// request for another name. It is checked only when something is refused.
void TestCardfileModel::unstorableCategoryNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, refused);
    QCOMPARE(UnstorableCharacters(name), refused);
    if (!refused.isEmpty())
        QCOMPARE(UnstorableCategoryText(refused),
                 u"Название категории содержит знаки, которые не могут быть сохранены: "_s + u'"' +
                     refused.join(u"\", \""_s) + u"\".\rВведите другое название."_s);
}

// Of Антонова's four entries, only the two dated 05.03.2024 are shown: one falls on the next day,
// and "5 марта" is not a dd.MM.yyyy date. With Белов's two that makes four rows. The kind names
// show that appointments number their kinds without "Первичный": '0' reads "Первичный" on a visit
// but "Повторный" on an appointment, and '1' on an appointment reads "Контрольный".
void TestCardfileModel::dayListRowsAndColours()
{
    TCardListModel cards;
    CardList list;
    auto a = card(u"1"_s, u"Антонова"_s);
    add(*a, u"05.03.2024"_s, u"12:00"_s, u'0', false);       // Первичный
    add(*a, u"05.03.2024"_s, u"09:30"_s, u'1', true);        // appointment Контрольный
    add(*a, u"06.03.2024"_s, u"10:00"_s, u'1', false);       // another day
    add(*a, u"5 марта"_s, u"10:00"_s, u'1', false);          // unreadable date: skipped
    auto b = card(u"2"_s, u"Белов"_s);
    add(*b, u"05.03.2024"_s, u"10:15"_s, u'3', false);       // По записи
    add(*b, u"05.03.2024"_s, u"11:00"_s, u'0', true);        // appointment Повторный
    list.push_back(std::move(a));
    list.push_back(std::move(b));
    cards.setCards(std::move(list));

    TCalendarDayModel day;
    day.rebuild(cards, QDate(2024, 3, 5));
    QCOMPARE(day.rowCount(), 4);
    // Sorted by time.
    const QStringList expected[] = {
        {u"Назначено"_s, u"Антонова"_s, u"Контрольный"_s, u"09:30"_s},
        {u"Прием"_s, u"Белов"_s, u"По записи"_s, u"10:15"_s},
        {u"Назначено"_s, u"Белов"_s, u"Повторный"_s, u"11:00"_s},
        {u"Прием"_s, u"Антонова"_s, u"Первичный"_s, u"12:00"_s},
    };
    // Expected text colour of the name column for each row, in time order.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(128, 0, 128)};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            QCOMPARE(day.text(r, c), expected[r][c]);
        QCOMPARE(day.data(day.index(r, 1), Qt::ForegroundRole).value<QColor>(), colours[r]);
    }
    // Sorting by name puts both of Антонова's rows before Белов's.
    day.sortByColumn(TCalendarDayModel::ColFio);
    QCOMPARE(day.text(0, 1), u"Антонова"_s);
    QCOMPARE(day.text(2, 1), u"Белов"_s);
}

void TestCardfileModel::dayLabel()
{
    // The label is the day, the month name as given, the year, then "г.".
    QCOMPARE(DayLabelText(5, u"марта"_s, 2024), u"5 марта 2024 г."_s);
}

// position is the index of the visit being opened, or -1 for a new visit after all entries; the
// other index columns point into entries or hold -1. Appointments never count: in "PAR" the visit
// at 2 is the second visit after the prescription at 0, and a new visit after it is the third.
// Position 1 means a first visit or a prescribing one ("RP" at 1), and restart is offered only
// from position 2 on. With no prescription at all ("RR"), counting starts at the first visit.
void TestCardfileModel::cycle_data()
{
    // Each entry: 'P' reception with prescriptions, 'R' reception without,
    // 'A' planned appointment.
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("cyclePosition");
    QTest::addColumn<int>("prescribing");
    QTest::addColumn<int>("following");
    QTest::addColumn<int>("previous");
    QTest::addColumn<bool>("restart");
    QTest::newRow("first visit") << u""_s << -1 << 1 << -1 << -1 << -1 << false;
    QTest::newRow("after a prescription") << u"P"_s << -1 << 2 << 0 << -1 << 0 << true;
    QTest::newRow("after two without") << u"RR"_s << -1 << 3 << -1 << -1 << 1 << true;
    QTest::newRow("prescribing visit itself") << u"RP"_s << 1 << 1 << 1 << -1 << 0 << false;
    QTest::newRow("follow-up of a prescription") << u"PR"_s << 1 << 2 << 0 << 1 << 0 << true;
    QTest::newRow("appointment between") << u"PAR"_s << 2 << 2 << 0 << 2 << 0 << true;
    QTest::newRow("new after appointment and visit") << u"PAR"_s << -1 << 3 << 0 << 2 << 2 << true;
    QTest::newRow("turning an appointment") << u"PRA"_s << 2 << 3 << 0 << 1 << 1 << true;
    QTest::newRow("only appointments") << u"AA"_s << -1 << 1 << -1 << -1 << -1 << false;
}

void TestCardfileModel::cycle()
{
    QFETCH(QString, entries);
    QFETCH(int, position);
    // store owns the items, while list hands ComputeCycle plain pointers in entry order. 'P' gives
    // an item a prescription text and 'A' marks it Planned.
    std::vector<std::unique_ptr<TReceptionItem>> store;
    std::vector<const TReceptionItem *> list;
    for (QChar c : entries) {
        auto r = std::make_unique<TReceptionItem>();
        r->Planned = c == u'A';
        if (c == u'P')
            r->Preps = u"Sulph.*30"_s;
        list.push_back(r.get());
        store.push_back(std::move(r));
    }
    const TTreatmentCycle cycle = ComputeCycle(list, position);
    // QTEST compares each value with the column of that name in the current row.
    QTEST(cycle.CyclePosition, "cyclePosition");
    QTEST(cycle.PrescribingVisit, "prescribing");
    QTEST(cycle.FollowingVisit, "following");
    QTEST(cycle.PreviousVisit, "previous");
    QTEST(cycle.RestartVisible(), "restart");
    // In every row, the case-taking panels show exactly when the position is 1.
    QCOMPARE(cycle.CaseTakingVisible(), cycle.CyclePosition == 1);
}

// After a visit with a prescription, a new visit is a follow-up and hides case taking. Restart
// makes it a first visit again: the panels come back, the restart button goes, and there is no
// prescribing or following visit.
void TestCardfileModel::restartShowsPanels()
{
    TReceptionItem r;
    r.Preps = u"Sulph."_s;
    TTreatmentCycle c = ComputeCycle({&r}, -1);
    QVERIFY(!c.CaseTakingVisible());
    c.Restart();
    QVERIFY(c.CaseTakingVisible());
    QVERIFY(!c.RestartVisible());
    QCOMPARE(c.PrescribingVisit, -1);
    QCOMPARE(c.FollowingVisit, -1);
}

// In the stored form, lines of a field are separated by the two characters backslash and n,
// written "\\n" here. Show splits them into real lines; a break inside a QuesVester entry becomes
// "\r\n". Store without changes must give back every field exactly, trailing separators and empty
// entries included. ReceptionTextFields is a table of member pointers, so the loop checks every
// text field it lists.
void TestCardfileModel::receptionRoundTripKeepsUntouchedFields()
{
    TReceptionItem r;
    r.Date = u"05.03.2024"_s;
    r.Time = u"09:05"_s;
    r.Kind = u'2';
    r.Complaint = u"Головная боль\\nТошнота"_s;
    r.Anamnes = u"С детства\\nХуже весной"_s;
    r.QuesFull = u"0;1;2|3;4;5|"_s;     // trailing separator
    r.QuesVester = u"a\\nb|c"_s;        // a line break inside an entry
    r.QuesPim = u"||"_s;
    r.Symps = u"1*2*3;t:4*5*6;"_s;
    r.Preps = u"Sulph.*30;Nux-v."_s;
    r.Analyse1 = u"2;0;1;3"_s;
    r.Analyse2 = u";;"_s;
    r.Analyse2Sk = u"x=1;y"_s;
    r.Analyse3 = u"7"_s;
    r.Analyse1Do1 = u"1|2"_s;
    r.Analyse1Do2 = u"a\\nb"_s;
    r.Analyse1Do3 = u"|"_s;
    r.AnalyseAdded = u"свободный текст; с | разделителями"_s;
    r.DailyInfo = u"дневник"_s;
    r.DailyCtrl1 = u"к1"_s;
    r.DailyCtrl4 = u"к4"_s;

    TReceptionData data;
    data.Reset();
    data.Show(r);
    QCOMPARE(data.Date, QDate(2024, 3, 5));
    QCOMPARE(data.Time, QTime(9, 5));
    QCOMPARE(data.Kind, 2);
    QCOMPARE(data.Complaints, (QStringList{u"Головная боль"_s, u"Тошнота"_s}));
    QCOMPARE(data.Anamnesis, u"С детства\nХуже весной"_s);
    QCOMPARE(data.CasePreps, (QStringList{u"Sulph.*30"_s, u"Nux-v."_s}));
    QCOMPARE(data.QuesVesterEntries, (QStringList{u"a\r\nb"_s, u"c"_s}));

    TReceptionItem out = r;
    data.Store(out);
    for (const ReceptionTextField &f : ReceptionTextFields)
        QCOMPARE(out.*(f.field), r.*(f.field));
    QCOMPARE(out.Date, r.Date);
    QCOMPARE(out.Time, r.Time);
    QCOMPARE(out.Kind, r.Kind);

    // A changed array is written from its entries.
    data.CaseSymptoms.append(u"2*1*0"_s);
    // Store rewrites a field only when its entries changed. Symps is joined again with ';', which
    // drops the stored trailing separator ("...;t:4*5*6;" becomes "...;t:4*5*6;2*1*0"), while the
    // untouched Analyse1 keeps its stored text.
    data.Store(out);
    QCOMPARE(out.Symps, u"1*2*3;t:4*5*6;2*1*0"_s);
    QCOMPARE(out.Analyse1, r.Analyse1);
}

// The repertorization's weights and methods live under their own key right
// after SYMPS; SYMPS and a visit without them stay byte for byte.
void TestCardfileModel::receptionKeepsRepertorizationScoring()
{
    // A one-visit reception file as raw bytes: two header lines, then one KEY=value line per field
    // ending in CRLF, and an empty line closing the visit.
    const QByteArray head = "DATA\r\n###\r\nDATE=05.03.2024\r\nTIME=09:05\r\nTYPE=1\r\nPLAN=0\r\nCOMPLAINT=\r\n"
                            "ANAMNES=\r\nQUESFULL=\r\nQUESVESTER=\r\nQUESPIM=\r\nSYMPS=1*2*3;t:4*5*6\r\n";
    const QByteArray tail = "PREPS=\r\nANALYSE1=\r\nANALYSE2=\r\nANALYSE2SK=\r\nANALYSE3=\r\nANALYSE1DO1=\r\n"
                            "ANALYSE1DO2=\r\nANALYSE1DO3=\r\nANALYSEADDED=\r\nDAILYINFO=\r\nDAILYCTRL1=\r\n"
                            "DAILYCTRL2=\r\nDAILYCTRL3=\r\nDAILYCTRL4=\r\n\r\n";
    const QByteArray plain = head + tail;
    // The same file with a SYMPSW line inserted straight after SYMPS.
    const QByteArray scored = head + "SYMPSW=1*2*3=2E;t:method=small\r\n" + tail;
    // Each file is parsed, shown, stored and serialized again, and must come back unchanged.
    // CaseScoring is empty exactly for the file without SYMPSW.
    for (const QByteArray &file : {plain, scored}) {
        TCartItem card;
        ParseReceptions(file, card);
        QCOMPARE(card.Count(), 1);
        TReceptionItem &r = *card.Receptions[0];
        TReceptionData data;
        data.Reset();
        data.Show(r);
        QCOMPARE(data.CaseScoring.isEmpty(), file == plain);
        data.Store(r);
        QCOMPARE(SerializeReceptions(card), file);
    }
    // Set, changed and cleared through the window's data.
    TCartItem card;
    ParseReceptions(plain, card);
    TReceptionItem &r = *card.Receptions[0];
    TReceptionData data;
    data.Reset();
    data.Show(r);
    // CaseScoring entries are joined with ';' into the SYMPSW value, which gives the scored file
    // byte for byte, while SYMPS stays as it was.
    data.CaseScoring = {u"1*2*3=2E"_s, u"t:method=small"_s};
    data.Store(r);
    QCOMPARE(SerializeReceptions(card), scored);
    QCOMPARE(r.Symps, u"1*2*3;t:4*5*6"_s);
    data.Show(r);
    QCOMPARE(data.CaseScoring, (QStringList{u"1*2*3=2E"_s, u"t:method=small"_s}));
    // With no entries left, the SYMPSW line is removed rather than written empty.
    data.CaseScoring.clear();
    data.Store(r);
    QCOMPARE(SerializeReceptions(card), plain);
}

// Fields that TReceptionData does not edit survive Store: the appointment flag and the diary
// fields keep what the item had.
void TestCardfileModel::receptionStoreKeepsDiaryAndPlanned()
{
    TReceptionItem r;
    r.Planned = true;
    r.DailyInfo = u"дневник"_s;
    r.DailyCtrl2 = u"контроль"_s;
    TReceptionData data;
    data.Reset();
    data.Complaints = {u"жалоба"_s, QString(), u"вторая"_s};
    data.Store(r);
    QVERIFY(r.Planned);
    QCOMPARE(r.DailyInfo, u"дневник"_s);
    QCOMPARE(r.DailyCtrl2, u"контроль"_s);
    QCOMPARE(r.Complaint, u"жалоба\\nвторая"_s);  // empty grid rows are dropped
    QCOMPARE(r.Kind, QChar(u'3'));                 // "По записи" after a reset
}

// A prescription is stored as the remedy name, then '*' and the potency. An empty or blank potency
// leaves the bare name.
void TestCardfileModel::potencyStorage_data()
{
    QTest::addColumn<QString>("potency");
    QTest::addColumn<QString>("stored");
    QTest::newRow("30") << u"30"_s << u"Sulph.*30"_s;
    QTest::newRow("cleared") << QString() << u"Sulph."_s;
    QTest::newRow("blanks only") << u"  "_s << u"Sulph."_s;
    QTest::newRow("typed") << u"LM1"_s << u"Sulph.*LM1"_s;
}

void TestCardfileModel::potencyStorage()
{
    QFETCH(QString, potency);
    QFETCH(QString, stored);
    TReceptionData data;
    data.Reset();
    // Prescribe returns the prescription's row. Setting "200" first means every case replaces a
    // potency that is already there.
    const int row = data.Prescribe(u"Sulph."_s);
    data.SetPotency(row, u"200"_s);
    data.SetPotency(row, potency);
    QCOMPARE(data.CasePreps, QStringList{stored});
    TReceptionItem r;
    data.Store(r);
    QCOMPARE(r.Preps, stored);
    // The same remedy under its normalised name is not prescribed twice.
    QCOMPARE(data.Prescribe(u"sulph"_s), row);
    // Unprescribe finds the remedy whatever its case and with or without the trailing dot, and the
    // list is left empty.
    data.Unprescribe(u"SULPH"_s);
    QVERIFY(data.CasePreps.isEmpty());
}

// FindRemedy gives the list index of the same remedy after normalising: case, a trailing dot,
// markup such as "<B>" and blanks are all ignored. So "Sulph." finds "sulph" at 2 and "<B>Acon. "
// finds "acon" at 0. Unknown or empty names give -1.
void TestCardfileModel::remedyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    const QStringList list{u"acon"_s, u"Nux-v."_s, u"sulph"_s};
    QTest::newRow("Sulph. ticks sulph") << u"Sulph."_s << 2;
    QTest::newRow("sulph ticks Nux-v. style") << u"nux-v"_s << 1;
    QTest::newRow("markup and blanks") << u"<B>Acon. "_s << 0;
    QTest::newRow("unknown") << u"Bell."_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestCardfileModel::remedyNames()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(FindRemedy({u"acon"_s, u"Nux-v."_s, u"sulph"_s}, name), index);
}

// FindRemedyByPrefix looks in the sorted list for a name that begins with the typed text, ignoring
// case: "nu" gives "nux-v" (2) and "SU" gives "sulph" (3). "b" would sort between "arn" and
// "nux-v" but begins no name, so it gives -1, as "z" and empty text do.
void TestCardfileModel::remedySearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("prefix") << u"nu"_s << 2;
    QTest::newRow("upper case typed") << u"SU"_s << 3;
    QTest::newRow("between, no prefix") << u"b"_s << -1;
    QTest::newRow("after all") << u"z"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestCardfileModel::remedySearch()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(FindRemedyByPrefix({u"acon"_s, u"arn"_s, u"nux-v"_s, u"sulph"_s}, text), index);
}

// A directory under the reception file's name makes the file exist but fail to read, and LoadCards
// marks the card ReceptionsUnreadable. The card file can still be saved. SaveReceptions refuses
// and leaves the directory in place, and the refusal is recorded as the sink's last message.
void TestCardfileModel::unreadableReceptionFileIsKept()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    RecordingSink sink;
    TCartItem c;
    c.FileName = u"123456789.ini"_s;
    c.Fio = u"Иванов"_s;
    QVERIFY(QFile(folder + u"/123456789.ini"_s).open(QIODevice::WriteOnly));
    QVERIFY(SaveCardFile(c, u"<нет>"_s, folder));
    // A reception "file" that exists but cannot be read.
    QVERIFY(QDir(folder).mkdir(u"123456789.dat"_s));
    CardList list;
    LoadCards(list, u"<нет>"_s, {u"<нет>"_s}, folder);
    QCOMPARE(list.size(), size_t(1));
    QVERIFY(list[0]->ReceptionsUnreadable);
    add(*list[0], u"01.01.2024"_s, u"10:00"_s, u'0', false);
    QVERIFY(SaveCard(*list[0], u"<нет>"_s, folder));  // the card file is written
    QVERIFY(!SaveReceptions(*list[0], folder));
    QVERIFY(QFileInfo(folder + u"/123456789.dat"_s).isDir());
    QVERIFY(!sink.entries.isEmpty());
    QVERIFY(sink.entries.last().text.startsWith(u"Ошибка чтения файла с приемами"_s));
}

// Runs the tests under a QCoreApplication, since no window is made here.
QTEST_GUILESS_MAIN(TestCardfileModel)
#include "tst_cardfilemodel.moc"
