// The Word and Excel exports: the templates of the demo program folder and
// the exports run without windows.
#include "datatool.h"

#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardexport.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/receptiondata.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/analysisdata.h"
#include "analysis/model/analysisexport.h"
#include "analysis/model/quesgrid.h"

#include "repertory/model/casefile.h"
#include "repertory/model/repertoryset.h"
#include "repertory/model/repexport.h"

#include "common/model/officebridge.h"
#include "common/model/safewrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Adds every file under dir to the package, named by its path inside dir.
bool addFolder(TOfficePackage &package, const QString &dir, QString *error)
{
    // A missing folder fails the whole template at once, so a template is never built from fewer
    // than both of its folders.
    if (!QFileInfo(dir).isDir()) {
        *error = QStringLiteral("no template folder \"") + dir + u'"';
        return false;
    }
    // Hidden files count as parts too, and nested folders are walked, so a file at
    // dir/word/document.xml becomes the part "word/document.xml".
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting the paths makes the order of SetPart calls depend only on the file names, not on the
    // order the file system lists them in.
    files.sort();
    for (const QString &path : std::as_const(files)) {
        QFile f(path);
        // One unreadable file fails the folder; parts set before it stay in the package, but the
        // caller stops on false.
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read \"") + path + u'"';
            return false;
        }
        package.SetPart(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return true;
}

// Each template is one package filled from two folders under demo/office/: the shared common
// folder first, then its own folder, so a part with the same relative path in both is set a second
// time from the own folder.
bool buildTemplates(const QString &demoDir, const QString &outDir, QString *error)
{
    // folder and common are folder names under demo/office/; name is the output file name, a
    // UTF-16 literal read with fromUtf16, so the Cyrillic name needs no narrow-string conversion.
    struct Template
    {
        const char *folder, *common;
        const char16_t *name;
    };
    static const Template templates[] = {
        {"medcard", "word-common", u"Медкарта.dotx"},
        {"schedule", "word-common", u"Расписание.dotx"},
        {"analysis", "word-common", u"Анализ.dotx"},
        {"repertorization", "excel-common", u"Реперторизация.xltx"},
    };
    const QString src = demoDir + QStringLiteral("/office/");
    for (const Template &t : templates) {
        TOfficePackage package;
        // The common folder is read first; if it fails, the own folder is not read, and addFolder
        // has already set error.
        if (!addFolder(package, src + QLatin1String(t.common), error)
            || !addFolder(package, src + QLatin1String(t.folder), error))
            return false;
        QString reason;
        // Save reports its trouble through reason; the check below treats empty bytes as a failure
        // too and reuses that reason.
        const QByteArray bytes = package.Save(&reason);
        // For example, outDir "out" and the first entry give "out/Медкарта.dotx".
        const QString target = outDir + u'/' + QString::fromUtf16(t.name);
        // reason comes from Save when the bytes are empty, and from WriteFileAtomic when the write
        // fails.
        if (bytes.isEmpty() || !WriteFileAtomic(target, bytes, &reason)) {
            *error = QStringLiteral("cannot write \"") + target + QStringLiteral("\": ") + reason;
            return false;
        }
    }
    return true;
}

// Prefixes "datatool: ", ends the line and returns 1, so a command can end with return
// failWith(...).
int failWith(const QString &text)
{
    PrintErr(QStringLiteral("datatool: ") + text + u'\n');
    return 1;
}

// Turns a job's messages into an exit code. An error title fails with its details on the same
// line, each carriage return becoming a space; a notice alone is printed to standard error and
// still exits 0.
int reportResult(const TMessages &result)
{
    if (!result.ErrorTitle.isEmpty())
        return failWith(result.ErrorTitle + u' ' + QString(result.ErrorDetails).replace(u'\r', u' '));
    if (!result.Notice.isEmpty())
        PrintErr(result.Notice + u'\n');
    return 0;
}

// Every card of the program folder, whatever its category.
bool loadAllCards(const QString &programDir, CardList &all)
{
    // Cards live in the Carts2 subfolder; false here lets each caller print its own "no card
    // folder" message.
    const QString folder = programDir + QStringLiteral("/Carts2");
    if (!QFileInfo(folder).isDir())
        return false;
    // Each category's cards are loaded with the full category list and then moved into all. An
    // empty category list leaves all empty but still returns true.
    const QStringList categories = LoadCategories(programDir + QStringLiteral("/rubrica.cat"));
    for (const QString &category : categories) {
        CardList list;
        LoadCards(list, category, categories, folder);
        for (auto &card : list)
            all.push_back(std::move(card));
    }
    return true;
}

