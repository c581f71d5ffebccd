// The Word export of the case analysis: the four tables of a small template
// read back from the produced XML, the not-installed analysis, "Стоп", a
// template short of tables; "Печать" of the analysis window; datatool's
// export-analysis on the demo program folder.
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/quesgridview.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/analysisdata.h"
#include "analysis/model/analysisexport.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"

#include "common/model/globalvar.h"
#include "common/model/officebridge.h"
#include "common/model/shellutil.h"
#include "officefixture.h"
#include "recordingsink.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace OfficeFixture;

namespace {

const QString kLists = u"m=[ПОГОДА]\r\nm=от холода-3\r\nm=от тепла-4\r\nm=в покое-6\r\n"
                       u"mi=псора\r\nmi=сикоз\r\nup=функциональный\r\nup=органный\r\n"_s;

// A table of cols columns with its header row, as the template has them.
QByteArray table(int cols)
{
    QByteArray x = "<w:tbl><w:tblPr/><w:tblGrid>";
    for (int c = 0; c < cols; ++c)
        x += "<w:gridCol w:w=\"2000\"/>";
    x += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
    for (int c = 0; c < cols; ++c)
        x += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Заголовок</w:t></w:r></w:p></w:tc>";
    return x + "</w:tr></w:tbl>";
}

QByteArray para(const char *text)
{
    return QByteArray("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>";
}

// The analysis template with its first `tables` tables, each under its heading.
QByteArray analysisTemplate(int tables = 4)
{
    QByteArray body = para("Анализ");
    const int cols[] = {1, 1, 2, 2};
    for (int t = 0; t < tables; ++t)
        body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Таблица " + QByteArray::number(t + 1)
            + "</w:t></w:r></w:p>" + table(cols[t]) + para("");
    return WordTemplate(body);
}

// A row of a produced table: its cells' texts joined with " | ", each cell's
// text marked "*" when bold and "!" when red.
QString rowText(pugi::xml_node table, int row)
{
    QStringList cells;
    for (int c = 0; c < ColumnCount(table); ++c) {
        const pugi::xml_node cell = Cell(table, row, c);
        const pugi::xml_node rPr = cell.child("w:p").child("w:r").child("w:rPr");
        QString t = Text(cell);
        if (rPr.child("w:b"))
            t = u'*' + t;
        if (QString::fromUtf8(rPr.child("w:color").attribute("w:val").value()) == u"FF0000"_s)
            t = u'!' + t;
        cells << t;
    }
    return cells.join(u" | "_s);
}

// Every appended row of a table (the header row left out).
QStringList rows(pugi::xml_node table)
{
    QStringList out;
    for (int r = 1; r < RowCount(table); ++r)
        out << rowText(table, r);
    return out;
}

// A questioning with an empty-looking row, a section of empty rows, and the
// marks, complexes and grouped list of the modalities.
struct Fixture
{
    TModalityLists lists;
    TQuesGrid grid;
    TAnalysis1 analysis{&grid};

    Fixture()
    {
        lists.LoadText(kLists);
        analysis.SetLists(&lists);
        grid.SectionsToGrid({u"Тоска\r\n "_s, u"\r\n"_s, u"Боль/к вечеру"_s});
        analysis.SetAnalyse2({u"от холода|3|0|1,от тепла|0|0|0/псора"_s, QString(), QString(), QString(),
                              u"от холода|1|0|0,от тепла|2|5|1/сикоз/органный"_s});
        analysis.SetAnalyse2Sk({u"органный/№ 1|0|0||+/Опухоль|0|2||"_s,
                                u"от холода/№ 1|1|0|Верх&Голова&от холода&тошнота\\nрвота|+/Боль|0|2||/Тоска|0|1||"
                                u"/Нечто|0|0||/№ 2|0|0||+"_s,
                                u"псора/№ 1|0|0||+/Зуд|0|1||"_s});
        // A complex only looked at stays in its initial state: not written.
        analysis.ShowComplex(TModalityLists::KindModality, analysis.FindItem(TModalityLists::KindModality, u"от тепла"_s));
        analysis.RebuildGroupedList();
    }
};

// Fills the template; the document's tables.
QList<pugi::xml_node> fill(pugi::xml_document &xml, const TAnalysis1 *analysis, bool notInstalled, TMessages &result,
                           TJobProgress &progress, const QByteArray &templ = analysisTemplate())
{
    TWordDocument doc;
    QString error;
    if (!doc.OpenBytes(templ, &error))
        qFatal("template: %s", qPrintable(error));
    FillAnalysisDocument(doc, result, progress, analysis, notInstalled);
    if (!ReadPart(doc.Save(&error), u"word/document.xml"_s, xml))
        qFatal("document: %s", qPrintable(error));
    return Tables(xml);
}

} // namespace

class TestAnalysisExport : public QObject
{
    Q_OBJECT

private slots:
    void fourTables()
    {
        Fixture f;
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        QList<pugi::xml_node> t = fill(xml, &f.analysis, false, result, progress);
        QVERIFY2(result.ErrorTitle.isEmpty() && result.Notice.isEmpty(), qPrintable(result.ErrorDetails));
        QCOMPARE(t.size(), 4);
        // Heads bold, only sections with text, rows with text; the modality with its symptom.
        QCOMPARE(rows(t[0]), (QStringList{u"*Психика:руб 1"_s, u"Тоска"_s, u"*Голова:руб 1"_s, u"Боль / к вечеру"_s}));
        // The grouped list of the modalities: no miasm or level in it.
        QCOMPARE(rows(t[1]), (QStringList{u"!*ОТ ХОЛОДА"_s, u"*Психика:руб 1"_s, u"Тоска"_s, u"*Голова:руб 1"_s,
                                          u"Боль"_s, u"!*ОТ ТЕПЛА"_s, u"*Психика:руб 1"_s, u"Тоска"_s,
                                          u"*Голова:руб 1"_s, u"Боль"_s}));
        // The complexes of all three lists, in list order; the untouched one left out.
        QCOMPARE(rows(t[2]), (QStringList{u" | !*ОТ ХОЛОДА"_s,
                                          u" | *№ 1 (используемый)"_s,
                                          u"КРЕСТ | Верх; Лок:Голова; Мод:от холода; Соп:тошнота | рвота;"_s,
                                          u"ФИЗ | Боль"_s,
                                          u"ПАТ | Тоска"_s,
                                          u" | Нечто"_s,
                                          u" | *№ 2"_s,
                                          u"КРЕСТ | "_s,
                                          u" | !*ПСОРА"_s,
                                          u" | *№ 1"_s,
                                          u"КРЕСТ | "_s,
                                          u"ПАТ | Зуд"_s,
                                          u" | !*ОРГАННЫЙ"_s,
                                          u" | *№ 1"_s,
                                          u"КРЕСТ | "_s,
                                          u"ФИЗ | Опухоль"_s}));
        // Ticked symptoms with their class under the headers they follow: a
        // modality whose first section has nothing ticked is still written.
        QCOMPARE(rows(t[3]), (QStringList{u" | !*ОТ ХОЛОДА"_s, u" | *Психика:руб 1"_s, u"ПСИХ | Тоска"_s,
                                          u" | !*ОТ ТЕПЛА"_s, u" | *Голова:руб 1"_s, u"ОБЩ | Боль"_s}));
        QCOMPARE(progress.Operations,
                 (QStringList{u"Экспортирование 1 из 4 (ЦО)..."_s, u"Экспортирование 2 из 4 (сгруп. по мод.)..."_s,
                              u"Экспортирование 3 из 4 (симптомокомплекса)..."_s,
                              u"Экспортирование 4 из 4 (симптомов для репер-ции)..."_s}));
        QCOMPARE(progress.Maximum, int(f.analysis.Grouped().size()));
        QVERIFY(!progress.Visible);

        // The miasms active: tables 2 and 4 follow them, table 3 stays.
        f.analysis.SetActiveKind(TModalityLists::KindMiasm);
        f.analysis.RebuildGroupedList();
        pugi::xml_document xml2;
        t = fill(xml2, &f.analysis, false, result, progress);
        QCOMPARE(rows(t[1]), (QStringList{u"!*ПСОРА"_s, u"*Психика:руб 1"_s, u"Тоска"_s, u"!*СИКОЗ"_s,
                                          u"*Голова:руб 1"_s, u"Боль"_s}));
        QCOMPARE(rows(t[2]).size(), 16);
        QCOMPARE(rows(t[3]), (QStringList{u" | !*ПСОРА"_s, u" | *Психика:руб 1"_s, u" | Тоска"_s, u" | !*СИКОЗ"_s,
                                          u" | *Голова:руб 1"_s, u" | Боль"_s}));
    }

