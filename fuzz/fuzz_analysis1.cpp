// Analysis 1 from a reception: the input is a questioning field, the
// modality records (ANALYSE2) and the symptom complexes (ANALYSE2SK), as
// three files. Whatever they hold, the page loads without a crash, and what
// it writes back reads back the same, and its Word export fills the four
// tables of a template without a crash.
#include "fuzzsupport.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/analysisexport.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"
#include "common/model/cp1251.h"
#include "common/model/officepackage.h"
#include "common/model/messages.h"

#include <cstdlib>

namespace {

// Lists of the demo's kind: headers, codes, a name with a blank, one that
// reads as a number.
const TModalityLists &lists()
{
    static const TModalityLists l = [] {
        TModalityLists m;
        m.LoadText(QStringLiteral("m=[ВРЕМЯ]\r\nm=утром-1\r\nm=от холода-3\r\nm=в покое\r\nm=1\r\n"
                                  "mi=псора\r\nmi=сикоз\r\nup=функциональный\r\nup=органный\r\n"));
        return m;
    }();
    return l;
}

// The analysis template's four tables, each with a header row.
const QByteArray &analysisTemplate()
{
    static const QByteArray bytes = [] {
        QByteArray body;
        for (int cols : {1, 1, 2, 2}) {
            body += "<w:tbl><w:tblPr/><w:tblGrid/><w:tr>";
            for (int c = 0; c < cols; ++c)
                body += "<w:tc><w:p><w:r><w:t>h</w:t></w:r></w:p></w:tc>";
            body += "</w:tr></w:tbl><w:p/>";
        }
        TOfficePackage p;
        p.SetPart(QStringLiteral("[Content_Types].xml"),
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                  "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                  "PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>");
        p.SetPart(QStringLiteral("_rels/.rels"),
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                  "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                  "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("word/document.xml"),
                  "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                      + body + "<w:sectPr/></w:body></w:document>");
        return p.Save(nullptr);
    }();
    return bytes;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    const QString ques = Cp1251::decode(files[0]);
    const QString analyse2 = Cp1251::decode(files[1]);
    const QString analyse2sk = Cp1251::decode(files[2]);

    // One code cell on its own: decoding what was encoded changes nothing.
    const TMSymptom cell = TMSymptom::Decode(analyse2);
    const TMSymptom again = TMSymptom::Decode(cell.Encode());
    for (int k = 1; k <= TMSymptom::KindCount; ++k) {
        check(again.Names(k) == cell.Names(k));
        for (const QString &name : cell.Names(k).mid(0, 8))
            for (int f = TMSymptom::FieldClass; f <= TMSymptom::FieldRepertory; ++f)
                check(again.Value(k, name, f) == cell.Value(k, name, f));
    }

    TQuesGrid grid;
    grid.LoadField(ques);
    TAnalysis1 a(&grid, &lists());
    a.SetAnalyse2(SplitToArray(analyse2, u';'));
    a.SetAnalyse2Sk(SplitToArray(analyse2sk, u';'));
    for (int kind = 1; kind <= TMSymptom::KindCount; ++kind) {
        a.SetActiveKind(kind);
        a.RebuildGroupedList();
        ItemsForRepertory(a.GroupedItems());
        for (int i = 0; i < a.Grouped().size() && i < 16; ++i) {
            a.AdvanceGroupedField(i, TMSymptom::FieldClass);
            a.AdvanceGroupedField(i, TMSymptom::FieldMark);
            a.SetGroupedTick(i, (i & 1) != 0);
        }
    }
    // The page's fields read back the same.
    const TDinArray a2 = a.Analyse2();
    const TDinArray sk = a.Analyse2Sk();
    TQuesGrid grid2;
    grid2.LoadField(ques);
    TAnalysis1 b(&grid2, &lists());
    b.SetAnalyse2(a2);
    b.SetAnalyse2Sk(sk);
    check(b.Analyse2() == a2);
    check(b.Analyse2Sk() == sk);

    // The Word export of what was loaded, installed and not.
    b.RebuildGroupedList();
    for (bool notInstalled : {false, true}) {
        TWordDocument doc;
        check(doc.OpenBytes(analysisTemplate(), nullptr));
        TSilentProgress progress;
        TMessages result;
        FillAnalysisDocument(doc, result, progress, &b, notInstalled);
        check(result.ErrorTitle.isEmpty());
        check(doc.TemplateTableCount() == (notInstalled ? 1 : 4));
        // Packing is the office harness's work, and slow: once here is enough.
        if (!notInstalled)
            check(!doc.Save(nullptr).isEmpty());
    }

    // The commands on a loaded complex (the confirmations answer the first button).
    for (int item = 0; item < a.ItemCount(1); ++item)
        if (TSKSymptomClass *c = a.Complex(1, item)) {
            for (int r = 0; r < c->Rows.size() && r < 8; ++r) {
                c->AdvanceGrade(r);
                c->SetUsed(r, true);
                TSKCross::Decode(c->Rows[r].Cross).DisplayText();
            }
            c->AddRow(int(c->Rows.size()) / 2, analyse2.left(64));
            c->Delete(0);
            c->Encode();
        }
    return 0;
}
