// The Word and Excel exports: the templates of the demo program folder and
// the exports run without windows.
#include "datatool.h"

#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardexport.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"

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
    if (!QFileInfo(dir).isDir()) {
        *error = QStringLiteral("no template folder \"") + dir + u'"';
        return false;
    }
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &path : std::as_const(files)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read \"") + path + u'"';
            return false;
        }
        package.SetPart(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return true;
}

bool buildTemplates(const QString &demoDir, const QString &outDir, QString *error)
{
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
        if (!addFolder(package, src + QLatin1String(t.common), error)
            || !addFolder(package, src + QLatin1String(t.folder), error))
            return false;
        QString reason;
        const QByteArray bytes = package.Save(&reason);
        const QString target = outDir + u'/' + QString::fromUtf16(t.name);
        if (bytes.isEmpty() || !WriteFileAtomic(target, bytes, &reason)) {
            *error = QStringLiteral("cannot write \"") + target + QStringLiteral("\": ") + reason;
            return false;
        }
    }
    return true;
}

int failWith(const QString &text)
{
    PrintErr(QStringLiteral("datatool: ") + text + u'\n');
    return 1;
}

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
    const QString folder = programDir + QStringLiteral("/Carts2");
    if (!QFileInfo(folder).isDir())
        return false;
    const QStringList categories = LoadCategories(programDir + QStringLiteral("/rubrica.cat"));
    for (const QString &category : categories) {
        CardList list;
        LoadCards(list, category, categories, folder);
        for (auto &card : list)
            all.push_back(std::move(card));
    }
    return true;
}

// datatool export-card PROGRAMDIR CARDNAME OUT.docx
int exportCard(const QStringList &args)
{
    if (args.size() != 3) {
        PrintErr(QStringLiteral("usage: datatool export-card PROGRAMDIR CARDNAME OUT.docx\n"));
        return 1;
    }
    const QString &dir = args[0], &name = args[1];
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String("."))
        return failWith(QStringLiteral("the card is named by its file name, for example 900000012.ini"));
    CardList all;
    if (!loadAllCards(dir, all))
        return failWith(QStringLiteral("no card folder \"") + dir + QStringLiteral("/Carts2\""));
    const TCartItem *card = nullptr;
    for (const auto &c : all)
        if (c->FileName == name)
            card = c.get();
    if (!card)
        return failWith(QStringLiteral("no card \"") + name + QStringLiteral("\" in \"") + dir
                        + QStringLiteral("/Carts2\""));
    TRepertorySet reps;
    reps.LoadAll(dir);
    TOfficeJob job;
    job.Kind = TJobKind::Word;
    job.Template = QStringLiteral("Медкарта.dot");
    job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
        FillCardDocument(doc, result, progress, card, &reps);
    };
    TMessages result;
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
    const QDate day = QDate::fromString(args[1], QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        return failWith(QStringLiteral("not a date in the form dd.MM.yyyy: \"") + args[1] + u'"');
    CardList all;
    if (!loadAllCards(args[0], all))
        return failWith(QStringLiteral("no card folder \"") + args[0] + QStringLiteral("/Carts2\""));
    TCardListModel cards;
    cards.setCards(std::move(all));
    TCalendarDayModel model;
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

// datatool export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]
int exportRepertorization(const QStringList &args)
{
    QStringList positional;
    bool summary = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--summary"))
            summary = true;
        else
            positional << a;
    }
    if (positional.size() != 3 || positional.contains(QStringLiteral("--"))) {
        PrintErr(QStringLiteral("usage: datatool export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]\n"));
        return 1;
    }
    QStringList ids;
    QString error;
    if (!ReadCaseFile(positional[1], &ids, &error))
        return failWith(error.replace(u'\r', u' '));
    TRepertorySet reps;
    reps.LoadAll(positional[0]);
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
    QStringLiteral("export-repertorization"),
    QStringLiteral("export-repertorization DATADIR CASEFILE OUT.xlsx [--summary]  (a case's repertorization as an Excel workbook)"),
    exportRepertorization})