// The card of a program folder by its file name; nullptr after printing why not.
const TCartItem *findCard(const QString &dir, const QString &name, CardList &all)
{
    // The name must be a bare file name: an empty name, one with any slash or backslash, "." and
    // ".." are refused before any card is loaded.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String(".")) {
        failWith(QStringLiteral("the card is named by its file name, for example 900000012.ini"));
        return nullptr;
    }
    // all belongs to the caller, and the returned pointer points into it, so the caller must keep
    // all alive while it uses the card.
    if (!loadAllCards(dir, all)) {
        failWith(QStringLiteral("no card folder \"") + dir + QStringLiteral("/Carts2\""));
        return nullptr;
    }
    // The first card whose file name is exactly equal (case-sensitive) is returned.
    for (const auto &c : all)
        if (c->FileName == name)
            return c.get();
    failWith(QStringLiteral("no card \"") + name + QStringLiteral("\" in \"") + dir + QStringLiteral("/Carts2\""));
    return nullptr;
}

// datatool export-card PROGRAMDIR CARDNAME OUT.docx
int exportCard(const QStringList &args)
{
    if (args.size() != 3) {
        PrintErr(QStringLiteral("usage: datatool export-card PROGRAMDIR CARDNAME OUT.docx\n"));
        return 1;
    }
    const QString &dir = args[0];
    CardList all;
    // card points into all, which lives until this function returns.
    const TCartItem *card = findCard(dir, args[1], all);
    if (!card)
        return 1;
    TRepertorySet reps;
    reps.LoadAll(dir);
    TOfficeJob job;
    job.Kind = TJobKind::Word;
    job.Template = QStringLiteral("Медкарта.dot");
    // The lambda captures card and reps by reference, so it must run before this function returns;
    // RunOfficeJobToFile is called in this same scope.
    job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
        FillCardDocument(doc, result, progress, card, &reps);
    };
    TMessages result;
    // Errors and notices of the job are collected in result and turned into the exit code by
    // reportResult.
    RunOfficeJobToFile(job, dir, args[2], result);
    return reportResult(result);
}

// datatool export-day PROGRAMDIR dd.MM.yyyy OUT.docx
int exportDay(const QStringList &args)
{
    if (args.size() != 3) {
        PrintErr(QStringLiteral("usage: datatool export-day PROGRAMDIR dd.MM.yyyy OUT.docx\n"));
        return 1;
    }
    // The format is strict: the day and the month need two digits each, and an impossible date is
    // invalid.
    const QDate day = QDate::fromString(args[1], QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        return failWith(QStringLiteral("not a date in the form dd.MM.yyyy: \"") + args[1] + u'"');
    CardList all;
    if (!loadAllCards(args[0], all))
        return failWith(QStringLiteral("no card folder \"") + args[0] + QStringLiteral("/Carts2\""));
    TCardListModel cards;
    // The cards are moved into the list model, which owns them from here on; all is not used
    // again.
    cards.setCards(std::move(all));
    TCalendarDayModel model;
    // The day model is rebuilt from every card for that day, and DayListOf takes from it the list
    // the document is filled from.
    model.rebuild(cards, day);
    const TDayList list = DayListOf(model, day);
    TOfficeJob job;
    job.Kind = TJobKind::Word;
    job.Template = QStringLiteral("Расписание.dot");
    job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
        FillDayListDocument(doc, result, progress, &list);
    };
    TMessages result;
    RunOfficeJobToFile(job, args[0], args[2], result);
    model.clear();
    return reportResult(result);
}

