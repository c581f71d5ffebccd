// The Office bridge: template fields, the document and workbook writers,
// saving and opening the result, and the job behind the progress window.
#include "common/model/globalvar.h"
#include "common/model/officebridge.h"
#include "common/model/officepackage.h"
#include "common/model/shellutil.h"
#include "common/ui/formwait.h"
#include "common/ui/officejob.h"
#include "officefixture.h"
#include "recordingsink.h"
#include "testfiles.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace OfficeFixture;

namespace {

// Wraps runs in a WordprocessingML paragraph.
QByteArray para(const QByteArray &runs)
{
    return "<w:p>" + runs + "</w:p>";
}
// Builds one run. xml:space="preserve" keeps leading and trailing blanks in the text, and rPr lets
// a test set run properties such as bold.
QByteArray run(const QByteArray &text, const QByteArray &rPr = {})
{
    return "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The paragraphs of a document after the calls, read back from its bytes.
QStringList filled(const QByteArray &body, const QList<QPair<QString, QString>> &calls, QByteArray *out = nullptr)
{
    // Each failure returns a single line naming its stage: "open: ", "replace: " or "unreadable".
    // A comparison against the expected paragraphs then shows why it went wrong.
    TWordDocument doc;
    QString error;
    if (!doc.OpenBytes(WordTemplate(body), &error))
        return {u"open: "_s + error};
    for (const auto &c : calls)
        if (!doc.ReplaceField(c.first, c.second, &error))
            return {u"replace: "_s + error};
    // out, when given, receives the saved package bytes for tests that inspect other parts.
    const QByteArray bytes = doc.Save(&error);
    if (out)
        *out = bytes;
    pugi::xml_document xml;
    if (!ReadPart(bytes, u"word/document.xml"_s, xml))
        return {u"unreadable"_s};
    return BodyParagraphs(xml);
}

} // namespace

class TestOffice : public QObject
{
    Q_OBJECT

private slots:
    // cleanup runs after every slot. It resets the opener and the export folder so one slot's
    // hooks cannot reach the next.
    void cleanup() { SetDocumentOpener(nullptr); SetExportFolder(QString()); }

    void replaceField_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // Only [NUM] is replaced; [DATE] in the same run stays.
        QTest::newRow("in one run") << para(run("№ [NUM] от [DATE]")) << u"NUM"_s << u"12"_s
                                    << QStringList{u"№ 12 от [DATE]"_s};
        QTest::newRow("missing field") << para(run("Карта")) << u"FIO"_s << u"Иванов"_s << QStringList{u"Карта"_s};
        // Names compare with case, so "[fio]" is untouched.
        QTest::newRow("case matters") << para(run("[fio] [FIO]")) << u"FIO"_s << u"И"_s << QStringList{u"[fio] И"_s};
        // An empty value removes the field text and leaves both surrounding blanks: "a  b".
        QTest::newRow("empty value removes") << para(run("a [FIO] b")) << u"FIO"_s << QString() << QStringList{u"a  b"_s};
        // With two occurrences, only the last one, in the second paragraph, is replaced.
        QTest::newRow("twice: the last one")
            << para(run("[FIO]")) + para(run("и снова [FIO].")) << u"FIO"_s << u"Петров"_s
            << QStringList{u"[FIO]"_s, u"и снова Петров."_s};
        // The field is split over three runs, the middle one bold. It is still found and replaced
        // as one.
        QTest::newRow("split across runs")
            << para(run("ФИО: [F") + run("I", "<w:rPr><w:b/></w:rPr>") + run("O] конец")) << u"FIO"_s
            << u"Сидоров"_s << QStringList{u"ФИО: Сидоров конец"_s};
        // A line feed in the value reads back as a line feed in the paragraph text.
        QTest::newRow("line feed in value") << para(run("[HOME]")) << u"HOME"_s << u"ул. Лесная\nкв. 5"_s
                                            << QStringList{u"ул. Лесная\nкв. 5"_s};
        QTest::newRow("not across paragraphs") << para(run("[FI")) + para(run("O]")) << u"FIO"_s << u"X"_s
                                               << QStringList{u"[FI"_s, u"O]"_s};
        // The literal is split after "\x01" so that "b" is not read as a further hex digit. Each
        // control character comes back as a blank, giving "a b ".
        QTest::newRow("control characters") << para(run("[FIO]")) << u"FIO"_s << u"a\x01" "b\x1f"_s
                                            << QStringList{u"a b "_s};
    }

