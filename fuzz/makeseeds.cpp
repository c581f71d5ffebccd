// Builds the seed inputs of every harness from a program folder with the
// demo data compiled in (datatool build-demo):
//   fuzz_makeseeds BINDIR OUTDIR
// OUTDIR/<harness>/ gets one file per seed, in the form the harness reads
// (several files of one input joined by Fuzz::FileSeparator).
#include "fuzzsupport.h"

#include "common/model/officepackage.h"

#include "cardfile/model/patientbase.h"
#include "common/model/scramblefile.h"
#include "readers/model/encyclopedia.h"
#include "readers/model/handbook.h"
#include "repertory/model/repertoryset.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Set once in main, before any seed is written.
QString g_out;

// A missing or unreadable file yields an empty array, so a seed built from it is written with that
// part empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Seeds go to one folder per harness under g_out, and that folder is created on demand.
void seed(const char *harness, const QString &name, const QByteArray &bytes)
{
    const QString dir = g_out + u'/' + QLatin1String(harness);
    QDir().mkpath(dir);
    QFile f(dir + u'/' + name);
    // A seed that cannot be written in full stops the whole program with status 1.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_makeseeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// The separator goes only between files, never after the last one, which matches how splitFiles
// cuts them apart again.
QByteArray joined(const QList<QByteArray> &files)
{
    QByteArray out;
    for (int i = 0; i < files.size(); ++i) {
        if (i > 0)
            out += Fuzz::FileSeparator.toByteArray();
        out += files[i];
    }
    return out;
}

// The beginning of a text up to a line starting with marker after at least
// size bytes: a small seed of the same form.
QByteArray head(const QByteArray &text, qsizetype size, const QByteArray &marker)
{
    // The search starts at byte size. at + 1 keeps the line break before the marker, so the head
    // ends on a whole line. For example, with size 4096 and the first "\n###" at byte 5000, the
    // first 5001 bytes are kept.
    const qsizetype at = text.indexOf(QByteArray("\n" + marker), size);
    return at < 0 ? text : text.left(at + 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly two arguments are required, the program folder and the output folder. Otherwise the
    // program prints usage and returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_makeseeds BINDIR OUTDIR\n");
        return 1;
    }
    // Loaders run under the same GUI application and silent sink that the harnesses use.
    Fuzz::init(true);
    const QString bin = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    const QDir binDir(bin);

    // Repertories: the plain text, whole and a small head of it.
    for (const QString &name : {QStringLiteral("rubrica"), QStringLiteral("rubrica_t")}) {
        QByteArray plain;
        // A repertory that fails to unscramble adds no seeds at all.
        if (UnscrambleToMemory(bin + u'/' + name + QStringLiteral(".dat"), plain)) {
            seed("repertory", name + QStringLiteral(".txt"), plain);
            seed("repertory", name + QStringLiteral("-head.txt"), head(plain, 4096, "###"));
        }
    }
    // One classes file is shared by both remedy table seeds, each of which is joined from three
    // files.
    const QByteArray classes = readAll(bin + QStringLiteral("/preparations_class.ini"));
    seed("remedytables", QStringLiteral("orvel"),
         joined({readAll(bin + QStringLiteral("/preparations.ini")), readAll(bin + QStringLiteral("/preparations_cor.ini")),
                 classes}));
    seed("remedytables", QStringLiteral("tamsk"),
         joined({readAll(bin + QStringLiteral("/preparations_t.ini")),
                 readAll(bin + QStringLiteral("/preparations_cor_t.ini")), classes}));

    // A case of rubrics from both repertories.
    {
        TRepertorySet set;
        set.LoadAll(bin);
        QByteArray dbs;
        for (int p = 0; p < TRepertorySet::PageCount; ++p) {
            const TRepertory &rep = set.Page(p).Repertory;
            // The step is a twelfth of the record count, with a minimum of 1. For 100 records the
            // step is 8, which takes records 0, 8, …, 96, 13 ids in all. Below 12 records, every
            // record is taken. Each id is written with its page prefix and ends in CRLF.
            for (int i = 0; i < rep.RecordCount(); i += qMax(1, rep.RecordCount() / 12))
                dbs += (set.Page(p).IdPrefix + rep.Record(i)->Id()).toLatin1() + "\r\n";
        }
        seed("casefile", QStringLiteral("case.dbs"), dbs);
    }

    // Settings and cards.
    for (const QString &ini : binDir.entryList({QStringLiteral("*.ini")}, QDir::Files))
        seed("inifile", ini, readAll(binDir.filePath(ini)));
    // A missing rubrica.cat leaves the categories part of every cardfile seed empty.
    const QDir cards(bin + QStringLiteral("/Carts2"));
    const QByteArray categories = readAll(bin + QStringLiteral("/rubrica.cat"));
    const QStringList cardFiles = cards.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    std::vector<std::pair<QByteArray, QByteArray>> baseFiles;
    // At most the first 12 cards are used, in name order.
    for (int i = 0; i < cardFiles.size() && i < 12; ++i) {
        const QByteArray card = readAll(cards.filePath(cardFiles[i]));
        const QString base = QFileInfo(cardFiles[i]).completeBaseName();
        const QByteArray receptions = readAll(cards.filePath(base + QStringLiteral(".dat")));
        seed("inifile", cardFiles[i], card);
        seed("cardfile", base, joined({card, receptions, categories}));
        seed("receptionfile", base + QStringLiteral(".dat"), receptions);
        seed("treatmentcourse", base + QStringLiteral(".dat"), receptions);
        // Every card goes into the patient base archive, and so do the reception files of the
        // first three cards when they are not empty.
        baseFiles.emplace_back(cardFiles[i].toLatin1(), card);
        if (i < 3 && !receptions.isEmpty())
            baseFiles.emplace_back((base + QStringLiteral(".dat")).toLatin1(), receptions);
        const QByteArray history = readAll(cards.filePath(base + QStringLiteral(".rtf")));
        if (!history.isEmpty())
            seed("rtfreader", base + QStringLiteral(".rtf"), history);
    }
    // The archive seed is written only if at least one card was found.
    if (!baseFiles.empty())
        seed("patientbase", QStringLiteral("demo.dbp"), WriteBaseArchive(baseFiles, true));

    // Office templates, whole and as their main parts.
    const QByteArray word = readAll(bin + QStringLiteral("/Медкарта.dotx"));
    const QByteArray excel = readAll(bin + QStringLiteral("/Реперторизация.xltx"));
    // Each officetemplate seed begins with a single letter that differs per form (W, X, D, S, T),
    // followed by the bytes.
    seed("officetemplate", QStringLiteral("word.dotx"), "W" + word);
    seed("officetemplate", QStringLiteral("excel.xltx"), "X" + excel);
    {
        TOfficePackage p;
        // The same package object loads the Word template and then the Excel one. Each part seed
        // is written only when its template loads.
        if (p.LoadBytes(word, nullptr))
            seed("officetemplate", QStringLiteral("document.xml"), "D" + p.Part(QStringLiteral("word/document.xml")));
        if (p.LoadBytes(excel, nullptr)) {
            seed("officetemplate", QStringLiteral("sheet1.xml"), "S" + p.Part(QStringLiteral("xl/worksheets/sheet1.xml")));
            seed("officetemplate", QStringLiteral("styles.xml"), "T" + p.Part(QStringLiteral("xl/styles.xml")));
        }
    }

    // Reader files.
    const QByteArray icd = readAll(bin + QStringLiteral("/icdviewdb.dat"));
    const QByteArray mm = readAll(bin + QStringLiteral("/mmpuredb.dat"));
    const QByteArray ndx = readAll(bin + QStringLiteral("/mmpuredb.ndx"));
    const QByteArray pel = readAll(bin + QStringLiteral("/pelmardb.dat"));
    seed("classification", QStringLiteral("icdviewdb.dat"), icd);
    seed("readerfile", QStringLiteral("icdviewdb.dat"), icd);
    seed("readerfile", QStringLiteral("mmpuredb.ndx"), ndx);
    // The reader-file seed keeps only the first 4096 bytes, while the handbook seed below takes
    // the whole file.
    seed("readerfile", QStringLiteral("pelmardb.dat"), pel.left(4096));
    seed("encyclopedia", QStringLiteral("mmpuredb"), joined({mm, ndx}));
    seed("handbook", QStringLiteral("pelmardb.dat"), pel);

    TEncyclopedia book;
    // One article seed per entry. Entries whose article cannot be read are skipped.
    book.load(bin + QStringLiteral("/mmpuredb.dat"), bin + QStringLiteral("/mmpuredb.ndx"));
    for (int i = 0; i < book.entryCount(); ++i) {
        QByteArray rtf;
        QString error;
        if (book.readArticle(i, &rtf, &error))
            seed("rtfreader", QStringLiteral("article-%1.rtf").arg(i), rtf);
    }
    // The comparison's books and tables, each with the Orvel correspondences.
    const QByteArray rules = readAll(bin + QStringLiteral("/preparations_cor.ini"));
    // Each coupling seed joins the book's .dat and .ndx with the same preparations_cor.ini rules.
    for (const char *name : {"setwik", "orvel", "ashlo", "tmodal1"}) {
        const QString base = bin + u'/' + QLatin1String(name);
        seed("coupling", QLatin1String(name),
             joined({readAll(base + QStringLiteral(".dat")), readAll(base + QStringLiteral(".ndx")), rules}));
    }

    THandbook handbook;
    handbook.load(bin + QStringLiteral("/pelmardb.dat"));
    // Only tree nodes that have a page give an MHT seed.
    for (int n = 0; n < handbook.tree().nodeCount(); ++n)
        if (handbook.hasPage(n))
            seed("mhtarchive", QStringLiteral("page-%1.mht").arg(n), handbook.page(n));

    // Case-analysis tables and help, unscrambled; the demo questionings.
    for (const char *name : {"analyse1", "analyse2", "analyse3", "analyse_sinc"}) {
        QByteArray plain;
        if (UnscrambleToMemory(bin + u'/' + QLatin1StringView(name) + QStringLiteral(".dat"), plain))
            seed("analysis", QLatin1StringView(name) + QStringLiteral(".txt"), plain);
    }
    for (const char *name : {"helpa", "helpc"}) {
        QByteArray plain;
        if (UnscrambleToMemory(bin + u'/' + QLatin1StringView(name) + QStringLiteral(".dat"), plain))
            seed("helptree", QLatin1StringView(name) + QStringLiteral(".rtf"), plain);
    }
    // Unlike the loop above, this one goes over all cards, not just the first 12.
    for (int i = 0; i < cardFiles.size(); ++i) {
        const QString base = QFileInfo(cardFiles[i]).completeBaseName();
        const QByteArray receptions = readAll(cards.filePath(base + QStringLiteral(".dat")));
        const qsizetype at = receptions.indexOf("QUESFULL=");
        if (at >= 0) {
            const qsizetype end = receptions.indexOf('\r', at);
            // The value starts 9 bytes after "QUESFULL=" and runs to the next CR. For example,
            // "QUESFULL=abc\r" gives "abc". With no CR, -1 takes the rest of the file.
            seed("analysis", base + QStringLiteral("-ques.txt"), receptions.mid(at + 9, end < 0 ? -1 : end - at - 9));
        }
    }

    seed("password", QStringLiteral("user.sp"), readAll(bin + QStringLiteral("/user.sp")));

    // The handbook: its catalogue (plain), favourites and bookmarks as one input.
    {
        QByteArray catalogue;
        // The catalogue seeds exist only when settings.dat unscrambles. The smaller seed is cut at
        // the first line starting with "[" at or after byte 2048.
        if (UnscrambleToMemory(bin + QStringLiteral("/settings.dat"), catalogue)) {
            const QByteArray fav = readAll(bin + QStringLiteral("/settings2.ini"));
            const QByteArray marks = readAll(bin + QStringLiteral("/settings3.ini"));
            seed("kalvor", QStringLiteral("demo"), joined({catalogue, fav, marks}));
            seed("kalvor", QStringLiteral("demo-head"), joined({head(catalogue, 2048, "["), fav, marks}));
        }
    }
    // Status 0 even when some source files were missing, since those seeds are simply absent or
    // have empty parts.
    return 0;
}
