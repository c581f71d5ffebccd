// The handbook's seminar cards: which files are listed, what the card dialog
// stores, adding (card file and case history), cancelling, deleting, finding
// by name, the notes across a restart, the case history handed to the word
// processor, and write-protected or damaged files.
#include "handbookfixture.h"
#include "fulldisk.h"
#include "recordingsink.h"

#include "handbook/model/handbookcards.h"
#include "handbook/ui/findtreedialog.h"
#include "handbook/ui/formmain.h"
#include "handbook/ui/formmedcart.h"
#include "handbook/ui/seminarpage.h"

#include "common/model/inifile.h"
#include "common/model/rtfreader.h"
#include "common/model/shellutil.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kTemplate = "{\\rtf1\\ansi\\ansicpg1251 {\\b \\'c8\\'f1\\'f2\\'ee\\'f0\\'e8\\'ff}\\par}";

// A card file of the given lines (section DESCRIPTION added).
void writeCard(const QString &path, const QStringList &keys)
{
    // Prepends the DESCRIPTION section header so the given key lines belong to it. The lines reach
    // the file exactly as written, so tests can store odd spacing or odd values as they stand.
    writeBytes(path, crlf(QStringList{u"[DESCRIPTION]"_s} + keys));
}

// Lists plain files only, so a folder such as 100000008.ini is never counted. Sorting by name puts
// a card's .ini before its .rtf of the same base name, and addEditDelete relies on that for
// files[0] and files[1].
QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Clears every write bit on a file or folder for the guard's lifetime and restores the saved
// permissions in the destructor. The restore also runs when a failing QVERIFY returns early, so
// the temporary folder can still be removed afterwards.
struct ReadOnly
{
    QString path;
    // The permissions read before the change; the destructor puts back exactly these.
    QFile::Permissions old;
    explicit ReadOnly(const QString &p) : path(p), old(QFile::permissions(p))
    {
        // Only the write bits are masked out, and the read bits stay. On a folder this makes
        // creating and removing files inside it fail while the listing still works, which
        // addFailures and writeProtectedCard rely on.
        QFile::setPermissions(p, old & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    }
    ~ReadOnly() { QFile::setPermissions(path, old); }
};

} // namespace

// Every test runs in a fresh temporary program folder made by init. The dialog runner and the
// delete confirmation are process-wide hooks reached through static accessors that return
// references. Their defaults are copied once when this object is built and put back in cleanup, so
// a scripted answer never carries over into the next test.
class TestKalvorCards : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Created anew for each test. The tests read its entries as the messages shown by the code
    // under test, and queue answers for questions in it. An empty entries list is the check that
    // nothing was reported.
    RecordingSink *m_sink = nullptr;
    // Copied before any test replaces the hook; cleanup assigns this copy back.
    std::function<bool(const QString &)> m_confirm = TSeminarPage::ConfirmDeleteFn();
    // The default dialog runner, kept for the same restore in cleanup.
    std::function<int(TFormMedCart *)> m_exec = TSeminarPage::DialogExec();

    // The card folder that init creates inside the temporary program folder.
    QString carts() const { return m_dir->filePath(u"Carts"_s); }

    // A page on a fresh program folder with the template in place.
    std::unique_ptr<TSeminarPage> newPage()
    {
        // Each call builds a new page that reads everything from disk, so notesSurviveRestart uses
        // a second page to stand for a restart.
        auto page = std::make_unique<TSeminarPage>();
        page->SetDataDir(m_dir->path());
        // The argument is the INDEX value of the cards to list: in listsOnlyIndexOne only cards
        // whose INDEX reads 1 appear.
        page->LoadHandbookCards(u"1"_s);
        return page;
    }

    // The dialog is filled by fill and answered with result: "Сохранить"
    // pressed for Accepted (the dialog stays open when the card cannot be
    // written), "Отменить" otherwise.
    static void scriptDialog(std::function<void(TFormMedCart &)> fill, int result = QDialog::Accepted)
    {
        // Replaces the static runner the page uses for the card dialog. The lambda fills in the
        // fields, clicks a button and reports what the dialog itself ended with.
        TSeminarPage::DialogExec() = [fill, result](TFormMedCart *d) {
            // An empty fill leaves the dialog as the page set it up.
            if (fill)
                fill(*d);
            (result == QDialog::Accepted ? d->BSave : d->BCancel)->click();
            // Reading result() rather than returning `result` lets a refused save come back as not
            // accepted. missingTemplateKeepsTheDialogOpen depends on that.
            return d->result();
        };
    }