    void replaceField()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        QCOMPARE(filled(body, {{name, value}}), expected);
    }

    void replaceFieldTwiceClearsTheEarlierOne()
    {
        // The card fill replaces each field, then clears it once more: the
        // earlier copy goes, the value written first stays.
        const QByteArray body = para(run("[FIO]")) + para(run("[FIO]"));
        // Trace: the first call fills the second [FIO] with the value. The second call, with an
        // empty value, removes the first [FIO], leaving an empty paragraph followed by the value.
        QCOMPARE(filled(body, {{u"FIO"_s, u"Иванов"_s}, {u"FIO"_s, QString()}}),
                 (QStringList{QString(), u"Иванов"_s}));
        // A value that reads like a field is not a field.
        QCOMPARE(filled(para(run("[FIO]")), {{u"FIO"_s, u"[FIO]"_s}, {u"FIO"_s, QString()}}),
                 QStringList{u"[FIO]"_s});
    }

    void appendedTextIsNoField()
    {
        TWordDocument doc;
        // The paragraph appended after the replacement holds "[NUM]" as plain text. The later
        // ReplaceField with an empty value must touch neither it nor the "7".
        QVERIFY(doc.OpenBytes(WordTemplate(para(run("[NUM]"))), nullptr));
        QVERIFY(doc.ReplaceField(u"NUM"_s, u"7"_s));
        doc.AppendParagraph(u"жалоба: [NUM]"_s);
        QVERIFY(doc.ReplaceField(u"NUM"_s, QString()));
        pugi::xml_document xml;
        QVERIFY(ReadPart(doc.Save(nullptr), u"word/document.xml"_s, xml));
        QCOMPARE(BodyParagraphs(xml), (QStringList{u"7"_s, u"жалоба: [NUM]"_s}));
    }

    void savedDocumentIsADocument()
    {
        QByteArray bytes;
        filled(para(run("x")), {}, &bytes);
        pugi::xml_document types;
        // A package saved from a template must declare its main part with the document content
        // type, not the template one.
        QVERIFY(ReadPart(bytes, u"[Content_Types].xml"_s, types));
        const QString type = QString::fromUtf8(types.document_element()
                                                   .find_child_by_attribute("Override", "PartName", "/word/document.xml")
                                                   .attribute("ContentType")
                                                   .value());
        QCOMPARE(type, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"_s);
        // The sections stay last in the body when tables are appended.
        TWordDocument doc;
        QVERIFY(doc.OpenBytes(WordTemplate(para(run("x"))), nullptr));
        // BordersHorizontal is expected to give single inside horizontal lines, and nil for the
        // inside vertical and outer left lines.
        TWordTable t = doc.AppendTable(2, {1000, 2000}, TWordDocument::BordersHorizontal);
        t.SetText(1, 1, u"b"_s);
        // The colour 0x00FF00 is written as the six hex digits "00FF00" in the cell's w:shd fill.
        t.SetShading(1, 1, 0x00FF00);
        doc.AppendParagraph();
        pugi::xml_document xml;
        QVERIFY(ReadPart(doc.Save(nullptr), u"word/document.xml"_s, xml));
        // Whatever is appended, w:sectPr must stay the last child of the body.
        QCOMPARE(QString::fromUtf8(xml.document_element().child("w:body").last_child().name()), u"w:sectPr"_s);
        const pugi::xml_node table = Tables(xml).value(0);
        QCOMPARE(Text(Cell(table, 1, 1)), u"b"_s);
        QCOMPARE(QString::fromUtf8(Cell(table, 1, 1).child("w:tcPr").child("w:shd").attribute("w:fill").value()),
                 u"00FF00"_s);
        const pugi::xml_node borders = table.child("w:tblPr").child("w:tblBorders");
        QCOMPARE(QString::fromUtf8(borders.child("w:insideH").attribute("w:val").value()), u"single"_s);
        QCOMPARE(QString::fromUtf8(borders.child("w:insideV").attribute("w:val").value()), u"nil"_s);
        QCOMPARE(QString::fromUtf8(borders.child("w:left").attribute("w:val").value()), u"nil"_s);
    }

    void templateTables()
    {
        // Rows go after a template table's header, shaped like it; tables go whole.
        const QByteArray tbl = "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                               "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"1000\"/><w:shd "
                               "w:fill=\"E4E4E4\"/></w:tcPr><w:p><w:r><w:t>Тип</w:t></w:r></w:p></w:tc><w:tc><w:tcPr>"
                               "<w:tcW w:w=\"2000\"/></w:tcPr><w:p><w:r><w:t>Симптом</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
        TWordDocument doc;
        // The template holds the same table twice around a paragraph, so both count as template
        // tables.
        QVERIFY(doc.OpenBytes(WordTemplate(tbl + para(run("x")) + tbl), nullptr));
        QCOMPARE(doc.TemplateTableCount(), 2);
        // Index 1 is the second table. The row's first cell is formatted bold and red, and its
        // second cell holds a line feed.
        QVERIFY(doc.AppendTableRow(1, {u"ФИЗ"_s, u"Боль\nночью"_s}, {TRunFormat{true, 0xFF0000, 0}}));
        QVERIFY(doc.AppendTableRow(1, {QString(), u"Жажда"_s}));
        QString error;
        // Index 2 is past the two tables, so the call fails and fills the error text.
        QVERIFY(!doc.AppendTableRow(2, {u"a"_s}, {}, &error));
        QVERIFY(!error.isEmpty());
        // Deleting table 0 makes the former table 1 the first. The table appended afterwards is
        // not counted among template tables, so the count is 1.
        QVERIFY(doc.DeleteTemplateTable(0));
        doc.AppendTable(1, {500}, TWordDocument::BordersAll);
        QCOMPARE(doc.TemplateTableCount(), 1);
        pugi::xml_document xml;
        QVERIFY(ReadPart(doc.Save(nullptr), u"word/document.xml"_s, xml));
        const QList<pugi::xml_node> tables = Tables(xml);
        QCOMPARE(tables.size(), 2);
        // The kept table has its header plus the two added rows. New cells take their widths from
        // the header, such as 2000 for column 1, but not the header's E4E4E4 shading.
        QCOMPARE(RowCount(tables[0]), 3);
        QCOMPARE(Text(Cell(tables[0], 1, 0)), u"ФИЗ"_s);
        QCOMPARE(Text(Cell(tables[0], 1, 1)), u"Боль\nночью"_s);
        QCOMPARE(Text(Cell(tables[0], 2, 0)), QString());
        QVERIFY(!Cell(tables[0], 1, 0).child("w:tcPr").child("w:shd"));
        QCOMPARE(QString::fromUtf8(Cell(tables[0], 2, 1).child("w:tcPr").child("w:tcW").attribute("w:w").value()),
                 u"2000"_s);
    }

    void damagedTemplates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is a different way a template can be unreadable, from no bytes at all to a
        // package holding only a content types part.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is not a zip archive at all");
        QTest::newRow("bad document xml") << WordTemplate("<w:p><w:r><w:t>unclosed");
        QByteArray truncated = WordTemplate(para(run("[FIO]")));
        // Chopping 30 bytes cuts off the end of the archive.
        truncated.chop(30);
        QTest::newRow("truncated") << truncated;
        TOfficePackage noBody;
        noBody.LoadBytes(WordTemplate(para(run("x"))), nullptr);
        noBody.SetPart(u"word/document.xml"_s, "<w:document xmlns:w=\"w\"/>");
        QTest::newRow("no body") << noBody.Save(nullptr);
        TOfficePackage noMain;
        noMain.SetPart(u"[Content_Types].xml"_s, "<Types/>");
        QTest::newRow("no main part") << noMain.Save(nullptr);
    }

    void damagedTemplates()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The file is written as .dotx while the job names "Медкарта.dot", so the job looks for
        // the .dotx form of the name. The error details in missingTemplateAndDocument show the
        // same.
        QVERIFY(WriteWhole(dir.filePath(u"Медкарта.dotx"_s), bytes));
        TOfficeJob job;
        job.Template = u"Медкарта.dot"_s;
        bool filledCalled = false;
        job.WordFill = [&](TWordDocument &, TMessages &, TJobProgress &) { filledCalled = true; };
        TSilentProgress progress;
        TMessages result;
        // The run returns an empty result, never calls WordFill and reports the format error. Its
        // details are also kept as the last data error.
        QVERIFY(RunOfficeJobSteps(job, dir.path(), progress, result).isEmpty());
        QVERIFY(!filledCalled);
        QCOMPARE(result.ErrorTitle, u"Файл имеет неправильный формат или не существует."_s);
        QVERIFY(!result.ErrorDetails.isEmpty());
        QCOMPARE(LastDataError(), result.ErrorDetails);
    }

    // A hostile template: a macro, an ActiveX control, an embedded object, an
    // external attached template, an external picture and hyperlink, and a
    // part nothing refers to. The document keeps only its own parts, nothing
    // refers to what went, and the text (the hyperlink's too) stays.
    void hostileTemplateKeepsOnlyOwnParts()
    {
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        // A type containing "/" is taken as a full relationship type; any other is appended to the
        // standard relationships namespace. external adds TargetMode="External".
        const auto relation = [&](const QByteArray &id, const QByteArray &type, const QByteArray &target,
                                  bool external = false) -> QByteArray {
            return "<Relationship Id=\"" + id + "\" Type=\"" + (type.contains('/') ? type : rel + type)
                + "\" Target=\"" + target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
        };
        const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        TOfficePackage p;
        QVERIFY(p.LoadBytes(
            WordTemplate(para(run("[FIO]"))
                         + "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>ссылка</w:t></w:r></w:hyperlink></w:p>"
                           "<w:p><w:r><w:object><o:OLEObject r:id=\"rIdOle\"/></w:object></w:r>"
                           "<w:r><w:t>после объекта</w:t></w:r></w:p>"
                           "<w:p><w:r><w:control r:id=\"rIdCtl\"/></w:r></w:p>"
                           "<w:p><w:r><w:drawing><a:blip r:embed=\"rIdPic\" r:link=\"rIdExtPic\"/></w:drawing></w:r></w:p>"),
            nullptr));
        // The relationships cover a macro project, an ActiveX control, an embedded object, an
        // external hyperlink and picture, an embedded picture, a target outside the package
        // through "../", and the settings part.
        p.SetPart(u"word/_rels/document.xml.rels"_s,
                  rels + relation("rIdVba", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                                  "vbaProject.bin")
                      + relation("rIdCtl", "control", "activeX/activeX1.xml")
                      + relation("rIdOle", "oleObject", "embeddings/oleObject1.bin")
                      + relation("rIdLink", "hyperlink", "http://example.invalid/", true)
                      + relation("rIdExtPic", "image", "http://example.invalid/x.png", true)
                      + relation("rIdPic", "image", "media/image1.png")
                      + relation("rIdUp", "image", "../../../../tmp/x.png")
                      + relation("rIdSet", "settings", "settings.xml") + "</Relationships>");
        p.SetPart(u"word/settings.xml"_s,
                  "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<w:attachedTemplate r:id=\"rIdTpl\"/><w:zoom w:percent=\"100\"/></w:settings>");
        // settings.xml refers to an external attached template through its own relationships part.
        p.SetPart(u"word/_rels/settings.xml.rels"_s,
                  rels + relation("rIdTpl", "attachedTemplate", "http://example.invalid/t.dotm", true)
                      + "</Relationships>");
        for (const QString &name : {u"word/vbaProject.bin"_s, u"word/activeX/activeX1.xml"_s,
                                    u"word/embeddings/oleObject1.bin"_s, u"word/media/image1.png"_s,
                                    u"junk/unreferenced.xml"_s})
            p.SetPart(name, "bytes");
        // The two replaces turn the template's main content type into the macro-enabled template
        // type, by way of the placeholder "x". Types for .bin parts and the ActiveX part are then
        // added before </Types>.
        QByteArray types = p.Part(u"[Content_Types].xml"_s);
        types.replace("wordprocessingml.template.main+xml", "x");
        types.replace("application/vnd.openxmlformats-officedocument.x",
                      "application/vnd.ms-word.template.macroEnabledTemplate.main+xml");
        types.replace("</Types>", "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                                  "<Override PartName=\"/word/activeX/activeX1.xml\" "
                                  "ContentType=\"application/vnd.ms-office.activeX+xml\"/></Types>");
        p.SetPart(u"[Content_Types].xml"_s, types);

        TWordDocument doc;
        QString error;
        QVERIFY2(doc.OpenBytes(p.Save(nullptr), &error), qPrintable(error));
        QVERIFY(doc.ReplaceField(u"FIO"_s, u"Иванов"_s, &error));
        const QByteArray bytes = doc.Save(&error);
        TOfficePackage out;
        QVERIFY2(out.LoadBytes(bytes, &error), qPrintable(error));
        QStringList names = out.PartNames();
        names.sort();
        // Seven parts remain: the package's own parts, the main document with its settings, their
        // relationships, and the embedded picture. The macro, ActiveX, OLE and unreferenced parts
        // are gone.
        QCOMPARE(names, (QStringList{u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/_rels/document.xml.rels"_s,
                                     u"word/_rels/settings.xml.rels"_s, u"word/document.xml"_s,
                                     u"word/media/image1.png"_s, u"word/settings.xml"_s}));
        for (const QString &name : names) {
            const QByteArray part = out.Part(name);
            // No remaining part may contain any of these words, so every reference to a dropped
            // part and every external target must be removed too.
            for (const char *word : {"External", "vba", "activeX", "oleObject", "macroEnabled", "attachedTemplate",
                                     "rIdLink", "rIdExtPic", "rIdOle", "rIdCtl", "rIdUp", "example.invalid"})
                QVERIFY2(!part.contains(word), qPrintable(name + u": "_s + QString::fromLatin1(word)));
        }
        // The main part is now declared as a plain document.
        QVERIFY(out.Part(u"[Content_Types].xml"_s)
                    .contains("wordprocessingml.document.main+xml"));
        const QByteArray text = out.Part(u"word/document.xml"_s);
        // The replaced value, the hyperlink's text, the text after the object and the embedded
        // picture's reference all stay, as does the zoom setting.
        for (const char *kept : {"Иванов", "ссылка", "после объекта", "rIdPic"})
            QVERIFY2(text.contains(kept), kept);
        QVERIFY(out.Part(u"word/settings.xml"_s).contains("w:zoom"));
    }

    // An entry whose name is no package part name (a path out of the folder,
    // an absolute one, a backslash...) makes the template unusable.
    void hostilePartNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << u"../../../tmp/evil.xml"_s;
        QTest::newRow("absolute") << u"/tmp/evil.xml"_s;
        QTest::newRow("backslash") << u"word\\..\\..\\evil.xml"_s;
        QTest::newRow("drive") << u"C:/evil.xml"_s;
        QTest::newRow("dot segment") << u"word/./evil.xml"_s;
        QTest::newRow("empty segment") << u"word//evil.xml"_s;
        QTest::newRow("trailing dot") << u"word/evil."_s;
        QTest::newRow("percent escape") << u"word/%2e%2e/evil.xml"_s;
    }

    void hostilePartNamesAreRefused()
    {
        QFETCH(QString, name);
        TOfficePackage p;
        QVERIFY(p.LoadBytes(WordTemplate(para(run("x"))), nullptr));
        // SetPart stores the name as given, and Save still writes an archive. Only opening it as a
        // document refuses it, and the error names the entry.
        p.SetPart(name, "evil");
        const QByteArray bytes = p.Save(nullptr);
        QVERIFY(!bytes.isEmpty());
        TWordDocument doc;
        QString error;
        QVERIFY(!doc.OpenBytes(bytes, &error));
        QVERIFY2(error.contains(name), qPrintable(error));
        // Ordinary part names, square brackets included, pass the same check.
        QVERIFY(TOfficePackage::IsValidPartName(u"word/media/image1.png"_s));
        QVERIFY(TOfficePackage::IsValidPartName(u"[Content_Types].xml"_s));
        QVERIFY(!TOfficePackage::IsValidPartName(u"word/evil\x01.xml"_s));  // no zip of ours can hold it
    }

    void missingTemplateAndDocument()
    {
        QTemporaryDir dir;
        TOfficeJob job;
        job.Template = u"Расписание.dot"_s;
        TSilentProgress progress;
        TMessages result;
        // With no .dotx in the folder, the error details name "Расписание.dotx".
        QVERIFY(RunOfficeJobSteps(job, dir.path(), progress, result).isEmpty());
        QCOMPARE(result.ErrorTitle, u"Файл имеет неправильный формат или не существует."_s);
        QVERIFY(result.ErrorDetails.contains(u"Расписание.dotx"_s));

        // result is cleared so the first run's messages do not carry into the second check.
        result.clear();
        // A DocumentPath that does not exist gives "Файл не найден.", with details naming the
        // FileExists check and the path.
        job.DocumentPath = dir.filePath(u"нет.docx"_s);
        QVERIFY(RunOfficeJobSteps(job, dir.path(), progress, result).isEmpty());
        QCOMPARE(result.ErrorTitle, u"Файл не найден."_s);
        QCOMPARE(result.ErrorDetails, u"not FileExists("_s + job.DocumentPath + u')');
    }

    void savingNeverReplacesAnExport()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Документы/Экспорт"_s);
        QString first, second, error;
        // The nested folder does not exist yet, so the first save has to create it.
        QVERIFY(SaveNewDocument(folder, u"Медкарта Иванов/Петров"_s, u".docx"_s, "one", &first, &error));
        QVERIFY(SaveNewDocument(folder, u"Медкарта Иванов/Петров"_s, u".docx"_s, "two", &second, &error));
        // "/" in the name becomes "_". The second save under the same name gets " (2)" instead of
        // replacing the first file, whose bytes stay "one".
        QCOMPARE(QFileInfo(first).fileName(), u"Медкарта Иванов_Петров.docx"_s);
        QCOMPARE(QFileInfo(second).fileName(), u"Медкарта Иванов_Петров (2).docx"_s);
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one"));
        // Dots, control characters, ":" and "?" give way to "_", so "..\x01a:b?." becomes "_a_b_".
        // A name of only blanks becomes "Документ".
        QCOMPARE(SafeFileName(u"..\x01" "a:b?."_s), u"_a_b_"_s);
        QCOMPARE(SafeFileName(u"  "_s), u"Документ"_s);
    }

    // Printed documents hold patients' data: whatever the mask, the folder is
    // its owner's alone (also one an earlier version left open) and so is
    // every document.
    void documentsArePrivate()
    {
        QTemporaryDir dir;
        const QString made = dir.filePath(u"Документы/Ruzuzavidev"_s);
        const QString open = dir.filePath(u"open"_s);
        QVERIFY(QDir().mkdir(open));
        // Under umask 022 new folders would be readable by others. open is also given read and
        // search bits for others before the saves.
        const mode_t mask = ::umask(022);
        QVERIFY(QFile::setPermissions(open, QFile::permissions(open) | QFile::ReadOther | QFile::ExeOther));
        QString first, second, error;
        const bool saved = SaveNewDocument(made, u"Карта"_s, u".docx"_s, "one", &first, &error)
            && SaveNewDocument(open, u"Карта"_s, u".docx"_s, "two", &second, &error);
        ::umask(mask);
        // The mask was restored just above, before this check, so a failed save cannot leave it
        // changed.
        QVERIFY2(saved, qPrintable(error));
        // User flags are masked out because they depend on who runs the test. Both folders must
        // end up owner-only rwx, and both documents owner read-write.
        const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        const auto file = QFile::ReadOwner | QFile::WriteOwner;
        for (const QString &folder : {made, open})
            QCOMPARE(QFile::permissions(folder) & ~user, file | QFile::ExeOwner);
        for (const QString &document : {first, second})
            QCOMPARE(QFile::permissions(document) & ~user, file);
    }

    void jobSavesAndOpens()
    {
        QTemporaryDir dir;
        QVERIFY(WriteWhole(dir.filePath(u"Медкарта.dotx"_s), WordTemplate(para(run("[FIO]")))));
        SetExportFolder(dir.filePath(u"out"_s));
        QList<QUrl> opened;
        // The opener hook records each URL instead of launching anything, and returns true as if
        // it had opened it.
        SetDocumentOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        TOfficeJob job;
        job.Template = u"Медкарта.dot"_s;
        job.OutputName = u"Медкарта Иванов"_s;
        job.WordFill = [](TWordDocument &doc, TMessages &, TJobProgress &) { doc.ReplaceField(u"FIO"_s, u"Иванов"_s); };
        TSilentProgress progress;
        TMessages result;
        QString saved;
        // saved receives the path written: the export folder, then the output name with ".docx".
        RunOfficeJob(job, dir.path(), progress, result, &saved);
        QVERIFY2(result.ErrorTitle.isEmpty(), qPrintable(result.ErrorDetails));
        QCOMPARE(saved, dir.filePath(u"out/Медкарта Иванов.docx"_s));
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(saved)});

        // Nothing opens it: the notice says so and where it is.
        SetDocumentOpener([](const QUrl &) { return false; });
        result.clear();
        RunOfficeJob(job, dir.path(), progress, result, &saved);
        // The second run finds the first file and saves as "(2)". With the opener failing, the
        // error title stays empty and the notice names the file.
        QCOMPARE(QFileInfo(saved).fileName(), u"Медкарта Иванов (2).docx"_s);
        QVERIFY(result.ErrorTitle.isEmpty());
        QVERIFY(result.Notice.contains(u"Нет программы"_s));
        QVERIFY(result.Notice.contains(saved));
    }

    void unwritableExportFolder()
    {
        QTemporaryDir dir;
        QVERIFY(WriteWhole(dir.filePath(u"Медкарта.dotx"_s), WordTemplate(para(run("x")))));
        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkdir(locked));
        // The folder allows only reading and search, so nothing can be created in it.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SetExportFolder(locked);
        bool opened = false;
        // The assignment both records the call and returns true.
        SetDocumentOpener([&](const QUrl &) { return opened = true; });
        TOfficeJob job;
        job.Template = u"Медкарта.dot"_s;
        job.OutputName = u"Карта"_s;
        TSilentProgress progress;
        TMessages result;
        RunOfficeJob(job, dir.path(), progress, result);
        // Write permission is given back before the checks, since a failed check returns from the
        // slot early.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(result.ErrorTitle, u"Не удалось сохранить документ."_s);
        QVERIFY(result.ErrorDetails.contains(u"locked"_s));
        // The document is not opened, and no file is left in the folder.
        QVERIFY(!opened);
        QVERIFY(QDir(locked).entryList(QDir::Files).isEmpty());
    }

    void workbookCells()
    {
        TExcelWorkbook book;
        QString error;
        // ExcelTemplate(2) gives two sheets, indexed 0 and 1, so Sheet(2) fails.
        QVERIFY2(book.OpenBytes(ExcelTemplate(2), &error), qPrintable(error));
        QCOMPARE(book.SheetCount(), 2);
        QVERIFY(!book.Sheet(2, &error));
        TExcelSheet *sheet = book.Sheet(0);
        QVERIFY(sheet);
        // Written out of order, stored in order.
        sheet->SetNumber(3, 3, 4);
        sheet->SetText(2, 1, u" рубрика "_s);
        sheet->SetText(1, 2, u"sulph"_s);
        sheet->SetFill(3, 3, 0xFF0000);
        sheet->SetFontColor(3, 3, 0xFFFFFF);
        sheet->BorderUsedRange();
        // CellText returns the text with its blanks kept.
        QCOMPARE(sheet->CellText(2, 1), u" рубрика "_s);
        const QByteArray bytes = book.Save(&error);
        pugi::xml_document ws, styles;
        QVERIFY(ReadPart(bytes, u"xl/worksheets/sheet1.xml"_s, ws));
        QVERIFY(ReadPart(bytes, u"xl/styles.xml"_s, styles));
        QStringList refs;
        for (pugi::xml_node r : ws.document_element().child("sheetData").children("row"))
            for (pugi::xml_node c : r.children("c"))
                refs << QString::fromUtf8(c.attribute("r").value());
        // The used range A1:C3 is filled in for its borders.
        QCOMPARE(refs, (QStringList{u"A1"_s, u"B1"_s, u"C1"_s, u"A2"_s, u"B2"_s, u"C2"_s, u"A3"_s, u"B3"_s, u"C3"_s}));
        QCOMPARE(QString::fromUtf8(ws.document_element().child("dimension").attribute("ref").value()), u"A1:C3"_s);
        // Row 1's style reaches the new cell; column A's the rubric.
        auto xfOf = [&](const char *ref) {
            const pugi::xml_node c =
                ws.document_element().child("sheetData").find_node([&](pugi::xml_node n) {
                    return QByteArray(n.attribute("r").value()) == ref && QByteArray(n.name()) == "c";
                });
            int i = 0;
            for (pugi::xml_node xf : styles.document_element().child("cellXfs").children("xf"))
                if (i++ == c.attribute("s").as_int())
                    return xf;
            return pugi::xml_node();
        };
        QCOMPARE(xfOf("B1").child("alignment").attribute("textRotation").as_int(), 90);
        QVERIFY(xfOf("A2").child("alignment").attribute("wrapText").as_bool());
        const pugi::xml_node red = xfOf("C3");
        int i = 0;
        pugi::xml_node fill, font;
        // The fill and the font are found the same way, by position, from fillId and fontId.
        for (pugi::xml_node f : styles.document_element().child("fills").children("fill"))
            if (i++ == red.attribute("fillId").as_int())
                fill = f;
        i = 0;
        for (pugi::xml_node f : styles.document_element().child("fonts").children("font"))
            if (i++ == red.attribute("fontId").as_int())
                font = f;
        // Colours are written as ARGB: 0xFF0000 becomes "FFFF0000", with an opaque alpha byte in
        // front.
        QCOMPARE(QByteArray(fill.child("patternFill").child("fgColor").attribute("rgb").value()), QByteArray("FFFF0000"));
        QCOMPARE(QByteArray(font.child("color").attribute("rgb").value()), QByteArray("FFFFFFFF"));
        // BorderUsedRange gives C3 a border other than the default one.
        QVERIFY(red.attribute("borderId").as_int() > 0);
        // The count attribute must match the number of xf entries after new styles are added.
        QCOMPARE(styles.document_element().child("cellXfs").attribute("count").as_int(),
                 int(std::distance(styles.document_element().child("cellXfs").children("xf").begin(),
                                   styles.document_element().child("cellXfs").children("xf").end())));
    }

    void damagedSheet()
    {
        // A stray cell at the far corner, a row out of order, a cell whose
        // reference names another row: the sheet still fills, quickly.
        TOfficePackage p;
        QVERIFY(p.LoadBytes(ExcelTemplate(1), nullptr));
        // Row 5 holds "B9", a cell whose reference names row 9, and a cell with no reference. Row
        // 3 comes after row 5. Row 1048576 holds XFD1048576, the last cell a sheet can address.
        p.SetPart(u"xl/worksheets/sheet1.xml"_s,
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                  "<row r=\"5\"><c r=\"B9\"><v>1</v></c><c><v>2</v></c></row><row r=\"3\"/>"
                  "<row r=\"1048576\"><c r=\"XFD1048576\"><v>3</v></c></row></sheetData></worksheet>");
        TExcelWorkbook book;
        QVERIFY(book.OpenBytes(p.Save(nullptr), nullptr));
        TExcelSheet *sheet = book.Sheet(0);
        QVERIFY(sheet);
        // The cell with no reference reads back at row 5, column 1. The far corner reads back at
        // row 1048576, column 16384.
        QCOMPARE(sheet->CellText(5, 1), u"2"_s);
        QCOMPARE(sheet->CellText(1048576, 16384), u"3"_s);
        sheet->SetText(2, 2, u"x"_s);
        sheet->BorderUsedRange();
        QVERIFY(sheet->CellStyle(2, 2) > 0);
        QCOMPARE(sheet->CellStyle(2, 3), 0);  // not filled in: too far apart
        pugi::xml_document ws;
        QVERIFY(ReadPart(book.Save(nullptr), u"xl/worksheets/sheet1.xml"_s, ws));
        // Only three cells are written, so BorderUsedRange did not fill the range out to the far
        // corner.
        QCOMPARE(ws.select_nodes("//c").size(), size_t(3));
    }

    void workbookPrintSetup()
    {
        // A sheet named with an apostrophe, a template without page setup.
        TOfficePackage p;
        QVERIFY(p.LoadBytes(ExcelTemplate(2), nullptr));
        pugi::xml_document wb;
        QVERIFY(ReadPart(p.Save(nullptr), u"xl/workbook.xml"_s, wb));
        // Assigning to the pugixml attribute renames the first sheet. Saved through an
        // ostringstream, the result replaces workbook.xml.
        wb.document_element().child("sheets").first_child().attribute("name") = "Д'Ор";
        std::ostringstream out;
        wb.save(out);
        p.SetPart(u"xl/workbook.xml"_s, QByteArray::fromStdString(out.str()));
        TExcelWorkbook book;
        QString error;
        QVERIFY2(book.OpenBytes(p.Save(nullptr), &error), qPrintable(error));
        TExcelSheet *sheet = book.Sheet(0);
        // In the opened workbook, column 1 reads 40 wide and column 2 reads 8.43.
        QCOMPARE(sheet->ColumnWidth(1), 40.0);
        QCOMPARE(sheet->ColumnWidth(2), 8.43);
        sheet->SetText(4, 1, u"рубрика"_s);
        sheet->SetRowHeight(4, 38.25);
        sheet->SetRowHeight(1, 80);
        sheet->SetLandscapeFitToWidth(1);
        // The arguments after the sheet are row and column counts. (0, 3, 1) gives $A:$A and
        // $1:$3; zero rows, as for sheet 1, gives only the column part.
        book.SetPrintTitles(0, 1, 1);
        book.SetPrintTitles(0, 3, 1);  // replaces, never adds a second name
        book.SetPrintTitles(1, 0, 1);

        TExcelWorkbook again;
        QVERIFY2(again.OpenBytes(book.Save(&error), &error), qPrintable(error));
        // The apostrophe in "Д'Ор" is doubled inside the quoted sheet name, and the second call's
        // titles replaced the first's.
        QCOMPARE(again.PrintTitles(0), u"'Д''Ор'!$A:$A,'Д''Ор'!$1:$3"_s);
        QCOMPARE(again.PrintTitles(1), u"'Лист2'!$A:$A"_s);
        // Row heights and text survive a save and a reopen.
        QCOMPARE(again.Sheet(0)->RowHeight(4), 38.25);
        QCOMPARE(again.Sheet(0)->RowHeight(1), 80.0);
        QCOMPARE(again.Sheet(0)->CellText(4, 1), u"рубрика"_s);
        pugi::xml_document ws, book2;
        const QByteArray bytes = book.Save(nullptr);
        QVERIFY(ReadPart(bytes, u"xl/worksheets/sheet1.xml"_s, ws));
        QVERIFY(ReadPart(bytes, u"xl/workbook.xml"_s, book2));
        const pugi::xml_node root = ws.document_element();
        // In the order the schema asks: sheetPr first, pageSetup after the margins.
        QCOMPARE(QByteArray(root.first_child().name()), QByteArray("sheetPr"));
        QCOMPARE(root.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_int(), 1);
        const pugi::xml_node setup = root.child("pageSetup");
        QCOMPARE(QByteArray(setup.previous_sibling().name()), QByteArray("pageMargins"));
        QCOMPARE(QByteArray(setup.attribute("orientation").value()), QByteArray("landscape"));
        QCOMPARE(setup.attribute("fitToWidth").as_int(), 1);
        // Fitting to one page wide sets fitToHeight to "0" and fitToPage in sheetPr.
        QCOMPARE(QByteArray(setup.attribute("fitToHeight").value()), QByteArray("0"));
        // The first row in sheetData carries customHeight="1" after SetRowHeight.
        QCOMPARE(root.child("sheetData").child("row").attribute("customHeight").as_int(), 1);
        const pugi::xml_node names = book2.document_element().child("definedNames");
        // definedNames follows sheets and holds one name per sheet, two in all.
        QCOMPARE(QByteArray(names.previous_sibling().name()), QByteArray("sheets"));
        QCOMPARE(names.select_nodes("definedName").size(), size_t(2));
    }

    void windowJobReports()
    {
        // Through the progress window: a missing template is an error box
        // captioned "Microsoft Word"; a finished job opens its document and
        // says "Завершено.".
        RecordingSink sink;
        QTemporaryDir dir;
        // The data directory is an empty temporary folder, so the first job finds no template.
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        SetExportFolder(dir.filePath(u"out"_s));
        int opened = 0;
        // The opener counts its calls and returns true.
        SetDocumentOpener([&](const QUrl &) { return ++opened > 0; });
        RunWordJob(u"Медкарта.dot"_s, QString(), {}, u"Завершено."_s, false, u"Карта"_s);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].kind, MsgKind::Error);
        QCOMPARE(sink.entries[0].caption, u"Microsoft Word"_s);
        // The error text starts with the title followed by "\r", and nothing is opened.
        QVERIFY(sink.entries[0].text.startsWith(u"Файл имеет неправильный формат или не существует.\r"_s));
        QCOMPARE(opened, 0);

        sink.clear();
        QVERIFY(WriteWhole(dir.filePath(u"Медкарта.dotx"_s), WordTemplate(para(run("[FIO]")))));
        bool sawStopEnabled = false;
        RunWordJob(
            u"Медкарта.dot"_s, QString(),
            [&](TWordDocument &doc, TMessages &, TJobProgress &progress) {
                progress.SetStopEnabled(true);
                // The stop button is read inside the fill, right after SetStopEnabled(true) has
                // enabled it.
                sawStopEnabled = FormWait()->BStop->isEnabled();
                doc.ReplaceField(u"FIO"_s, u"Иванов"_s);
            },
            u"Завершено."_s, false, u"Карта"_s);
        QVERIFY(sawStopEnabled);
        // A finished job reports only its closing text, and the document is opened once.
        QCOMPARE(sink.texts(), QStringList{u"Завершено."_s});
        QCOMPARE(opened, 1);
        QVERIFY(QFileInfo::exists(LastExportedFile()));

        // "Стоп" while filling: the part written is saved and opened, the
        // warning says the user stopped it.
        sink.clear();
        RunWordJob(
            u"Медкарта.dot"_s, QString(),
            [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
                progress.SetStopEnabled(true);
                // A timer clicks the stop button 20 ms later. The loop appends a numbered
                // paragraph every millisecond until Stopped() turns true, and its cap of 100000
                // steps ends it even if the click never arrives.
                QTimer::singleShot(20, FormWait()->BStop, &QPushButton::click);
                int steps = 0;
                while (!progress.Stopped() && steps < 100000) {
                    doc.AppendParagraph(QString::number(++steps));
                    QThread::msleep(1);
                }
                // The notice is set only when the loop stopped before the cap, so the expected
                // message shows that the stop was seen.
                if (steps < 100000)
                    result.Notice = u"Прервано пользователем."_s;
            },
            u"Завершено."_s, false, u"Карта"_s);
        QCOMPARE(sink.texts(), QStringList{u"Прервано пользователем."_s});
        // The part written before the stop is saved and opened, the second opening in this slot.
        QCOMPARE(opened, 2);
    }
};

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
