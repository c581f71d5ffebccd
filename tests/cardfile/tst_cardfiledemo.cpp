// The demo patient base as datatool builds it into a program folder.
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/treatmentcourse.h"
#include "cardfile/model/treatmentcycle.h"

#include "analysis/model/followup.h"

#include "repertory/model/repertoryset.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"

#include <QDate>
#include <QDir>
#include <QMultiHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs datatool from the suite's bin folder and waits at most 120000 ms (two minutes); returns -1
// on a timeout or a crash, otherwise the tool's exit code, with its standard error in *err.
int runDatatool(const QStringList &args, QString *err)
{
    QProcess p;
    p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), args);
    // On a timeout *err is left as the caller passed it, so a failing QVERIFY2 then prints
    // whatever the previous call left there.
    if (!p.waitForFinished(120000))
        return -1;
    *err = QString::fromUtf8(p.readAllStandardError());
    // A crashed process counts as -1 even if its exit code reads 0, so a crash never passes a
    // comparison with 0.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// An unopenable file yields an empty array, so the byte comparisons fail instead of aborting; an
// existing empty file looks the same.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "symp:" lines of the demo sources: identifier -> the path written beside it.
QMultiHash<QString, QString> demoSymptomNotes()
{
    // Gathers every "symp:" line of every patients-*.txt file; a multi-hash keeps repeats because
    // the same identifier can be noted for several receptions, and each note counts toward the
    // total compared later.
    QMultiHash<QString, QString> notes;
    const QDir dir(QStringLiteral(SUITE_DEMO_DIR "/cardfile"));
    for (const QString &name : dir.entryList({QStringLiteral("patients-*.txt")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        // An unreadable source file is skipped silently, which would show up later as a count
        // mismatch.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            // Trimming also drops the '\r' left by splitting CRLF text on '\n'.
            const QString t = line.trimmed();
            if (!t.startsWith(QLatin1String("symp:")))
                continue;
            // mid(5) skips "symp:"; the first word is the identifier and the rest the path, e.g.
            // "symp: id1 Голова - боль" gives "id1" -> "Голова - боль".
            const QString rest = t.mid(5).trimmed();
            notes.insert(rest.section(u' ', 0, 0), rest.section(u' ', 1).trimmed());
        }
    }
    return notes;
}

// A rubric caption as a reader sees it: no markup, no page mark, no dash indent.
QString plainCaption(const QString &caption)
{
    // Leading dashes and spaces are removed one character at a time, so "- - Боль" becomes "Боль".
    QString c = StripMarkup(caption).trimmed();
    while (c.startsWith(u'-') || c.startsWith(u' '))
        c.remove(0, 1);
    return c;
}

} // namespace

