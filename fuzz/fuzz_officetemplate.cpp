// Office templates (.dotx, .xltx) and the documents the bridge fills: the
// zip package, the XML of its parts, the template fields and the writers.
// The first byte of an input says what the rest is:
//   'W' a whole Word package      'X' a whole Excel package
//   'D' word/document.xml inside the demo card template
//   'S' xl/worksheets/sheet1.xml, 'T' xl/styles.xml inside the demo workbook
// The demo templates come from FUZZ_DATA_DIR when it names a program folder.
#include "fuzzsupport.h"

#include "common/model/officebridge.h"

#include <QFile>

namespace {

QByteArray g_word, g_excel;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray withPart(const QByteArray &package, const QString &part, QByteArrayView bytes)
{
    TOfficePackage p;
    if (!p.LoadBytes(package, nullptr))
        return {};
    p.SetPart(part, bytes.toByteArray());
    return p.Save(nullptr);
}

void fillWord(const QByteArray &bytes)
{
    TWordDocument doc;
    if (!doc.OpenBytes(bytes, nullptr))
        return;
    for (const char *name : {"NUM", "FIO", "DATE", "HOME"}) {
        doc.ReplaceField(QString::fromLatin1(name), QStringLiteral("значение\nвторая строка"));
        doc.ReplaceField(QString::fromLatin1(name), QString());
    }
    if (doc.TemplateTableCount() > 0) {
        doc.AppendTableRow(0, {QStringLiteral("ФИЗ"), QStringLiteral("строка")}, {TRunFormat{true, 0xFF0000, 0}});
        doc.DeleteTemplateTable(doc.TemplateTableCount() - 1);
    }
    doc.AppendParagraph(QStringLiteral("[По Орвелу]:"));
    TWordTable t = doc.AppendTable(2, {doc.TextWidth() / 2, doc.TextWidth() / 2}, TWordDocument::BordersAll, 16);
    t.SetText(1, 1, QStringLiteral("4"), TRunFormat{true, 0xFFFFFF, 0});
    t.SetShading(1, 1, 0xFF0000);
    t.SetVerticalText(0, 1);
    t.SetRowHeight(0, 1200);
    const QByteArray out = doc.Save(nullptr);
    // What the writer produced reads again.
    TWordDocument again;
    if (!out.isEmpty() && !again.OpenBytes(out, nullptr))
        std::abort();
}

void fillExcel(const QByteArray &bytes)
{
    TExcelWorkbook book;
    if (!book.OpenBytes(bytes, nullptr))
        return;
    for (int s = 0; s < 2; ++s) {
        TExcelSheet *sheet = book.Sheet(s);
        if (!sheet)
            continue;
        sheet->SetText(4, 1, QStringLiteral("рубрика"));
        sheet->SetText(1, 3, QStringLiteral("sulph"));
        sheet->SetNumber(4, 3, 4);
        sheet->SetFill(4, 3, 0xFF0000);
        sheet->SetFontColor(4, 3, 0xFFFFFF);
        sheet->SetAlignment(2, 1, "right");
        sheet->BorderUsedRange();
    }
    const QByteArray out = book.Save(nullptr);
    TExcelWorkbook again;
    if (!out.isEmpty() && !again.OpenBytes(out, nullptr))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    const QString dataDir = qEnvironmentVariable("FUZZ_DATA_DIR");
    if (!dataDir.isEmpty()) {
        g_word = readAll(dataDir + QStringLiteral("/Медкарта.dotx"));
        g_excel = readAll(dataDir + QStringLiteral("/Реперторизация.xltx"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView rest = Fuzz::input(data + 1, size - 1);
    switch (data[0]) {
    case 'W': fillWord(rest.toByteArray()); break;
    case 'X': fillExcel(rest.toByteArray()); break;
    case 'D':
        if (!g_word.isEmpty())
            fillWord(withPart(g_word, QStringLiteral("word/document.xml"), rest));
        break;
    case 'S':
        if (!g_excel.isEmpty())
            fillExcel(withPart(g_excel, QStringLiteral("xl/worksheets/sheet1.xml"), rest));
        break;
    case 'T':
        if (!g_excel.isEmpty())
            fillExcel(withPart(g_excel, QStringLiteral("xl/styles.xml"), rest));
        break;
    default: break;
    }
    return 0;
}
