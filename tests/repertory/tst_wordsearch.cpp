// The word search over both repertories: the query rules, the index behind
// them, and the command-line search.
#include "repertory/model/repertoryset.h"
#include "repertory/model/wordquery.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"
#include "common/model/scramblefile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Sections, a dash-indented list, markup, "ё" and punctuation inside words.
const char16_t *const OrvelText = uR"(###
C=<B>ПСИХИКА
H=0
###
C=Страх
H=0
P=acon
###
C=темноты
H=1
P=stram
###
C=ночью
H=2
P=calc
###
C=- в постели
H=2
P=ars
###
C=-- лёжа на спине
H=2
P=puls
###
C=Тревога, по-прежнему <I>утром
H=0
P=ars
###
C=<B>ГОЛОВА
H=0
###
C=Боль
H=0
###
C=утром
H=1
P=nux-v
###
C=вечером
H=1
P=bell
###
C=в висках 2-3 раза
H=2
P=glon
)";

// The second repertory, written as rubrica_t.dat and so loaded as page 1. It also holds "Страх
// темноты", so a query for it finds hits on both pages. Its caption starting with a capital Ё is
// the only one.
const char16_t *const TamskText = uR"(###
C=Страх
H=0
###
C=темноты
H=1
P=stram
###
C=Ёжится от холода
H=1
P=hep
)";

// Produces the on-disk form that LoadAll reads. The text is encoded to code page 1251, its line
// ends become CRLF, and the bytes are scrambled in place. The line ends are converted before
// scrambling, so they become part of the scrambled content. It returns false if the file cannot be
// opened or is written short.
bool writeScrambled(const QString &dir, const QString &name, const QString &text)
{
    QByteArray b = Cp1251::encode(text);
    b.replace("\n", "\r\n");
    ScrambleBytes(b, true);
    QFile f(dir + u'/' + name);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// Runs the set's search over both pages and turns each hit into its page's IdPrefix plus the
// symptom Id, keeping the order SearchWords gives. The expectations show that Orvel ids carry no
// prefix and Tamsk ids carry "t:".
QStringList hitIds(TRepertorySet &set, const QString &query)
{
    QStringList ids;
    for (const auto &hit : set.SearchWords(TWordQuery(query)))
        ids << set.Page(hit.Page).IdPrefix + hit.Symptom->Id();
    return ids;
}

// A repertory text of random rubrics over a few words, with what makes full
// names hard: sections, markup, dash-indented lists at several depths,
// captions beginning with blanks, comments, and level-2 rubrics after a
// level-0 rubric without children.
QString randomRepertory(quint32 seed)
{
    // The words are chosen to collide. Some are prefixes of others (боль, больше). Some differ
    // only by ё and case (ёлка, елка, ёжится, ЕЖ). One is a markup tag alone, one has markup
    // inside the word (x<U>y), and others have a hyphen, digits or a period.
    static const char16_t *const words[] = {u"боль",  u"больше", u"утром", u"ночью", u"ёжится", u"ЕЖ",
                                            u"в",     u"во",     u"2-3",   u"лоб",   u"<B>лоб", u"по-прежнему",
                                            u"<R>ах", u"<I>",    u"x<U>y", u"ёлка",  u"елка",   u"стр.12"};
    QRandomGenerator rng(seed);
    QString text;
    for (int r = 0; r < 400; ++r) {
        // A roll of 0–14 gives level 0 (15%), 15–44 gives level 1 (30%), and 45–99 gives level 2
        // (55%). For example, a roll of 30 gives level 1.
        const quint32 roll = rng.bounded(100);
        const int level = roll < 15 ? 0 : roll < 45 ? 1 : 2;
        QString caption;
        // About a quarter of level-0 rubrics start with <B>, which the header calls a section.
        if (level == 0 && rng.bounded(4) == 0)
            caption = u"<B>"_s;
        if (level == 2) {
            // For level 2, shapes 0–4 prefix 1 to 3 dashes and a blank (bounded(1, 4) never yields
            // 4). Shape 5 prefixes a lone blank. Shapes 6–9 leave the caption plain.
            const quint32 shape = rng.bounded(10);
            if (shape < 5)
                caption += QString(int(rng.bounded(1, 4)), u'-') + u' ';
            else if (shape == 5)
                caption += u' ';
        }
        // A rubric gets 0 to 3 words, so a caption can be empty apart from its prefix.
        const int n = int(rng.bounded(0, 4));
        for (int i = 0; i < n; ++i)
            caption += (i ? u" "_s : QString()) + QString::fromUtf16(words[rng.bounded(int(std::size(words)))]);
        text += u"###\nC="_s + caption + u"\nH="_s + QString::number(level) + u'\n';
        // Roughly one rubric in eight is followed by a bare "S" line.
        if (rng.bounded(8) == 0)
            text += u"S\n"_s;
    }
    return text;
}

} // namespace