    void emptyAnalysis()
    {
        // A fresh questioning, no marks, no complexes: no rows anywhere.
        TModalityLists lists;
        lists.LoadText(kLists);
        TQuesGrid grid;
        TAnalysis1 analysis(&grid, &lists);
        analysis.RebuildGroupedList();
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        const QList<pugi::xml_node> t = fill(xml, &analysis, false, result, progress);
        QVERIFY(result.ErrorTitle.isEmpty());
        QCOMPARE(t.size(), 4);
        for (const pugi::xml_node &table : t)
            QCOMPARE(RowCount(table), 1);
        QCOMPARE(progress.Operations.size(), 4);

        // No analysis at all.
        fill(xml, nullptr, false, result, progress);
        QCOMPARE(result.ErrorTitle, u"Не получено данных."_s);
    }

    void notInstalled()
    {
        // Only the questioning; the other three tables leave the document
        // with their headings.
        Fixture f;
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        const QList<pugi::xml_node> t = fill(xml, &f.analysis, true, result, progress);
        QVERIFY(result.ErrorTitle.isEmpty() && result.Notice.isEmpty());
        QCOMPARE(t.size(), 1);
        QCOMPARE(rows(t[0]).size(), 4);
        QCOMPARE(progress.Operations, QStringList{u"Экспортирование 1 из 4 (ЦО)..."_s});
        QStringList texts = BodyParagraphs(xml);
        texts.removeAll(QString());
        QCOMPARE(texts.join(u"/"_s), u"Анализ/Таблица 1"_s);
    }

