// The Word exports of the card and the day list, the Excel export of the
// repertorization and the datatool commands that run them without windows,
// read back from the produced XML. They use the demo program folder's
// repertories and templates.
#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardexport.h"
#include "cardfile/model/cardlistmodel.h"
#include "repertory/model/repertoryset.h"
#include "repertory/model/repexport.h"

#include "common/model/markup.h"
#include "common/model/officebridge.h"
#include "officefixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace OfficeFixture;

namespace {

const QString binDir = QStringLiteral(SUITE_BIN_DIR);

// Builds one visit held at 09:30 with kind '0'. When planned is true, it is an appointment: the
// card export counts it in the visit numbers but writes no table for it. The caller owns the
// result and hands it to TCartItem::append.
std::unique_ptr<TReceptionItem> reception(const QString &date, bool planned, const QString &symps = QString())
{
    auto r = std::make_unique<TReceptionItem>();
    r->Date = date;
    r->Time = u"09:30"_s;
    r->Kind = u'0';
    r->Planned = planned;
    r->Symps = symps;
    return r;
}

// Runs a Word fill on a template of the program folder; the document's XML.
bool runWord(const QString &templ, const TWordFill &fill, TMessages &result, pugi::xml_document &xml,
             TJobProgress &progress)
{
    TOfficeJob job;
    job.Template = templ;
    job.WordFill = fill;
    // The fill's messages go to result even when bytes come back. Callers therefore check result
    // apart from the return value. Empty bytes mean no document was produced, and the XML is then
    // not read.
    const QByteArray bytes = RunOfficeJobSteps(job, binDir, progress, result);
    return !bytes.isEmpty() && ReadPart(bytes, u"word/document.xml"_s, xml);
}

// Follows a slash-separated path of child names from n, so "w:tcPr/w:shd" means
// n.child("w:tcPr").child("w:shd"). A missing step gives pugixml's null node, which yields an
// empty string instead of failing. That is why absent shading or colour compares equal to
// QString().
QString attr(pugi::xml_node n, const char *path, const char *name)
{
    for (const QByteArray &step : QByteArray(path).split('/'))
        n = n.child(step.constData());
    return QString::fromUtf8(n.attribute(name).value());
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT

private slots:
    // Skips the whole suite when the demo folder lacks the card template or the repertory data.
    // Otherwise it loads the repertories once into m_reps, which the later tests share. Pages 0
    // and 1 must both be installed because the card and workbook checks read both.
    void initTestCase()
    {
        if (!QFileInfo::exists(binDir + u"/Медкарта.dotx"_s) || !QFileInfo::exists(binDir + u"/rubrica.dat"_s))
            QSKIP("the demo program folder is not built");
        m_reps.LoadAll(binDir);
        QVERIFY(m_reps.Page(0).Installed && m_reps.Page(1).Installed);
    }

    // The card holds three receptions: a planned one on 03.03, a full visit on 05.03 and an empty
    // visit on 07.03.
    void cardDocument()
    {
        TCartItem card;
        card.Num = u"12"_s;
        card.Fio = u"Иванова Анна"_s;
        // The source holds a literal backslash-n, not a line break. The header cell shows the two
        // diagnoses joined by a space, while the complaint cell below turns the same sequence into
        // a real line break.
        card.AlDiag = u"Мигрень\\nГастрит"_s;
        card.DateOfCreate = u"01.02.2024"_s;
        card.append(reception(u"03.03.2024"_s, true));
        // The symptom list is separated by semicolons. The last entry is expected to close the
        // symptoms cell exactly as written.
        auto first = reception(u"05.03.2024"_s, false, u"24*15*1;t:36*0*-1;24*16*-1;t:999*9*9"_s);
        first->Complaint = u"Головная боль\\nТошнота"_s;
        // '|' separates questioning sections, and empty sections are dropped. The number printed
        // is the section index plus one, so the second and fourth sections appear as "2." and
        // "4.", and each "/" gets a space on both sides.
        first->QuesFull = u"|Тяжесть/хуже утром\\nЛомота||Давящая боль в виске/хуже перед менструацией"_s;
        first->Preps = u"Sulph.*30"_s;
        card.append(std::move(first));
        card.append(reception(u"07.03.2024"_s, false));

        // The silent progress records each operation text and can request a stop. It is shared
        // with the fill through runWord.
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        QVERIFY(runWord(u"Медкарта.dot"_s,
                        [&](TWordDocument &d, TMessages &r, TJobProgress &p) { FillCardDocument(d, r, p, &card, &m_reps); },
                        result, xml, progress));
        QVERIFY2(result.ErrorTitle.isEmpty() && result.Notice.isEmpty(), qPrintable(result.ErrorTitle));

        QCOMPARE(BodyParagraphs(xml).value(0), u"Медицинская карта № 12"_s);
        const QList<pugi::xml_node> tables = Tables(xml);
        // The template's header, the first visit, its two repertorizations, the second visit.
        QCOMPARE(tables.size(), 5);
        QCOMPARE(Text(Cell(tables[0], 1, 1)), u"Иванова Анна"_s);
        QCOMPARE(Text(Cell(tables[0], 5, 1)), u"Мигрень Гастрит"_s);
        QCOMPARE(Text(Cell(tables[0], 3, 1)), QString());  // an empty field is removed

        const pugi::xml_node visit = tables[1];
        // Row 0 holds date and type, row 1 the complaint, row 3 the questioning, row 4 the
        // symptoms and row 5 the preparations. Row 2 is not checked here.
        QCOMPARE(RowCount(visit), 6);
        QCOMPARE(Text(Cell(visit, 0, 0)), u"Дата и время, тип"_s);
        // The date is written with the month name, followed by the time and the label for kind
        // '0'.
        QCOMPARE(Text(Cell(visit, 0, 1)), u"5 марта 2024 09:30  Первичный"_s);
        QCOMPARE(Text(Cell(visit, 1, 1)), u"Головная боль\nТошнота"_s);
        // Answered sections only, numbered by section.
        QCOMPARE(Text(Cell(visit, 3, 1)),
                 u"2. "_s + FixedSectionName(1) + u":\nТяжесть / хуже утром\nЛомота\n4. "_s + FixedSectionName(3)
                     + u":\nДавящая боль в виске / хуже перед менструацией"_s);
        // The symptoms are grouped under a bracketed heading per repertory, with a blank line
        // between the groups.
        const QString symptoms = Text(Cell(visit, 4, 1));
        QVERIFY(symptoms.startsWith(u"[По Орвелу]:\n"_s));
        QVERIFY(symptoms.contains(u"\n\n[По Тамску]:\n"_s));
        QVERIFY(symptoms.endsWith(u"\nt:999*9*9"_s));
        QCOMPARE(Text(Cell(visit, 5, 1)), u"Sulph.*30"_s);
        // Top, bottom and between rows only.
        QCOMPARE(attr(visit, "w:tblPr/w:tblBorders/w:insideV", "w:val"), u"nil"_s);
        QCOMPARE(attr(visit, "w:tblPr/w:tblBorders/w:insideH", "w:val"), u"single"_s);
        QCOMPARE(attr(visit, "w:tblGrid/w:gridCol", "w:w").toInt() * 3,
                 attr(visit, "w:tblGrid/w:gridCol", "w:w").toInt() * 3);

        // The repertorization as the window computes it for these symptoms.
        m_reps.SetCaseSymptoms({u"24*15*1"_s, u"t:36*0*-1"_s, u"24*16*-1"_s});
        // Tables 2 and 3 hold the repertorizations of pages 0 and 1, in page order.
        for (int p = 0; p < 2; ++p) {
            const TRepertoryPage &page = m_reps.Page(p);
            const TResultTable &t = page.Results();
            const pugi::xml_node table = tables[2 + p];
            // The table has one header row plus a row per remedy, and a name column plus a column
            // per chosen symptom. Grade(r, c) therefore lands in cell (r + 1, c + 1).
            QCOMPARE(RowCount(table), t.RowCount() + 1);
            QCOMPARE(ColumnCount(table), page.ChosenCount() + 1);
            QCOMPARE(Text(Cell(table, 0, 1)), StripMarkup(page.ChosenSymptoms()[0].FullName));
            // seen counts grades 0 to 4. The check after the loop requires at least one graded
            // cell per page, so the per-cell comparisons cannot all pass on an empty grid.
            int seen[5] = {};
            for (int r = 0; r < t.RowCount(); ++r) {
                QCOMPARE(Text(Cell(table, r + 1, 0)), t.RowAt(r).Name);
                for (int c = 0; c < t.ColumnCount(); ++c) {
                    const int g = t.Grade(r, c);
                    const pugi::xml_node cell = Cell(table, r + 1, c + 1);
                    QCOMPARE(Text(cell), g ? QString::number(g) : QString());
                    const QString fill = attr(cell, "w:tcPr/w:shd", "w:fill");
                    const QString digit = attr(cell, "w:p/w:r/w:rPr/w:color", "w:val");
                    // The table is indexed by grade. Grade 0 has no shading and no digit colour,
                    // grade 1 uses digit colour 000000, and grades 2 to 4 use FFFFFF.
                    static const char *const fills[] = {"", "FFFF00", "00FF00", "0000FF", "FF0000"};
                    QCOMPARE(fill, QString::fromLatin1(fills[g]));
                    QCOMPARE(digit, g == 0 ? QString() : g == 1 ? u"000000"_s : u"FFFFFF"_s);
                    ++seen[g];
                }
            }
            QVERIFY(seen[1] + seen[2] + seen[3] + seen[4] > 0);
        }
        // The repertory heading also stands as a paragraph of its own in the body.
        QVERIFY(BodyParagraphs(xml).contains(u"[По Орвелу]:"_s));
        // Positions count the planned appointment: the visits are 2 and 3.
        QVERIFY(progress.Operations.contains(u"Экспортирование данных № 2 [По Тамску] ..."_s));
        QVERIFY(progress.Operations.contains(u"Экспортирование данных № 3..."_s));
        QVERIFY(!progress.Operations.contains(u"Экспортирование данных № 1..."_s));
        // No bracketed capital-letter field of the template may survive anywhere in the document.
        QVERIFY(!Text(xml.document_element()).contains(QRegularExpression(u"\\[[A-Z]+\\]"_s)));
    }

    void cardEdges()
    {
        TCartItem card;
        card.Fio = u"Петров"_s;
        card.append(reception(u"03.03.2024"_s, true));
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        // Returns a fill lambda that captures the card pointer by value, so each runWord call can
        // pass a different card or nullptr. m_reps is reached through the captured this.
        auto fill = [&](const TCartItem *c) {
            return [&, c](TWordDocument &d, TMessages &r, TJobProgress &p) { FillCardDocument(d, r, p, c, &m_reps); };
        };
        // "||Боль/к вечеру" has its only text in the third section, so it is numbered 3 under that
        // section's fixed name.
        QCOMPARE(QuestioningText(u"||Боль/к вечеру"_s), u"3. Голова:\nБоль / к вечеру"_s);
        // Only planned appointments: the header and no visit tables.
        QVERIFY(runWord(u"Медкарта.dot"_s, fill(&card), result, xml, progress));
        QCOMPARE(Tables(xml).size(), 1);
        QCOMPARE(Text(Cell(Tables(xml)[0], 1, 1)), u"Петров"_s);
        QVERIFY(result.ErrorTitle.isEmpty());

        // No card at all.
        QVERIFY(runWord(u"Медкарта.dot"_s, fill(nullptr), result, xml, progress));
        QCOMPARE(result.ErrorTitle, u"Не получено данных."_s);

        // "Стоп" during the first repertorization table: what was written stays,
        // no field is left behind.
        result.clear();
        card.append(reception(u"05.03.2024"_s, false, u"24*15*1;24*16*-1"_s));
        card.append(reception(u"06.03.2024"_s, false));
        // Progress asks for a stop after the third step. With the two visits added here, that
        // falls inside the first repertorization table.
        progress.StopAfter = 3;
        QVERIFY(runWord(u"Медкарта.dot"_s, fill(&card), result, xml, progress));
        // A user stop is reported as a notice, not as an error.
        QCOMPARE(result.Notice, u"Прервано пользователем."_s);
        QVERIFY(result.ErrorTitle.isEmpty());
        QCOMPARE(Tables(xml).size(), 3);  // header, visit, the stopped table; not the next visit
        QVERIFY(!Text(xml.document_element()).contains(QRegularExpression(u"\\[[A-Z]+\\]"_s)));
    }

    void dayList()
    {
        TDayList list;
        // The day label spells the month in words and ends with "г.".
        list.DayLabel = DayLabelOf(QDate(2024, 3, 5));
        QCOMPARE(list.DayLabel, u"5 марта 2024 г."_s);
        // The row fields are caption, name, visit kind and time, in the order the table columns
        // show them.
        list.Rows.append({u"Прием"_s, u"Иванова Анна"_s, u"Первичный"_s, u"09:30"_s});
        list.Rows.append({u"Назначено"_s, u"Петров"_s, u"Контрольный"_s, u"11:00"_s});
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        auto fill = [&](const TDayList *l) {
            return [&, l](TWordDocument &d, TMessages &r, TJobProgress &p) { FillDayListDocument(d, r, p, l); };
        };
        QVERIFY(runWord(u"Расписание.dot"_s, fill(&list), result, xml, progress));
        QVERIFY(result.ErrorTitle.isEmpty());
        QVERIFY(BodyParagraphs(xml).contains(u"на 5 марта 2024 г."_s));
        QCOMPARE(Tables(xml).size(), 1);
        const pugi::xml_node t = Tables(xml)[0];
        QCOMPARE(RowCount(t), 3);
        QCOMPARE(Text(Cell(t, 0, 1)), u"ФИО пациента"_s);
        QCOMPARE(Text(Cell(t, 2, 0)), u"Назначено"_s);
        QCOMPARE(Text(Cell(t, 2, 3)), u"11:00"_s);
        // The progress maximum equals the number of list rows.
        QCOMPARE(progress.Maximum, 2);

        // A day without entries: the date only.
        list.Rows.clear();
        QVERIFY(runWord(u"Расписание.dot"_s, fill(&list), result, xml, progress));
        QCOMPARE(Tables(xml).size(), 0);
        QVERIFY(BodyParagraphs(xml).contains(u"на 5 марта 2024 г."_s));

        // The list as the calendar shows it.
        CardList cards;
        // One card has a held visit on the 5th and a planned one on the 6th. The day model for the
        // 5th therefore yields only the held visit, captioned "Прием".
        auto card = std::make_unique<TCartItem>();
        card->Fio = u"Сидоров"_s;
        card->append(reception(u"05.03.2024"_s, false));
        card->append(reception(u"06.03.2024"_s, true));
        cards.push_back(std::move(card));
        TCardListModel model;
        model.setCards(std::move(cards));
        TCalendarDayModel day;
        day.rebuild(model, QDate(2024, 3, 5));
        const TDayList built = DayListOf(day, QDate(2024, 3, 5));
        QCOMPARE(built.Rows.size(), 1);
        QCOMPARE(built.Rows[0].Fio, u"Сидоров"_s);
        QCOMPARE(built.Rows[0].Caption, u"Прием"_s);
        day.clear();
    }

    void repertorizationWorkbook_data()
    {
        // Each case runs the workbook test twice, without and with the summary rows.
        QTest::addColumn<bool>("summary");
        QTest::newRow("without Рез") << false;
        QTest::newRow("with Рез") << true;
    }

    void repertorizationWorkbook()
    {
        QFETCH(bool, summary);
        m_reps.SetCaseSymptoms({u"24*15*1"_s, u"24*16*-1"_s, u"t:36*0*-1"_s});
        TExcelWorkbook book;
        QString error;
        QVERIFY2(book.Open(binDir + u"/Реперторизация.xltx"_s, &error), qPrintable(error));
        TSilentProgress progress;
        TMessages result;
        FillRepertorizationWorkbook(book, result, progress, m_reps, summary);
        QVERIFY(result.ErrorTitle.isEmpty() && result.Notice.isEmpty());
        // r0 is the first symptom row. With the summary, row 2 holds its label and row 3 the
        // counts, so symptoms start at row 4 instead of row 2. Unlike the Word table, remedies run
        // across the columns from column 2 and symptoms run down the rows.
        const int r0 = summary ? 4 : 2;
        for (int p = 0; p < 2; ++p) {
            const TRepertoryPage &page = m_reps.Page(p);
            const TResultTable &t = page.Results();
            TExcelSheet *sheet = book.Sheet(p);
            QVERIFY(sheet);
            QCOMPARE(sheet->CellText(r0, 1), StripMarkup(page.ChosenSymptoms()[0].FullName));
            if (summary)
                QCOMPARE(sheet->CellText(2, 1), u"Количество совпадений"_s);
            for (int x = 0; x < t.RowCount(); ++x) {
                QCOMPARE(sheet->CellText(1, 2 + x), t.RowAt(x).Name);
                if (summary)
                    QCOMPARE(sheet->CellText(3, 2 + x), QString::number(t.RowAt(x).Summ));
                for (int i = 0; i < t.ColumnCount(); ++i) {
                    const int g = t.Grade(x, i);
                    QCOMPARE(sheet->CellText(r0 + i, 2 + x), g ? QString::number(g) : QString());
                }
            }
            // This is the last used row. For example, with the summary and three chosen symptoms
            // it is 4 + 3 - 1 = 6.
            QCOMPARE(sheet->RowCount(), r0 + page.ChosenCount() - 1);
            // There is one column for the symptom names and one per remedy.
            QCOMPARE(sheet->ColumnCount(), t.RowCount() + 1);
        }
        // The second recorded operation is the export of page 0, named by its repertory heading.
        QCOMPARE(progress.Operations.value(1), u"Экспортирование данных [По Орвелу]..."_s);
        // The grade fills are the grid's colours, read back from the styles.
        const QByteArray bytes = book.Save(&error);
        pugi::xml_document styles, ws;
        QVERIFY(ReadPart(bytes, u"xl/styles.xml"_s, styles));
        QVERIFY(ReadPart(bytes, u"xl/worksheets/sheet1.xml"_s, ws));
        QSet<QString> fills;
        const auto xfs = styles.select_nodes("/styleSheet/cellXfs/xf");
        const auto fillNodes = styles.select_nodes("/styleSheet/fills/fill");
        // Only cells with a value are read. Grade 0 is written as empty text, so ungraded cells
        // stay out of the set.
        for (const pugi::xpath_node &c : ws.select_nodes("//sheetData/row/c[v]")) {
            // mid(1) drops a single column letter, so a cell at "B4" gives row 4.
            const int row = QString::fromUtf8(c.node().attribute("r").value()).mid(1).toInt();
            // Header and summary rows above r0 are skipped.
            if (row < r0)
                continue;
            const pugi::xml_node xf = xfs[size_t(c.node().attribute("s").as_int())].node();
            fills << QString::fromUtf8(
                fillNodes[size_t(xf.attribute("fillId").as_int())].node().child("patternFill").child("fgColor").attribute("rgb").value());
        }
        QVERIFY(!fills.isEmpty());
        QVERIFY(fills.contains(u"FFFFFF00"_s) || fills.contains(u"FF00FF00"_s) || fills.contains(u"FF0000FF"_s)
                || fills.contains(u"FFFF0000"_s));
        // Every collected fill must be one of the four grade colours of the Word grid, written
        // with an FF prefix.
        for (const QString &f : fills)
            QVERIFY2((QStringList{u"FFFFFF00"_s, u"FF00FF00"_s, u"FF0000FF"_s, u"FFFF0000"_s}).contains(f), qPrintable(f));

        // Printed: landscape, one page wide, the rubric column and the header
        // rows on every page, each rubric row as tall as its wrapped name.
        TExcelWorkbook printed;
        // The saved bytes are reopened so print titles and row heights are read as stored.
        QVERIFY(printed.OpenBytes(bytes, nullptr));
        for (int p = 0; p < 2; ++p) {
            pugi::xml_document sheetXml;
            QVERIFY(ReadPart(bytes, u"xl/worksheets/sheet%1.xml"_s.arg(p + 1), sheetXml));
            const pugi::xml_node setup = sheetXml.document_element().child("pageSetup");
            QCOMPARE(QString::fromUtf8(setup.attribute("orientation").value()), u"landscape"_s);
            QCOMPARE(setup.attribute("fitToWidth").as_int(), 1);
            // A fitToHeight of 0 leaves the number of pages in height unbounded.
            QCOMPARE(QString::fromUtf8(setup.attribute("fitToHeight").value()), u"0"_s);
            QVERIFY(sheetXml.document_element().child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool());
            const QString sheetName = u'\'' + printed.Sheet(p)->Name() + u'\'';
            // The print titles are column A plus rows 1 to r0 - 1, quoted by sheet name. Without
            // the summary, r0 is 2, so the rows part is $1:$1.
            QCOMPARE(printed.PrintTitles(p), sheetName + u"!$A:$A,"_s + sheetName + u"!$1:$"_s + QString::number(r0 - 1));
            const TRepertoryPage &page = m_reps.Page(p);
            for (int i = 0; i < page.ChosenCount(); ++i) {
                const QString name = StripMarkup(page.ChosenSymptoms()[size_t(i)].FullName);
                const int lines = WrappedLineCount(name, printed.Sheet(p)->ColumnWidth(1));
                // A name that wraps to several lines gets lines × 12.75. A name that fits on one
                // line keeps no explicit height, which reads back as 0.0.
                QCOMPARE(printed.Sheet(p)->RowHeight(r0 + i), lines > 1 ? lines * 12.75 : 0.0);
            }
        }
    }

    void wrappedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("lines");
        // An empty text still counts as one line.
        QTest::newRow("empty") << QString() << 60.0 << 1;
        QTest::newRow("short") << u"Голова"_s << 60.0 << 1;
        QTest::newRow("word as long as a line") << QString(60, u'ж') << 60.0 << 1;
        QTest::newRow("word one longer") << QString(61, u'ж') << 60.0 << 2;
        QTest::newRow("two words fit") << u"боль ночью"_s << 10.0 << 1;
        QTest::newRow("two words wrap") << u"боль ночью"_s << 9.0 << 2;
        // 25 words of five letters: ten to a line of 60.
        QTest::newRow("a long rubric") << QStringList(25, u"слово"_s).join(u' ') << 60.0 << 3;
        // "а" takes the first line. The 25-letter word is then cut into 10, 10 and 5 characters,
        // which gives 4 lines.
        QTest::newRow("a long word after a short one") << u"а "_s + QString(25, u'ж') << 10.0 << 4;
        QTest::newRow("line breaks") << u"Голова\nболь"_s << 60.0 << 2;
        // Even below one character of width, each line holds one character, so four letters take
        // four lines.
        QTest::newRow("narrow column") << u"боль"_s << 0.5 << 4;
    }