private slots:
    // init lays out the program folder that SetDataDir points the page at.
    void init()
    {
        m_dir = new QTemporaryDir;
        // Carts is created empty; each test writes the card files it needs.
        QDir(m_dir->path()).mkdir(u"Carts"_s);
        // The template is stored scrambled under the name the cards take it from;
        // mainWindowLoadsCards checks that same path.
        writeScrambled(m_dir->filePath(u"cart.templ"_s), kTemplate);
        m_sink = new RecordingSink;
    }
    void cleanup()
    {
        // Drops the document opener that historyOpensInWordProcessor installs.
        SetDocumentOpener(nullptr);
        TSeminarPage::DialogExec() = m_exec;
        TSeminarPage::ConfirmDeleteFn() = m_confirm;
        // The sink is freed before the folder; deleting the QTemporaryDir removes every file the
        // test left behind.
        delete m_sink;
        delete m_dir;
    }

    // Of the eight entries, only files 1 and 5 are listed. A missing INDEX, INDEX 0, a text INDEX,
    // binary content, a file over IniFile::MaxFileSize and a folder are all skipped, with no
    // message.
    void listsOnlyIndexOne()
    {
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"NUM=7"_s, u"FIO=Листова Анна"_s});
        writeCard(carts() + u"/100000002.ini"_s, {u"NUM=8"_s, u"FIO=Без индекса"_s});
        writeCard(carts() + u"/100000003.ini"_s, {u"INDEX=0"_s, u"FIO=Индекс ноль"_s});
        writeCard(carts() + u"/100000004.ini"_s, {u"INDEX=Дети"_s, u"FIO=Категория"_s});
        // Spaces around the key and the value are trimmed, so this card counts as INDEX 1.
        writeCard(carts() + u"/100000005.ini"_s, {u"INDEX = 1 "_s, u"FIO=С пробелами"_s});
        // Not card files: binary bytes, an oversized file, a folder of that name.
        writeBytes(carts() + u"/100000006.ini"_s, QByteArray("\0\xff[\r\n=\x01INDEX", 13));
        // The content is a valid INDEX=1 card, but padding by MaxFileSize spaces takes it past the
        // limit, so it is skipped for its size alone.
        writeBytes(carts() + u"/100000007.ini"_s,
                   crlf({u"[DESCRIPTION]"_s, u"INDEX=1"_s, u"FIO=Огромный"_s}) + QByteArray(IniFile::MaxFileSize, ' '));
        QDir(carts()).mkdir(u"100000008.ini"_s);
        auto page = newPage();
        THandbookCards *cards = page->Cards();
        QCOMPARE(cards->rowCount(), 2);
        QStringList names;
        for (int r = 0; r < cards->rowCount(); ++r)
            names << cards->Card(r)->Fio;
        // Rows come in name order, since FIO is the default sort column.
        QCOMPARE(names, (QStringList{u"Листова Анна"_s, u"С пробелами"_s}));
        QCOMPARE(cards->CellText(0, THandbookCards::ColNum), u"7"_s);
        QVERIFY(m_sink->entries.isEmpty());
        // Nothing was written back.
        QCOMPARE(readAll(carts() + u"/100000006.ini"_s), QByteArray("\0\xff[\r\n=\x01INDEX", 13));
    }

    // The NUM values 2, 10 and 1 are chosen so that text order (1, 10, 2) differs from numeric
    // order. ALDIAG mixes a lowercase а with capital Б and В.
    void sortsByColumnIgnoringCase()
    {
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"NUM=2"_s, u"FIO=яковлев"_s, u"ALDIAG=Б"_s});
        writeCard(carts() + u"/100000002.ini"_s, {u"INDEX=1"_s, u"NUM=10"_s, u"FIO=Андреев"_s, u"ALDIAG=а"_s});
        writeCard(carts() + u"/100000003.ini"_s, {u"INDEX=1"_s, u"NUM=1"_s, u"FIO=Борисов"_s, u"ALDIAG=В"_s});
        auto page = newPage();
        THandbookCards *cards = page->Cards();
        const auto column = [&](int c) {
            QStringList out;
            for (int r = 0; r < cards->rowCount(); ++r)
                out << cards->CellText(r, c);
            return out;
        };
        QCOMPARE(cards->SortColumn(), int(THandbookCards::ColFio));
        // Case is ignored, so the lowercase "яковлев" still sorts after Андреев and Борисов.
        QCOMPARE(column(THandbookCards::ColFio), (QStringList{u"Андреев"_s, u"Борисов"_s, u"яковлев"_s}));
        // Under the name sort, row 2 is яковлев; the checks below follow this card after
        // re-sorting.
        page->SelectRow(2);
        page->SortByColumn(THandbookCards::ColNum);  // text order, as the list compares
        QCOMPARE(column(THandbookCards::ColNum), (QStringList{u"1"_s, u"10"_s, u"2"_s}));
        QCOMPARE(cards->Card(page->SelectedRow())->Fio, u"яковлев"_s);  // the selection follows its card
        page->SortByColumn(THandbookCards::ColAlDiag);
        // With case respected, the lowercase а (U+0430) would come after every Cyrillic capital.
        // Ignoring case gives а, Б, В.
        QCOMPARE(column(THandbookCards::ColAlDiag), (QStringList{u"а"_s, u"Б"_s, u"В"_s}));
    }

    void dialogFields()
    {
        // A fresh dialog after ResetCard is empty apart from today's date. Its history button is
        // off because no history path is given.
        TFormMedCart d;
        d.ResetCard();
        QVERIFY(d.ENum->text().isEmpty());
        QCOMPARE(d.EDateOfCreate->text(), QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QVERIFY(!d.BHistory->isEnabled());
        QCOMPARE(d.CBDateOfBirth->count(), 12);
        QCOMPARE(d.CBDateOfBirth->maxVisibleItems(), 15);
        QVERIFY(d.CBDateOfBirth->isEditable());
        QVERIFY(d.BSave->isDefault());

        // Typed text that is no age group is kept; memos lose their blank lines.
        d.CBDateOfBirth->setEditText(u"1980 г.р."_s);
        // Memos are stored on one line with a literal backslash-n. Empty lines are dropped from
        // the diagnosis memo ("a\n\nb\n" becomes "a\\nb"), while a note keeps its empty line
        // ("первая\n\nтретья" becomes "первая\\n\\nтретья").
        d.MemoAlDiag->setPlainText(u"a\n\nb\n"_s);
        d.MemoNote[1]->setPlainText(u"первая\n\nтретья"_s);
        THandbookCartItem card;
        d.StoreCard(card);
        QCOMPARE(card.DateOfBirth, u"1980 г.р."_s);
        QCOMPARE(card.AlDiag, u"a\\nb"_s);
        QCOMPARE(card.Note2, u"первая\\n\\nтретья"_s);

        TFormMedCart shown;
        // Giving ShowCard a history path turns on the history button; the path does not need to
        // exist for that.
        shown.ShowCard(card, u"/x/1.rtf"_s);
        // Showing the card turns the stored escape back into a real line break.
        QCOMPARE(shown.MemoAlDiag->toPlainText(), u"a\nb"_s);
        QCOMPARE(shown.MemoNote[1]->toPlainText(), u"первая\n\nтретья"_s);
        QCOMPARE(shown.CBDateOfBirth->currentText(), u"1980 г.р."_s);
        QVERIFY(shown.BHistory->isEnabled());
    }

    // Adding writes the history (the plain template) and the card file;
    // the diagnosis lines are stored on one line and shown joined by " | ".
    void addEditDelete()
    {
        // With no cards, only New is enabled; Edit and Find need at least one card in the list.
        auto page = newPage();
        QVERIFY(page->Action(u"ACT_NEW"_s)->isEnabled());
        QVERIFY(!page->Action(u"ACT_EDIT"_s)->isEnabled());
        QVERIFY(!page->Action(u"ACT_FIND_CART"_s)->isEnabled());
        scriptDialog([](TFormMedCart &d) {
            d.ENum->setText(u"12"_s);
            d.EFio->setText(u"Иванов Иван"_s);
            d.MemoAlDiag->setPlainText(u"a\nb"_s);
        });
        page->ACT_NEWClick();
        // QVERIFY2 prints every recorded message when this check fails.
        QVERIFY2(m_sink->entries.isEmpty(), qPrintable(m_sink->texts().join(u'\n')));
        const QStringList files = fileNames(carts());
        QCOMPARE(files.size(), 2);
        // The generated name is nine characters using only the digits 0 to 8. The demo cards in
        // demoCards begin with 9.
        QVERIFY(QRegularExpression(u"^[0-8]{9}\\.ini$"_s).match(files[0]).hasMatch());
        // The case history shares the card's base name, with .rtf as its extension.
        QCOMPARE(files[1], QFileInfo(files[0]).baseName() + u".rtf"_s);
        // The history on disk is the plain template bytes, not the scrambled cart.templ.
        QCOMPARE(readAll(carts() + u'/' + files[1]), kTemplate);
        const QByteArray ini = readAll(carts() + u'/' + files[0]);
        // The file begins with the section header, INDEX=1 from the page's index, then NUM, with
        // CRLF line ends.
        QVERIFY(ini.startsWith("[DESCRIPTION]\r\nINDEX=1\r\nNUM=12\r\n"));
        QVERIFY(ini.contains("ALDIAG=a\\nb\r\n"));
        QCOMPARE(page->SelectedRow(), 0);
        // The list joins the stored diagnosis lines with " | ".
        QCOMPARE(page->Cards()->CellText(0, THandbookCards::ColAlDiag), u"a | b"_s);
        QVERIFY(page->Action(u"ACT_EDIT"_s)->isEnabled());
        QVERIFY(page->Action(u"ACT_FIND_CART"_s)->isEnabled());

        // Editing: the dialog shows the card with its history; the file is rewritten.
        QString history;
        // The edit dialog shows the memo with a real line break and knows the card's .rtf as its
        // history path.
        scriptDialog([&](TFormMedCart &d) {
            QCOMPARE(d.MemoAlDiag->toPlainText(), u"a\nb"_s);
            history = d.HistoryPath();
            d.EFio->setText(u"Иванов Иван Петрович"_s);
        });
        page->ACT_EDITClick();
        QCOMPARE(history, carts() + u'/' + files[1]);
        // The card file is in code page 1251, so the expected line is encoded before it is
        // searched for.
        QVERIFY(readAll(carts() + u'/' + files[0]).contains(Cp1251::encode(u"FIO=Иванов Иван Петрович\r\n")));
        QCOMPARE(page->Cards()->CellText(0, THandbookCards::ColFio), u"Иванов Иван Петрович"_s);

        // Cancelling an edit changes nothing.
        const QByteArray before = readAll(carts() + u'/' + files[0]);
        // Cancel discards the typed name both on disk and in the list.
        scriptDialog([](TFormMedCart &d) { d.EFio->setText(u"Другой"_s); }, QDialog::Rejected);
        page->ACT_EDITClick();
        QCOMPARE(readAll(carts() + u'/' + files[0]), before);
        QCOMPARE(page->Cards()->Card(0)->Fio, u"Иванов Иван Петрович"_s);

        // Deleting: refused, then confirmed.
        TSeminarPage::ConfirmDeleteFn() = [](const QString &) { return false; };
        page->ACT_DELETEClick();
        QCOMPARE(fileNames(carts()).size(), 2);
        QString asked;
        TSeminarPage::ConfirmDeleteFn() = [&](const QString &name) {
            asked = name;
            return true;
        };
        page->ACT_DELETEClick();
        QCOMPARE(asked, u"Иванов Иван Петрович"_s);
        // A confirmed delete removes both the card file and its history.
        QVERIFY(fileNames(carts()).isEmpty());
        QCOMPARE(page->Cards()->rowCount(), 0);
        // Once no rows are left, Delete turns off.
        QVERIFY(!page->Action(u"ACT_DELETE"_s)->isEnabled());
        QVERIFY(m_sink->entries.isEmpty());
    }

    void cancelNewLeavesNothing()
    {
        auto page = newPage();
        // A cancelled new card leaves neither file nor row.
        scriptDialog([](TFormMedCart &d) { d.EFio->setText(u"Не сохранять"_s); }, QDialog::Rejected);
        page->ACT_NEWClick();
        QVERIFY(fileNames(carts()).isEmpty());
        QCOMPARE(page->Cards()->rowCount(), 0);
    }

    // Deleting row 1 of 3 selects the card that moves up into that row (Пациент 3). Deleting that
    // card, now in the last row, selects the new last row (Пациент 1). These cards have no .rtf,
    // and deleting them still works.
    void deleteSelectsNextRow()
    {
        for (int i = 1; i <= 3; ++i)
            writeCard(carts() + u"/10000000%1.ini"_s.arg(i), {u"INDEX=1"_s, u"FIO=Пациент %1"_s.arg(i)});
        auto page = newPage();
        TSeminarPage::ConfirmDeleteFn() = [](const QString &) { return true; };
        page->SelectRow(1);
        page->ACT_DELETEClick();
        QCOMPARE(page->Cards()->Card(page->SelectedRow())->Fio, u"Пациент 3"_s);
        page->ACT_DELETEClick();  // the last row: the new last one is selected
        QCOMPARE(page->Cards()->Card(page->SelectedRow())->Fio, u"Пациент 1"_s);
        QCOMPARE(fileNames(carts()), QStringList{u"100000001.ini"_s});
    }

    // Name order puts Иванова Анна in row 0, Петров in row 1 and Сидоров in row 2. Without match
    // case, "иван" matches rows 0 and 2.
    void findByName()
    {
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"FIO=Петров Пётр"_s});
        writeCard(carts() + u"/100000002.ini"_s, {u"INDEX=1"_s, u"FIO=Сидоров Иван"_s});
        writeCard(carts() + u"/100000003.ini"_s, {u"INDEX=1"_s, u"FIO=Иванова Анна"_s});
        auto page = newPage();
        page->SelectRow(2);
        page->ACT_FIND_CARTClick();
        // With the selection cleared, the first search starts at the top.
        QCOMPARE(page->SelectedRow(), -1);  // opening the dialog clears the selection
        TFindTreeDialog *d = page->CartFindDialog();
        d->SetFindText(u"иван"_s);
        const auto found = [&] { return page->Cards()->Card(page->SelectedRow())->Fio; };
        page->CartFindDialogFind();
        QCOMPARE(found(), u"Иванова Анна"_s);
        page->CartFindDialogFind();
        QCOMPARE(found(), u"Сидоров Иван"_s);
        // After row 2 nothing further matches. The queued Yes answers the start-over question, and
        // the search wraps back to row 0.
        m_sink->answers = {MB_Yes};
        page->CartFindDialogFind();
        QCOMPARE(m_sink->texts(), QStringList{u"Поиск завершен. Начать сначала?"_s});
        QCOMPARE(found(), u"Иванова Анна"_s);
        // Match case: "иван" is in no name as written.
        d->SetOptions({true, false});
        m_sink->answers = {MB_Yes};
        page->SelectRow(-1);
        page->CartFindDialogFind();
        QCOMPARE(page->SelectedRow(), -1);
    }

    // A card whose file has no note keys loads with empty notes. The new card writes notes 1 and
    // 4, and a second page reads them back from disk.
    void notesSurviveRestart()
    {
        // A card written by the card store, without notes, reads them empty.
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"FIO=Старая карта"_s});
        auto page = newPage();
        QVERIFY(page->Cards()->Card(0)->Note1.isEmpty());
        scriptDialog([](TFormMedCart &d) {
            d.EFio->setText(u"С примечаниями"_s);
            d.MemoNote[0]->setPlainText(u"Реакция на Sulph. через 3 дня"_s);
            d.MemoNote[3]->setPlainText(u"строка 1\n\nстрока 3"_s);
        });
        page->ACT_NEWClick();
        QVERIFY(m_sink->entries.isEmpty());

        auto restarted = newPage();
        THandbookCards *cards = restarted->Cards();
        QCOMPARE(cards->rowCount(), 2);
        const THandbookCartItem *card = cards->Card(0);
        // "С примечаниями" sorts before "Старая карта" because the space after С comes before т.
        QCOMPARE(card->Fio, u"С примечаниями"_s);
        TFormMedCart d;
        // CaseHistoryPath gives the .rtf path for the card.
        d.ShowCard(*card, cards->CaseHistoryPath(*card));
        QCOMPARE(d.MemoNote[0]->toPlainText(), u"Реакция на Sulph. через 3 дня"_s);
        // Note 2 was never typed and stays empty; note 4 keeps its empty middle line.
        QVERIFY(d.MemoNote[1]->toPlainText().isEmpty());
        QCOMPARE(d.MemoNote[3]->toPlainText(), u"строка 1\n\nстрока 3"_s);
    }

    // Lines the card file holds besides ours stay; a file that cannot be
    // read whole is never replaced.
    void updateKeepsForeignLines()
    {
        const QString path = carts() + u"/100000001.ini"_s;
        // A comment before the section, an unknown key and a second section must all survive the
        // rewrite; only FIO changes.
        writeBytes(path, crlf({u"; заметка"_s, u"[DESCRIPTION]"_s, u"INDEX=1"_s, u"FIO=Карта"_s, u"EXTRA=оставить"_s,
                               u"[OTHER]"_s, u"A=1"_s}));
        auto page = newPage();
        scriptDialog([](TFormMedCart &d) { d.EFio->setText(u"Карта 2"_s); });
        page->SelectRow(0);
        page->ACT_EDITClick();
        // The file is decoded from the code page before the Cyrillic lines are searched for.
        const QString text = Cp1251::decode(readAll(path));
        for (const QString &kept : {u"; заметка\r\n"_s, u"EXTRA=оставить\r\n"_s, u"[OTHER]\r\nA=1\r\n"_s, u"FIO=Карта 2\r\n"_s})
            QVERIFY2(text.contains(kept), qPrintable(kept));
    }

    void historyOpensInWordProcessor()
    {
        const QString rtf = carts() + u"/100000001.rtf"_s;
        writeBytes(rtf, kTemplate);
        QList<QUrl> opened;
        // The opener hook stands in for the system's document opening; returning true means the
        // file was opened. The card is empty because only the path matters here.
        SetDocumentOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        TFormMedCart d;
        THandbookCartItem card;
        d.ShowCard(card, rtf);
        d.BHistory->click();
        // The history is opened by its local file URL.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(rtf)});
        QVERIFY(m_sink->entries.isEmpty());

        // When the opener fails, one message is shown: the caption below, and text whose lines are
        // separated by \r.
        SetDocumentOpener([](const QUrl &) { return false; });
        d.BHistory->click();
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Загрузка файла для редактирования"_s);
        QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка подключение к Word.\rВозможно, Microsoft Word не установлен.\r"_s));

        m_sink->clear();
        // With the history file gone, the single message names the missing path.
        QFile::remove(rtf);
        d.BHistory->click();
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Загрузка файла для редактирования"_s);
        QVERIFY(m_sink->entries[0].text.contains(rtf));
    }

    // Three ways the case history cannot be created. All of them give the same first message line.
    void addFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no template") << u"template"_s << u"Ошибка создания файла истории болезни."_s;
        QTest::newRow("read-only folder") << u"folder"_s << u"Ошибка создания файла истории болезни."_s;
        QTest::newRow("template is a folder") << u"template-dir"_s << u"Ошибка создания файла истории болезни."_s;
    }
    void addFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QString templ = m_dir->filePath(u"cart.templ"_s);
        // Declared outside the branches so the folder stays read-only through ACT_NEWClick.
        std::unique_ptr<ReadOnly> protect;
        if (damage == u"template")
            QFile::remove(templ);
        else if (damage == u"template-dir") {
            QFile::remove(templ);
            // The template path is taken by a folder, so it cannot be read as a file.
            QDir().mkdir(templ);
        } else
            protect = std::make_unique<ReadOnly>(carts());
        auto page = newPage();
        scriptDialog([](TFormMedCart &d) { d.EFio->setText(u"Новый"_s); });
        page->ACT_NEWClick();
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Добавление пациента"_s);
        // The message text is followed by \r and further detail.
        QVERIFY(m_sink->entries[0].text.startsWith(message + u'\r'));
        // Neither file is left behind, and no row is added.
        QVERIFY(fileNames(carts()).isEmpty());
        QCOMPARE(page->Cards()->rowCount(), 0);
    }

    // The template is missing when "Сохранить" is pressed: the error shows
    // over the dialog, which stays open with what was typed; once the
    // template is back, the same dialog saves the card.
    void missingTemplateKeepsTheDialogOpen()
    {
        const QString templ = m_dir->filePath(u"cart.templ"_s);
        QVERIFY(QFile::remove(templ));
        auto page = newPage();
        bool stayedOpen = false;
        QString typed;
        // The first Save fails while the template is missing, and the dialog result stays not
        // accepted with the typed fields kept. The template is then written back and a second Save
        // inside the same dialog succeeds.
        TSeminarPage::DialogExec() = [&](TFormMedCart *d) {
            d->EFio->setText(u"Новая пациентка"_s);
            d->MemoGomDiag->setPlainText(u"Sulphur"_s);
            d->BSave->click();
            stayedOpen = d->result() != QDialog::Accepted;
            typed = d->EFio->text() + u'|' + d->MemoGomDiag->toPlainText();
            writeScrambled(templ, kTemplate);
            d->BSave->click();
            return d->result();
        };
        page->ACT_NEWClick();
        QVERIFY(stayedOpen);
        QCOMPARE(typed, u"Новая пациентка|Sulphur"_s);
        // Only the failed first attempt produces a message.
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Добавление пациента"_s);
        QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка создания файла истории болезни.\r"_s));
        QCOMPARE(page->Cards()->rowCount(), 1);
        QCOMPARE(page->Cards()->Card(0)->Fio, u"Новая пациентка"_s);
        QCOMPARE(page->Cards()->Card(0)->GomDiag, u"Sulphur"_s);
        // The card and its history both exist after the second Save.
        QCOMPARE(fileNames(carts()).size(), 2);
        QCOMPARE(page->SelectedRow(), 0);
    }

    // The card file cannot be written after its history was: no history stays behind.
    void addCardFileFailsRemovesHistory()
    {
        // Uses the card list directly, without a page, so the name source can be fixed.
        THandbookCards cards;
        cards.SetFolder(carts());
        cards.SetTemplatePath(m_dir->filePath(u"cart.templ"_s));
        THandbookCartItem fields;
        fields.Fio = u"Новый"_s;
        // The only name drawn is taken by a folder: the card file cannot be written.
        cards.SetNameSource([] { return u"123456780"_s; });
        QVERIFY(QDir(carts()).mkdir(u"123456780.ini"_s));
        // AddCard returns -1 on failure.
        QCOMPARE(cards.AddCard(fields), -1);
        QCOMPARE(m_sink->entries.size(), 1);
        QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка создания файла данных.\r"_s));
        // The history written for this name is gone after the card file fails.
        QVERIFY(!QFileInfo::exists(carts() + u"/123456780.rtf"_s));
    }

    void writeProtectedCard()
    {
        const QString path = carts() + u"/100000001.ini"_s;
        writeCard(path, {u"INDEX=1"_s, u"FIO=Защищённый"_s});
        const QByteArray before = readAll(path);
        auto page = newPage();
        page->SelectRow(0);
        {
            // The guard's scope ends before the checks, so the permissions are restored before the
            // file is compared.
            ReadOnly protect(path);
            scriptDialog([](TFormMedCart &d) { d.EFio->setText(u"Изменён"_s); });
            page->ACT_EDITClick();
        }
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Редактирование файла"_s);
        // The whole message text is compared here, not just its start.
        QCOMPARE(m_sink->entries[0].text, u"Ошибка обновления файла данных.\rВозможно, диск защищен от записи."_s);
        QCOMPARE(readAll(path), before);

        m_sink->clear();
        TSeminarPage::ConfirmDeleteFn() = [](const QString &) { return true; };
        {
            // In a read-only folder the files cannot be unlinked, so the delete fails and the row
            // stays.
            ReadOnly protect(carts());
            page->ACT_DELETEClick();
        }
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Удаление пациента"_s);
        QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка удаления файла с данными.\r"_s));
        QCOMPARE(page->Cards()->rowCount(), 1);
        QCOMPARE(readAll(path), before);
    }

    // A full disk: an edit leaves the old card file whole, an added card
    // leaves no file, and no temporary file stays behind.
    void fullDisk()
    {
        // Everything on the disk is written before disk.fill(0), so the page loads normally. Both
        // the edit and the new card then run out of space.
        FullDisk disk(256 * 1024);
        REQUIRE_FULL_DISK(disk);
        const QString folder = disk.filePath(u"Carts"_s);
        QVERIFY(QDir().mkdir(folder));
        writeScrambled(disk.filePath(u"cart.templ"_s), kTemplate);
        const QString path = folder + u"/100000001.ini"_s;
        writeCard(path, {u"INDEX=1"_s, u"FIO=Полный диск"_s});
        const QByteArray before = readAll(path);
        TSeminarPage page;
        page.SetDataDir(disk.path());
        page.LoadHandbookCards(u"1"_s);
        QVERIFY(disk.fill(0));
        page.SelectRow(0);
        // A 20,000-character note makes the rewritten card larger than the old one. The same
        // script serves the edit and then the new card.
        scriptDialog([](TFormMedCart &d) { d.MemoNote[0]->setPlainText(QString(20000, u'ж')); });
        page.ACT_EDITClick();
        page.ACT_NEWClick();
        // Space is given back before the files are read for the checks.
        disk.release();
        // Two messages come in call order: the failed rewrite, then the failed history.
        QCOMPARE(m_sink->texts().size(), 2);
        QVERIFY(m_sink->texts()[0].startsWith(u"Ошибка обновления файла данных."_s));
        QVERIFY(m_sink->texts()[1].startsWith(u"Ошибка создания файла истории болезни."_s));
        QCOMPARE(readAll(path), before);
        // The folder holds only the original card: no temporary file, and no .rtf or .ini from the
        // new card.
        QCOMPARE(fileNames(folder), QStringList{u"100000001.ini"_s});
        QCOMPARE(page.Cards()->rowCount(), 1);
    }

    // The main window loads the cards at start-up, before (and without) the catalogue.
    void mainWindowLoadsCards()
    {
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"FIO=На семинаре"_s});
        TFormMain w;
        // There is no catalogue in this folder, yet the load succeeds and the cards are read.
        QVERIFY(w.LoadHandbookData(m_dir->path()));
        QCOMPARE(w.SeminarPage()->Cards()->rowCount(), 1);
        QCOMPARE(w.SeminarPage()->Cards()->TemplatePath(), m_dir->filePath(u"cart.templ"_s));
        w.show();
        w.ShowPage(TFormMain::PageCarts);
        QCOMPARE(w.CaptionPanel()->text(), u"Разбор пациентов на семинаре"_s);
        // Holds when the list has focus, or when the window is not active (for example, with no
        // focusable display), so the check does not fail on a headless run.
        QCOMPARE(QApplication::focusWidget() == w.SeminarPage()->ListView() || !w.isActiveWindow(), true);
    }

    // The demo folder: a template a word processor can read, and seminar
    // cards each with a readable case history. A second build over cards of
    // the practitioner's own replaces only the demo's files.
    void demoCards()
    {
        // Runs the datatool build-demo command on the program folder with a two-minute limit. It
        // succeeds only on a normal exit with code 0.
        const auto build = [this] {
            QProcess p;
            p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {u"build-demo"_s, m_dir->path()});
            return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        // The practitioner's own card is written before the builds and must still be there after
        // the second one.
        writeCard(carts() + u"/100000001.ini"_s, {u"INDEX=1"_s, u"FIO=Свой пациент"_s});
        QVERIFY(build());
        QByteArray plain;
        // The template is unscrambled in memory and must parse as RTF containing both headings.
        QVERIFY(UnscrambleToMemory(m_dir->filePath(u"cart.templ"_s), plain));
        QTextDocument doc;
        QVERIFY(TRtfReader::read(plain, &doc));
        QVERIFY(doc.toPlainText().contains(u"ИСТОРИЯ БОЛЕЗНИ"_s));
        QVERIFY(doc.toPlainText().contains(u"Назначение"_s));

        QVERIFY(build());
        auto page = newPage();
        THandbookCards *cards = page->Cards();
        QVERIFY(cards->rowCount() >= 6);
        int withNotes = 0;
        for (int r = 0; r < cards->rowCount(); ++r) {
            const THandbookCartItem *c = cards->Card(r);
            if (c->FileName == u"100000001.ini")
                continue;
            // Every card other than the practitioner's is a demo card whose file name begins with
            // 9.
            QVERIFY(c->FileName.startsWith(u'9'));
            QTextDocument history;
            QVERIFY2(TRtfReader::readFile(cards->CaseHistoryPath(*c), &history), qPrintable(c->FileName));
            QVERIFY(history.toPlainText().contains(c->Fio));
            withNotes += !c->Note1.isEmpty();
        }
        QVERIFY(withNotes > 0);
        // Searching from before the first row with default options still finds the practitioner's
        // card.
        QCOMPARE(cards->FindNext(-1, u"Свой пациент"_s, {}) >= 0, true);
    }
};

QTEST_MAIN(TestKalvorCards)
#include "tst_kalvorcards.moc"