class TestCardfileDemo : public QObject
{
    Q_OBJECT

private slots:
    // Built over a folder with a practitioner's own card and categories, the
    // demo adds its cards and categories and leaves theirs as they were.
    void demoJoinsRealDataWithoutTouchingIt()
    {
        QTemporaryDir dir;
        const QString out = dir.path();
        // The practitioner's folder exists before the build, so the tool must add its cards next
        // to a card it did not create.
        QVERIFY(QDir().mkdir(out + QStringLiteral("/Carts2")));
        // The card is written in CP1251 and checked byte for byte after two builds.
        const QByteArray ownCard = Cp1251::encode(QStringLiteral("[DESCRIPTION]\r\nINDEX=Мои\r\nFIO=Настоящий Пациент\r\n"));
        const QByteArray ownDat("DATA\r\n###\r\nPREPS=Sulph.*30\r\n\r\n");
        for (const auto &[name, bytes] : {std::pair{QStringLiteral("012345678.ini"), ownCard},
                                          std::pair{QStringLiteral("012345678.dat"), ownDat}}) {
            QFile f(out + QStringLiteral("/Carts2/") + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Their categories come first; the expected list below keeps them in order after
        // NoCategory, with the demo's new categories appended and "Дети" appearing once.
        QVERIFY(SaveCategories({QStringLiteral("Мои"), QStringLiteral("Дети")}, out + QStringLiteral("/rubrica.cat")));

        QString err;
        QVERIFY2(runDatatool({QStringLiteral("build-demo"), out}, &err) == 0, qPrintable(err));
        // Twice: a rebuild replaces the demo's files and nothing else.
        QCOMPARE(runDatatool({QStringLiteral("build-demo"), out}, &err), 0);

        // Identical bytes after two builds show that neither the build nor the rebuild rewrote the
        // practitioner's files.
        QCOMPARE(readAll(out + QStringLiteral("/Carts2/012345678.ini")), ownCard);
        QCOMPARE(readAll(out + QStringLiteral("/Carts2/012345678.dat")), ownDat);
        const QStringList categories = LoadCategories(out + QStringLiteral("/rubrica.cat"));
        QCOMPARE(categories, (QStringList{NoCategory(), QStringLiteral("Мои"), QStringLiteral("Дети"),
                                          QStringLiteral("Взрослые"), QStringLiteral("Хронические")}));

        int cards = 0, receptions = 0, planned = 0, plannedAhead = 0, prescriptions = 0;
        const QDate today = QDate::currentDate();
        for (const QString &category : categories) {
            CardList list;
            LoadCards(list, category, categories, out + QStringLiteral("/Carts2"));
            // The practitioner's own category holds just their card and is left out of every
            // count, so the counters see only demo cards.
            if (category == QStringLiteral("Мои")) {
                QCOMPARE(list.size(), size_t(1));
                continue;
            }
            cards += int(list.size());
            for (const auto &card : list) {
                QVERIFY2(!card->Fio.isEmpty() && card->Count() > 0, qPrintable(card->FileName));
                QVERIFY(QDate::fromString(card->DateOfCreate, QStringLiteral("dd.MM.yyyy")).isValid());
                for (const auto &r : card->Receptions) {
                    const QDate day = QDate::fromString(r->Date, QStringLiteral("dd.MM.yyyy"));
                    QVERIFY2(day.isValid(), qPrintable(r->Date));
                    QVERIFY(!r->typeName().isEmpty());
                    if (r->Planned) {
                        ++planned;
                        // Planned visits count as ahead when dated from today up to 14 days later,
                        // both ends included.
                        plannedAhead += day >= today && day <= today.addDays(14) ? 1 : 0;
                    } else {
                        ++receptions;
                        // A held reception may never be dated after today.
                        QVERIFY(day <= today);
                        prescriptions += r->Preps.isEmpty() ? 0 : 1;
                    }
                }
            }
        }
        QCOMPARE(cards, 30);
        QVERIFY(receptions > 60);
        QVERIFY(prescriptions > 40);
        QVERIFY(plannedAhead >= 10);
        QVERIFY(planned > plannedAhead);  // a few lie in the past, never turned into receptions
    }

    // Every rubric of the demo cases resolves in the demo repertories to the
    // rubric its source line names, and every prescribed remedy is in the
    // list of all remedies (which holds normalised names: "Nux-v." is "nux-v").
    void demoCasesResolveInTheDemoRepertories()
    {
        QTemporaryDir dir;
        const QString out = dir.path();
        QString err;
        QVERIFY2(runDatatool({QStringLiteral("build-demo"), out}, &err) == 0, qPrintable(err));
        TRepertorySet set;
        set.LoadAll(out);
        // Both repertory pages must be installed; the remedy list is taken from page 0 alone.
        QVERIFY(set.Page(0).Installed && set.Page(1).Installed);
        const QStringList remedies = set.Page(0).Tables.RemedyList;
        const QMultiHash<QString, QString> notes = demoSymptomNotes();
        QVERIFY(notes.size() > 50);

        const QStringList categories = LoadCategories(out + QStringLiteral("/rubrica.cat"));
        int symptoms = 0, tamsk = 0;
        for (const QString &category : categories) {
            CardList list;
            LoadCards(list, category, categories, out + QStringLiteral("/Carts2"));
            for (const auto &card : list)
                for (const auto &r : card->Receptions) {
                    // Symptoms are stored as a ';'-separated list of prefixed identifiers; empty
                    // parts from a trailing ';' are skipped.
                    for (const QString &id : r->Symps.split(u';', Qt::SkipEmptyParts)) {
                        const TSymptom *s = set.FindPrefixedSymptom(id);
                        QVERIFY2(s, qPrintable(card->Fio + QStringLiteral(": ") + id));
                        QVERIFY2(!s->IsComment(), qPrintable(id));
                        const QString caption = plainCaption(s->Caption());
                        bool named = false;
                        // A note names the rubric when its path ends with the plain caption, so a
                        // rubric with a wrong caption fails even if its identifier resolves.
                        for (const QString &note : notes.values(id))
                            named = named || note.endsWith(caption);
                        QVERIFY2(named, qPrintable(id + QStringLiteral(" is \"") + caption + u'"'));
                        ++symptoms;
                        tamsk += id.startsWith(QLatin1String("t:")) ? 1 : 0;
                    }
                    for (const QString &p : r->Preps.split(u';', Qt::SkipEmptyParts)) {
                        // The remedy is normalised before lookup: "Nux-v.*30" keeps "Nux-v.",
                        // lowercases it and drops dots and spaces, giving "nux-v".
                        const QString name = p.section(u'*', 0, 0).toLower().remove(u'.').remove(u' ');
                        QVERIFY2(remedies.contains(name), qPrintable(p));
                    }
                }
        }
        // Equal totals mean each symptom in the cards matches one "symp:" line, with none left
        // over in the sources.
        QCOMPARE(symptoms, notes.size());
        QVERIFY(tamsk > 10);
    }

    // Demo patients with a whole cycle: a prescribing visit with its analysis,
    // diary and control, the following visit with the primary reaction; their
    // course shows symptoms that appear and go, read without a loss.
    void demoCoursesAreWholeCycles()
    {
        QTemporaryDir dir;
        const QString out = dir.path();
        QString err;
        QVERIFY2(runDatatool({QStringLiteral("build-demo"), out}, &err) == 0, qPrintable(err));
        const QStringList categories = LoadCategories(out + QStringLiteral("/rubrica.cat"));
        int whole = 0;
        for (const QString &category : categories) {
            CardList list;
            LoadCards(list, category, categories, out + QStringLiteral("/Carts2"));
            for (const auto &card : list) {
                std::vector<const TReceptionItem *> entries;
                for (const auto &r : card->Receptions)
                    entries.push_back(r.get());
                // The indices used by ComputeCycle and by entries[] below refer to the list
                // EntriesByDay returns, not to the card's own order.
                entries = TTreatmentCourse::EntriesByDay(entries);
                TTreatmentCourse course;
                course.Build(entries);
                // Every entry must make it into the course; a skipped entry would mean a reception
                // could not be read.
                QCOMPARE(course.Skipped(), 0);
                // Cards without course rows are passed over and do not count toward the whole
                // cycles required below.
                if (course.Rows().isEmpty())
                    continue;
                bool cycle = false;
                for (int i = 0; i < int(entries.size()); ++i) {
                    const TTreatmentCycle c = ComputeCycle(entries, i);
                    // Only cycles that have a prescribing visit and whose following visit is this
                    // entry are checked, so each cycle is looked at once.
                    if (c.PrescribingVisit < 0 || c.FollowingVisit != i)
                        continue;
                    const TReceptionItem &p = *entries[size_t(c.PrescribingVisit)];
                    const TReceptionItem &f = *entries[size_t(i)];
                    // The prescribing visit needs its questionnaire, diary and fourth control, and
                    // the following visit all three primary-reaction analyses.
                    cycle = cycle || (!p.QuesFull.isEmpty() && !p.DailyInfo.isEmpty() && !p.DailyCtrl4.isEmpty() &&
                                      !f.Analyse1Do1.isEmpty() && !f.Analyse1Do2.isEmpty() && !f.Analyse1Do3.isEmpty());
                }
                QVERIFY2(cycle, qPrintable(card->Fio));
                bool appearsAndGoes = false;
                for (const TTreatmentCourse::Row &row : course.Rows()) {
                    // Within a row a Vanished state counts only after an Appeared one in an
                    // earlier cell, so a symptom must first appear and then go.
                    bool appeared = false;
                    for (const TTreatmentCourse::Cell &cell : row.Cells) {
                        appeared = appeared || cell.State == FollowUp::Appeared;
                        appearsAndGoes = appearsAndGoes || (appeared && cell.State == FollowUp::Vanished);
                    }
                }
                QVERIFY2(appearsAndGoes, qPrintable(card->Fio));
                ++whole;
            }
        }
        // At least three demo cards must carry a whole cycle.
        QVERIFY(whole >= 3);
    }
};

// Runs without a GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCardfileDemo)
#include "tst_cardfiledemo.moc"