    void wrappedLines()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, lines);
        QCOMPARE(WrappedLineCount(text, width), lines);
    }

    void repertorizationStopAndEmptyPage()
    {
        // "Стоп" on the first page leaves the second untouched.
        m_reps.SetCaseSymptoms({u"24*15*1"_s, u"24*16*-1"_s, u"t:36*0*-1"_s});
        TExcelWorkbook book;
        QVERIFY(book.Open(binDir + u"/Реперторизация.xltx"_s, nullptr));
        TSilentProgress progress;
        // The stop is requested after two steps, still on the first page. The second sheet must
        // stay empty.
        progress.StopAfter = 2;
        TMessages result;
        FillRepertorizationWorkbook(book, result, progress, m_reps, false);
        QCOMPARE(result.Notice, u"Прервано пользователем."_s);
        QCOMPARE(book.Sheet(1)->RowCount(), 0);

        // A page without rubrics: no header, no rows, only the border of A1.
        m_reps.SetCaseSymptoms({u"24*15*1"_s});
        TExcelWorkbook other;
        QVERIFY(other.Open(binDir + u"/Реперторизация.xltx"_s, nullptr));
        TSilentProgress quiet;
        result.clear();
        FillRepertorizationWorkbook(other, result, quiet, m_reps, true);
        QVERIFY(result.Notice.isEmpty());
        QCOMPARE(other.Sheet(1)->CellText(1, 2), QString());
        QCOMPARE(other.Sheet(1)->CellText(2, 1), QString());

        // A template with one sheet: the second page cannot be written.
        QTemporaryDir dir;
        QFile f(dir.filePath(u"Реперторизация.xltx"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // ExcelTemplate(1) writes a workbook with only one sheet, so the second page has no sheet
        // to fill.
        f.write(ExcelTemplate(1));
        f.close();
        TOfficeJob job;
        job.Kind = TJobKind::Excel;
        // The job names the template with .xlt, while only the .xltx file exists in the folder,
        // just as the Word jobs name .dot for a .dotx file.
        job.Template = u"Реперторизация.xlt"_s;
        job.ExcelFill = [&](TExcelWorkbook &b, TMessages &r, TJobProgress &p) { FillRepertorizationWorkbook(b, r, p, m_reps, false); };
        result.clear();
        // The job still returns bytes, and the missing sheet is reported only in ErrorTitle.
        QVERIFY(!RunOfficeJobSteps(job, dir.path(), quiet, result).isEmpty());
        QCOMPARE(result.ErrorTitle, u"Ошибка получения листа."_s);
    }

    void datatoolCommands()
    {
        const QString datatool = binDir + u"/datatool"_s;
        // Card files are sorted by name so the tests always pick the same first card.
        QStringList cards = QDir(binDir + u"/Carts2"_s).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
        QVERIFY(!cards.isEmpty());
        QTemporaryDir dir;
        // Runs datatool for up to 120 seconds and can capture its standard error. A non-normal
        // exit is mapped to -1, so it cannot match the expected codes 0 or 1.
        auto run = [&](const QStringList &args, QString *err = nullptr) {
            QProcess p;
            p.start(datatool, args);
            p.waitForFinished(120000);
            if (err)
                *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QString err;
        const QString card = dir.filePath(u"card.docx"_s);
        QCOMPARE(run({u"export-card"_s, binDir, cards.first(), card}, &err), 0);
        TWordDocument doc;
        QVERIFY(doc.Open(card, nullptr));
        // The day is today's date in dd.MM.yyyy. As the dayList test shows, an empty day still
        // produces a document.
        QCOMPARE(run({u"export-day"_s, binDir, QDate::currentDate().toString(u"dd.MM.yyyy"_s), dir.filePath(u"day.docx"_s)}), 0);
        QFile caseFile(dir.filePath(u"case.dbs"_s));
        QVERIFY(caseFile.open(QIODevice::WriteOnly));
        // The case file holds one symptom entry per line, with CRLF line endings.
        caseFile.write("24*15*1\r\nt:36*0*-1\r\n");
        caseFile.close();
        // --summary adds the summary rows, which the label in cell (2, 1) confirms.
        QCOMPARE(run({u"export-repertorization"_s, binDir, caseFile.fileName(), dir.filePath(u"rep.xlsx"_s), u"--summary"_s}), 0);
        TExcelWorkbook book;
        QVERIFY(book.Open(dir.filePath(u"rep.xlsx"_s), nullptr));
        QCOMPARE(book.Sheet(0)->CellText(2, 1), u"Количество совпадений"_s);

        // Each of the following failures must exit with code 1: a card name that leaves the card
        // folder, a card that does not exist (its name must appear in stderr), an impossible date,
        // and a program folder with no templates.
        QCOMPARE(run({u"export-card"_s, binDir, u"../rubrica.cat"_s, dir.filePath(u"x.docx"_s)}, &err), 1);
        QCOMPARE(run({u"export-card"_s, binDir, u"000000000.ini"_s, dir.filePath(u"x.docx"_s)}, &err), 1);
        QVERIFY(err.contains(u"000000000.ini"_s));
        QCOMPARE(run({u"export-day"_s, binDir, u"31.02.2024"_s, dir.filePath(u"x.docx"_s)}), 1);
        QCOMPARE(run({u"export-card"_s, dir.path(), cards.first(), dir.filePath(u"x.docx"_s)}), 1);
        // None of these failed runs may leave an output file behind.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"x.docx"_s)));

        // A card whose visit file cannot be read: an error, and no document.
        const QString program = dir.filePath(u"program"_s);
        QVERIFY(QDir().mkpath(program + u"/Carts2"_s));
        for (const QString &name : QStringList{u"Медкарта.dotx"_s, u"rubrica.cat"_s, u"Carts2/"_s + cards.first()})
            QVERIFY(QFile::copy(binDir + u'/' + name, program + u'/' + name));
        const QString dat = QFileInfo(cards.first()).completeBaseName() + u".dat"_s;
        QVERIFY(QDir().mkdir(program + u"/Carts2/"_s + dat));
        QCOMPARE(run({u"export-card"_s, program, cards.first(), dir.filePath(u"x.docx"_s)}, &err), 1);
        // The error text must name both the generic message and the visit file that could not be
        // read.
        QVERIFY2(err.contains(u"Не получено данных."_s) && err.contains(dat), qPrintable(err));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"x.docx"_s)));
    }

private:
    // The index is zero-based, and the export prints index i as section i + 1.
    static QString FixedSectionName(int i);
    // This repertory set is loaded once and shared by all tests. Tests that compare results set
    // the case symptoms themselves before reading them.
    TRepertorySet m_reps;
};

#include "analysis/model/fixedsections.h"
QString TestExports::FixedSectionName(int i)
{
    return FixedSections::Name(i);
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