    void stop_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<int>("steps");
        // Polls come after every row processed: the third row of the
        // questioning (an empty one) ends it; so does the third complex row.
        QTest::newRow("questioning") << 2 << QList<int>{3, 1, 1, 1} << 1;
        const int gridRows = Fixture().grid.RowCount();
        QTest::newRow("complexes") << gridRows + 10 + 2 << QList<int>{5, 11, 5, 1} << 3;
    }

    void stop()
    {
        QFETCH(int, stopAfter);
        QFETCH(QList<int>, rowCounts);
        QFETCH(int, steps);
        Fixture f;
        TSilentProgress progress;
        progress.StopAfter = stopAfter;
        TMessages result;
        pugi::xml_document xml;
        const QList<pugi::xml_node> t = fill(xml, &f.analysis, false, result, progress);
        QCOMPARE(result.Notice, u"Прервано пользователем."_s);
        QVERIFY(result.ErrorTitle.isEmpty());
        QList<int> counts;
        for (const pugi::xml_node &table : t)
            counts << RowCount(table);
        QCOMPARE(counts, rowCounts);
        QCOMPARE(progress.Operations.size(), steps);
        QVERIFY(progress.StopEnabled);
    }

    void templateShortOfTables()
    {
        Fixture f;
        TSilentProgress progress;
        TMessages result;
        pugi::xml_document xml;
        // Two tables: the first two are filled, the third cannot be reached.
        QList<pugi::xml_node> t = fill(xml, &f.analysis, false, result, progress, analysisTemplate(2));
        QCOMPARE(result.ErrorTitle, u"Ошибка заполнения данных."_s);
        QCOMPARE(result.ErrorDetails, u"В шаблоне нет таблицы 3."_s);
        QCOMPARE(RowCount(t[1]), 11);
        QCOMPARE(progress.Operations.size(), 3);
        // Not installed, with nothing to delete.
        result.clear();
        t = fill(xml, &f.analysis, true, result, progress, analysisTemplate(1));
        QCOMPARE(result.ErrorTitle, u"Ошибка заполнения данных."_s);
        QCOMPARE(RowCount(t[0]), 5);
    }