// m_dir keeps both repertory files for the whole run. m_set is loaded from it once in initTestCase
// and shared by termRules and tooManyWords. datatoolCommand points the tool at the same folder.
class TestWordSearch : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TRepertorySet m_set;

private slots:
    void initTestCase()
    {
        QVERIFY(writeScrambled(m_dir.path(), u"rubrica.dat"_s, QString::fromUtf16(OrvelText)));
        QVERIFY(writeScrambled(m_dir.path(), u"rubrica_t.dat"_s, QString::fromUtf16(TamskText)));
        m_set.LoadAll(m_dir.path());
        // Both files must load before any query test means anything. Page 0 is rubrica.dat and
        // page 1 is rubrica_t.dat.
        QVERIFY(m_set.Page(0).Installed && m_set.Page(1).Installed);
    }

    void termRules_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hits");
        // The Orvel rubric Страх and the four rubrics under it. Their full names all contain the
        // word, because a name includes its ancestors.
        const QStringList fear = {u"1*-1*-1"_s, u"1*0*-1"_s, u"1*0*0"_s, u"1*0*1"_s, u"1*0*2"_s};
        const QStringList fearOfDark = {u"1*0*-1"_s, u"1*0*0"_s, u"1*0*1"_s, u"1*0*2"_s};
        // Both pages, Orvel first, each in file order.
        QTest::newRow("word") << u"страх"_s << fear + QStringList{u"t:0*-1*-1"_s, u"t:0*0*-1"_s, u"t:0*1*-1"_s};
        // Each query word must be a prefix of some word in the name, and all of them must match.
        QTest::newRow("prefixes") << u"стр темн"_s << fearOfDark + QStringList{u"t:0*0*-1"_s};
        QTest::newRow("case") << u"СТРАХ ТЕМНОТЫ"_s << fearOfDark + QStringList{u"t:0*0*-1"_s};
        QTest::newRow("query word longer than text word") << u"страхи"_s << QStringList();
        // A term must match from the start of a text word, so "рах" misses "страх".
        QTest::newRow("not inside a word") << u"рах"_s << QStringList();
        QTest::newRow("ё in the text") << u"лежа"_s << QStringList{u"1*0*2"_s};
        QTest::newRow("ё in the query") << u"лёжа"_s << QStringList{u"1*0*2"_s};
        QTest::newRow("capital Ё") << u"ЕЖИТ"_s << QStringList{u"t:0*1*-1"_s};
        // The section, the level-0 and level-1 captions and the dash path
        // are all part of the name.
        QTest::newRow("section words") << u"психика ночью"_s << QStringList{u"1*0*0"_s, u"1*0*1"_s, u"1*0*2"_s};
        // A phrase needs consecutive words of the full name. Here "темноты" comes from the level-1
        // caption and "ночью" from the level-2 one.
        QTest::newRow("phrase in order") << u"\"темноты ночью\""_s << QStringList{u"1*0*0"_s, u"1*0*1"_s, u"1*0*2"_s};
        QTest::newRow("phrase out of order") << u"\"ночью темноты\""_s << QStringList();
        QTest::newRow("phrase of prefixes") << u"\"стра тем\""_s << fearOfDark + QStringList{u"t:0*0*-1"_s};
        // The phrase runs from the dash parent "в постели" into its child "лёжа на спине", so both
        // belong to one name.
        QTest::newRow("phrase along the dash path") << u"\"постели лежа на\""_s << QStringList{u"1*0*2"_s};
        // In 1*0*2 the words "ночью в" lie between "темноты" and "постели", so the phrase fails.
        QTest::newRow("phrase with a gap") << u"\"темноты постели\""_s << QStringList();
        // A quote without its closing mark still gives hits. Only Orvel names contain the section
        // word "психика".
        QTest::newRow("unclosed phrase") << u"\"психика страх"_s << fear;
        // The excluded prefix "постел" drops the two rubrics whose names contain "постели".
        QTest::newRow("exclusion") << u"страх -постел"_s << QStringList{u"1*-1*-1"_s,   u"1*0*-1"_s,   u"1*0*0"_s,
                                                                        u"t:0*-1*-1"_s, u"t:0*0*-1"_s, u"t:0*1*-1"_s};
        QTest::newRow("excluded phrase") << u"страх -\"темноты ночью\""_s
                                         << QStringList{u"1*-1*-1"_s, u"1*0*-1"_s, u"t:0*-1*-1"_s, u"t:0*0*-1"_s,
                                                        u"t:0*1*-1"_s};
        // In 1*0*2 the words "ночью" and "лёжа" are not adjacent, so the excluded phrase removes
        // nothing.
        QTest::newRow("excluded phrase not together")
            << u"ночью -\"ночью лежа\""_s << QStringList{u"1*0*0"_s, u"1*0*1"_s, u"1*0*2"_s};
        QTest::newRow("only exclusions") << u"-страх -боль"_s << QStringList();
        QTest::newRow("empty") << u"  "_s << QStringList();
        // A lone minus and an empty pair of quotes are ignored, and the query behaves as "страх".
        QTest::newRow("lone minus and quotes")
            << u"- \"\" страх -"_s << fear + QStringList{u"t:0*-1*-1"_s, u"t:0*0*-1"_s, u"t:0*1*-1"_s};
        // "<I>утром" in the Тревога rubric counts as "утром" once markup is stripped, and so does
        // the "утром" under ГОЛОВА Боль.
        QTest::newRow("markup removed") << u"утром"_s << QStringList{u"2*-1*-1"_s, u"4*0*-1"_s};
        QTest::newRow("tag letters are no word") << u"iутром"_s << QStringList();
        QTest::newRow("part after a hyphen") << u"прежнему"_s << QStringList{u"2*-1*-1"_s};
        QTest::newRow("hyphenated query is a phrase") << u"по-прежнему"_s << QStringList{u"2*-1*-1"_s};
        QTest::newRow("hyphenated in the wrong order") << u"прежнему-по"_s << QStringList();
        // "2-3" becomes the phrase "2 3", and "раз" matches "раза" as a prefix.
        QTest::newRow("digits") << u"2-3 раз"_s << QStringList{u"4*1*0"_s};
        QTest::newRow("comma after the word") << u"тревога,"_s << QStringList{u"2*-1*-1"_s};
        QTest::newRow("section alone") << u"голова -боль"_s << QStringList{u"3*-1*-1"_s};
        // A positive term containing a letter code page 1251 cannot hold matches nothing. As an
        // exclusion (the next row) it excludes nothing.
        QTest::newRow("letter the repertory cannot hold") << u"страх über"_s << QStringList();
        QTest::newRow("excluding such a letter") << u"психика страх -über"_s << fear;
        QTest::newRow("word nowhere") << u"страх жираф"_s << QStringList();
    }
    // The set search must equal Matches applied to each record's stripped full name, page by page
    // in record order. That comparison checks the order as well as the members.
    void termRules()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, hits);
        QCOMPARE(hitIds(m_set, query), hits);
        // The rules on one text give the same.
        QStringList direct;
        for (int p = 0; p < TRepertorySet::PageCount; ++p) {
            const TRepertoryPage &page = m_set.Page(p);
            for (int i = 0; i < page.Repertory.RecordCount(); ++i) {
                const QString id = page.Repertory.Record(i)->Id();
                if (TWordQuery(query).Matches(StripMarkup(page.Repertory.SymptomFullName(id, false, false))))
                    direct << page.IdPrefix + id;
            }
        }
        QCOMPARE(direct, hits);
    }

    // MaxWords copies of "страх" are still accepted and find 8 rubrics: 5 on Orvel and 3 on Tamsk.
    // As a phrase they would need that many consecutive "страх" words, which no name has. One word
    // more makes the query TooLong, and it then finds nothing.
    void tooManyWords()
    {
        QStringList words;
        for (int i = 0; i < TWordQuery::MaxWords; ++i)
            words << u"страх"_s;
        QVERIFY(!TWordQuery(words.join(u' ')).TooLong());
        QCOMPARE(hitIds(m_set, words.join(u' ')).size(), 8);
        // A phrase of the most words there may be.
        QVERIFY(hitIds(m_set, u'"' + words.join(u' ') + u'"').isEmpty());
        words << u"страх"_s;
        QVERIFY(TWordQuery(words.join(u' ')).TooLong());
        QVERIFY(hitIds(m_set, words.join(u' ')).isEmpty());
    }

    void highlights_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marked"); // the highlighted words joined by "|"
        // Highlights returns (start, length) pairs into the text, matched by prefix and regardless
        // of case. "в" is not a query word, so it stays plain.
        QTest::newRow("words by prefix") << u"виск БОЛ"_s << u"Боль в висках, болит"_s << u"Боль|висках|болит"_s;
        // Only the "по" of "по-прежнему" is followed by "прежн", so the "по" of "по дому" is not
        // marked.
        QTest::newRow("phrase where together") << u"\"по прежн\""_s << u"по дому, по-прежнему"_s << u"по|прежнему"_s;
        QTest::newRow("excluded words stay plain") << u"боль -утром"_s << u"Боль утром"_s << u"Боль"_s;
        QTest::newRow("ё") << u"еж"_s << u"Ёжится"_s << u"Ёжится"_s;
        QTest::newRow("nothing without a positive term") << u"-боль"_s << u"Боль"_s << QString();
    }
    void highlights()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(QString, marked);
        QStringList words;
        for (const auto &[start, length] : TWordQuery(query).Highlights(text))
            words << text.mid(start, length);
        QCOMPARE(words.join(u'|'), marked);
    }

    // The index against the rules applied to each full name, over random
    // repertories with every shape of name.
    void indexAgreesWithFullNames()
    {
        // The queries cover single letters, ё and case, phrases, excluded phrases, and a
        // hyphenated query. "xy" targets x<U>y, which reads "xy" once markup is stripped, and "стр
        // 12" targets "стр.12".
        const QStringList queries = {u"боль"_s,
                                     u"б"_s,
                                     u"еж"_s,
                                     u"ЁЛК"_s,
                                     u"\"боль утром\""_s,
                                     u"\"в лоб\""_s,
                                     u"лоб -боль"_s,
                                     u"ах -\"в во\""_s,
                                     u"\"ночью ежится\""_s,
                                     u"по-прежнему"_s,
                                     u"2 -3"_s,
                                     u"xy"_s,
                                     u"стр 12"_s,
                                     u"\"боль больше утром\""_s,
                                     u"х"_s,
                                     u"-ночью в"_s};
        // Twelve fixed seeds make every failure reproducible from the seed in the message.
        for (quint32 seed = 1; seed <= 12; ++seed) {
            TRepertoryPage page;
            page.Setup(QString(), 0);
            // This page is built from unscrambled bytes in memory rather than read from a folder.
            // Its lines are still converted to CRLF, as the loader expects.
            QByteArray bytes = Cp1251::encode(randomRepertory(seed));
            bytes.replace("\n", "\r\n");
            page.Repertory.Load(bytes);
            page.Installed = true;
            const TRepertory &rep = page.Repertory;
            for (const QString &q : queries) {
                const TWordQuery query(q);
                QStringList expected, found;
                for (int i = 0; i < rep.RecordCount(); ++i) {
                    const TSymptom *s = rep.Record(i);
                    // A record its identifier does not lead back to has no name.
                    if (rep.FindSymptomById(s->Id()) != s)
                        continue;
                    if (query.Matches(StripMarkup(rep.SymptomFullName(s->Id(), false, false))))
                        expected << s->Id();
                }
                // The page's own search is compared against the per-name rules, in record order.
                for (const TSymptom *s : page.SearchWords(query))
                    found << s->Id();
                QVERIFY2(found == expected, qPrintable(u"seed %1, query %2: %3 instead of %4"_s.arg(seed).arg(
                                                q, found.join(u' '), expected.join(u' '))));
            }
        }
    }

    // Only the Tamsk file exists, so page 0 stays uninstalled and every hit carries the "t:"
    // prefix.
    void notInstalledPage()
    {
        QTemporaryDir dir;
        QVERIFY(writeScrambled(dir.path(), u"rubrica_t.dat"_s, QString::fromUtf16(TamskText)));
        TRepertorySet set;
        set.LoadAll(dir.path());
        QCOMPARE(hitIds(set, u"страх"_s), (QStringList{u"t:0*-1*-1"_s, u"t:0*0*-1"_s, u"t:0*1*-1"_s}));
        // A page loaded again searches its new text.
        QVERIFY(writeScrambled(dir.path(), u"rubrica_t.dat"_s, u"###\nC=Жажда\nH=0\n"_s));
        // After the file is rewritten and the page reloaded, the old word must vanish and the new
        // one must be found.
        set.Page(1).LoadInstalled();
        QCOMPARE(hitIds(set, u"страх"_s), QStringList());
        QCOMPARE(hitIds(set, u"жажда"_s), QStringList{u"t:0*-1*-1"_s});
    }

    void datatoolCommand()
    {
        const QString datatool = QStringLiteral(SUITE_BIN_DIR "/datatool");
        if (!QFile::exists(datatool))
            QSKIP("datatool is not built");
        struct Run
        {
            int code;
            QString out, err;
        };
        // Waits up to 60 seconds and reads both streams as UTF-8.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(datatool, args);
            p.waitForFinished(60000);
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
        };
        // The tool takes a folder and a query and prints one line per hit: the id, a tab, then the
        // full name. Here the excluded phrase leaves only the two "Страх темноты" rubrics.
        Run r = run({u"search-words"_s, m_dir.path(), u"темн -\"темноты ночью\""_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"1*0*-1\tПСИХИКА Страх темноты\nt:0*0*-1\tСтрах темноты\n"_s);
        // An unquoted query in several arguments; markup is removed.
        r = run({u"search-words"_s, m_dir.path(), u"тревога"_s, u"утром"_s});
        QCOMPARE(r.out, u"2*-1*-1\tПСИХИКА Тревога, по-прежнему утром\n"_s);
        r = run({u"search-words"_s, m_dir.path(), u"жираф"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
        QTemporaryDir empty;
        // An empty folder makes the tool exit with 1, naming the folder on standard error.
        r = run({u"search-words"_s, empty.path(), u"страх"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains(empty.path()));
        // Without a query the tool prints its usage on standard error and exits with 1.
        r = run({u"search-words"_s, m_dir.path()});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith(u"usage:"_s));
    }
};

QTEST_GUILESS_MAIN(TestWordSearch)
#include "tst_wordsearch.moc"