// datatool export-analysis PROGRAMDIR CARDNAME INDEX OUT.docx
int exportAnalysis(const QStringList &args)
{
    if (args.size() != 4) {
        PrintErr(QStringLiteral("usage: datatool export-analysis PROGRAMDIR CARDNAME INDEX OUT.docx\n"));
        return 1;
    }
    const QString &dir = args[0];
    bool ok = false;
    // toInt fails on text that is not a number, and negatives are refused here; the upper bound
    // waits until the card is loaded.
    const int index = args[2].toInt(&ok);
    if (!ok || index < 0)
        return failWith(QStringLiteral("not a reception number (0, 1, ...): \"") + args[2] + u'"');
    CardList all;
    const TCartItem *card = findCard(dir, args[1], all);
    if (!card)
        return 1;
    // Checked before the index, so an unreadable reception file is reported by its path rather
    // than as a count.
    if (card->ReceptionsUnreadable)
        return failWith(ReceptionsUnreadableText(ReceptionFilePath(*card, dir + QStringLiteral("/Carts2"))));
    // Valid indexes run from 0 to Count()-1; for example, "2" on a card with 2 entries fails here.
    if (index >= card->Count())
        return failWith(QStringLiteral("the card \"") + card->FileName + QStringLiteral("\" has ")
                        + QString::number(card->Count()) + QStringLiteral(" receptions and appointments"));
    // index is now within [0, Count()), so the cast to size_t cannot wrap.
    const TReceptionItem &reception = *card->Receptions[size_t(index)];
    // Planned appointments share the list and the numbering with receptions, but only a reception
    // has an analysis.
    if (reception.Planned)
        return failWith(QStringLiteral("entry ") + args[2] + QStringLiteral(" is a planned appointment, not a reception"));

    // The analysis window's data and the reception as the window opens it.
    TAnalysisData data;
    // The question links are loaded before the analysis data, both from the program folder.
    data.LoadQuesLinks(dir);
    data.LoadAnalysisData(dir);
    TReceptionData shown;
    shown.Show(reception);
    const TAnalysisFields fields{shown.QuesVesterEntries, shown.QuesPimEntries, shown.Analyse1Entries,
                                 shown.Analyse2Entries,   shown.Analyse2SkItems, shown.Analyse3Entries,
                                 shown.AddedText};
    TQuesGrid grid;
    // grid and data.Modalities are passed by pointer, so both must outlive analysis, which the
    // fill lambda uses later.
    grid.LoadField(shown.QuesFullText());
    TAnalysis1 analysis(&grid, &data.Modalities);
    LoadAnalysis1(analysis, fields, data.NotInstalled);

    TOfficeJob job;
    job.Kind = TJobKind::Word;
    job.Template = QStringLiteral("Анализ.dot");
    job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
        FillAnalysisDocument(doc, result, progress, &analysis, data.NotInstalled);
    };
    TMessages result;
    RunOfficeJobToFile(job, dir, args[3], result);
    return reportResult(result);
}

// datatool export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]
int exportRepertorization(const QStringList &args)
{
    QStringList positional;
    bool summary = false;
    // "--summary" is recognised in any position; every other argument is positional.
    for (const QString &a : args) {
        if (a == QLatin1String("--summary"))
            summary = true;
        else
            positional << a;
    }
    // A bare "--" among the three positionals counts as a wrong call.
    if (positional.size() != 3 || positional.contains(QStringLiteral("--"))) {
        PrintErr(QStringLiteral("usage: datatool export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]\n"));
        return 1;
    }
    QStringList ids;
    QString error;
    if (!ReadCaseFile(positional[1], &ids, &error))
        return failWith(error.replace(u'\r', u' '));
    TRepertorySet reps;
    // DATADIR is both where the repertories are loaded from and the folder handed to the job.
    reps.LoadAll(positional[0]);
    // The case's symptom ids are set only after LoadAll has filled the set.
    reps.SetCaseSymptoms(ids);
    TOfficeJob job;
    job.Kind = TJobKind::Excel;
    job.Template = QStringLiteral("Реперторизация.xlt");
    job.ExcelFill = [&](TExcelWorkbook &book, TMessages &result, TJobProgress &progress) {
        FillRepertorizationWorkbook(book, result, progress, reps, summary);
    };
    TMessages result;
    RunOfficeJobToFile(job, positional[0], positional[2], result);
    return reportResult(result);
}

} // namespace

DATATOOL_REGISTER(DemoStep{70, QStringLiteral("office templates"), buildTemplates})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("export-card"),
                                  QStringLiteral("export-card PROGRAMDIR CARDNAME OUT.docx  (a patient's card as a Word document)"),
                                  exportCard})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("export-day"),
                                  QStringLiteral("export-day PROGRAMDIR dd.MM.yyyy OUT.docx  (a day's visits and appointments)"),
                                  exportDay})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("export-analysis"),
    QStringLiteral("export-analysis PROGRAMDIR CARDNAME INDEX OUT.docx  (a reception's case analysis, INDEX from 0)"),
    exportAnalysis, true})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("export-repertorization"),
    QStringLiteral("export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]  (a case's repertorization as an Excel workbook)"),
    exportRepertorization})