    void printFromWindow()
    {
        // "Печать" in the window: what it shows, an edit still open included,
        // into a saved and opened document; also when read-only.
        QTemporaryDir dir;
        QFile templ(dir.filePath(u"Анализ.dotx"_s));
        QVERIFY(templ.open(QIODevice::WriteOnly));
        templ.write(analysisTemplate());
        templ.close();
        const QString oldDataDir = GlobalVar().dataDir();
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        SetExportFolder(dir.filePath(u"docs"_s));
        QList<QUrl> opened;
        SetDocumentOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TQuesGrid ques;
        ques.SectionsToGrid({u"Тоска"_s});
        TAnalysisFields fields;
        fields.Analyse2 = {u"от холода/псора"_s};
        for (int mode : {1, 2}) {
            TFormAnalyse form(data);
            form.LoadAnalysis(ques, fields, mode);
            QVERIFY(form.ACT_PRINT->isEnabled());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            if (mode == 1) {
                QVERIFY(form.Grid()->Select(1, TQuesGrid::ColText));
                form.StringGridQues0->EditText();
                QVERIFY(form.StringGridQues0->IsEditing());
                form.StringGridQues0->Editor()->setPlainText(u"Тоска к вечеру"_s);
            }
            form.ACT_PRINT->trigger();
            QCOMPARE(sink.texts(), QStringList{u"Завершено."_s});
            sink.clear();
            QCOMPARE(opened.size(), mode);
            QVERIFY(opened.last().toLocalFile().endsWith(u".docx"_s));
            QVERIFY(QFileInfo(opened.last().toLocalFile()).fileName().startsWith(u"Анализ "_s));
            QFile doc(opened.last().toLocalFile());
            QVERIFY(doc.open(QIODevice::ReadOnly));
            pugi::xml_document xml;
            QVERIFY(ReadPart(doc.readAll(), u"word/document.xml"_s, xml));
            const QList<pugi::xml_node> t = Tables(xml);
            QCOMPARE(t.size(), 4);
            QCOMPARE(rows(t[0]).value(1), mode == 1 ? u"Тоска к вечеру"_s : u"Тоска"_s);
            QCOMPARE(rows(t[1]).value(0), u"!*ОТ ХОЛОДА"_s);
        }
        SetDocumentOpener(nullptr);
        SetExportFolder(QString());
        GlobalVar().Settings[SettingsSlot::DataDir] = oldDataDir;
    }

    void datatoolCommand()
    {
        // The demo's second patient has a first visit with marks and complexes.
        const QString binDir = QStringLiteral(SUITE_BIN_DIR);
        if (!QFileInfo::exists(binDir + u"/Анализ.dotx"_s) || !QFileInfo::exists(binDir + u"/analyse2.dat"_s))
            QSKIP("the demo program folder is not built");
        QTemporaryDir dir;
        auto run = [&](const QStringList &args, QString *err = nullptr) {
            QProcess p;
            p.start(binDir + u"/datatool"_s, QStringList{u"export-analysis"_s} + args);
            p.waitForFinished(120000);
            if (err)
                *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const QString out = dir.filePath(u"analysis.docx"_s);
        QString err;
        QCOMPARE(run({binDir, u"900000002.ini"_s, u"0"_s, out}, &err), 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        pugi::xml_document xml;
        QVERIFY(ReadPart(f.readAll(), u"word/document.xml"_s, xml));
        f.close();
        const QList<pugi::xml_node> t = Tables(xml);
        QCOMPARE(t.size(), 4);
        QCOMPARE(rows(t[0]).value(0), u"*Психика:руб 1"_s);
        QVERIFY(rows(t[1]).contains(u"!*ПОСЛЕ ЕДЫ"_s));
        QVERIFY(rows(t[2]).contains(u" | !*ПСОРА"_s));
        QVERIFY(rows(t[3]).contains(u"ПСИХ | Раздражительность, не выносит шума и возражений"_s));

        // A later visit without questioning or analysis: nothing appended.
        QCOMPARE(run({binDir, u"900000002.ini"_s, u"1"_s, out}, &err), 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(ReadPart(f.readAll(), u"word/document.xml"_s, xml));
        f.close();
        for (const pugi::xml_node &table : Tables(xml))
            QCOMPARE(RowCount(table), 1);
        // Errors: no such entry, a planned appointment, not a number, no such card.
        const QString bad = dir.filePath(u"bad.docx"_s);
        QCOMPARE(run({binDir, u"900000001.ini"_s, u"99"_s, bad}, &err), 1);
        QVERIFY(err.contains(u"900000001.ini"_s));
        QCOMPARE(run({binDir, u"900000001.ini"_s, u"4"_s, bad}, &err), 1);
        QVERIFY(err.contains(u"planned"_s));
        QCOMPARE(run({binDir, u"900000001.ini"_s, u"-1"_s, bad}), 1);
        QCOMPARE(run({binDir, u"../rubrica.cat"_s, u"0"_s, bad}), 1);
        QCOMPARE(run({binDir, u"900000001.ini"_s, u"0"_s}), 1);
        QVERIFY(!QFileInfo::exists(bad));
    }
};

QTEST_MAIN(TestAnalysisExport)
#include "tst_analysisexport.moc"
