// The repertory text, the rubric tree and the names built from it.
#include "repertory/model/remedytables.h"
#include "repertory/model/repertory.h"
#include "repertory/model/repertoryset.h"
#include "repertory/model/rubrictext.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/scramblefile.h"
#include "common/model/tempfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Loads a text written here in UTF-8 with LF; the loader sees Windows-1251 and CR LF.
void loadText(TRepertory &rep, const QString &text)
{
    // Encoding comes first and the line ends are changed afterwards. This works because
    // Windows-1251 is a single-byte, ASCII-compatible code, so LF is the byte 0x0A wherever it
    // occurs.
    QByteArray bytes = Cp1251::encode(text);
    bytes.replace("\n", "\r\n");
    rep.Load(bytes);
}

// An unopenable file gives an empty array rather than an error, so a comparison against expected
// content simply fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small repertory with two sections, a comment, dash-indented lists and an
// unlinked record.
const char16_t *const SampleText = uR"(garbage before the first record
C=ignored
###
C=<B>ГОЛОВА
H=0
###
C=Боль
H=0
B=Орвел, Т.1, стр.12
###
H=1
C=утром
P=<B>Acon., Bell (справа), <I>calc.
I=312
B=Орвел, Т.1, стр. 13
###
C=Боль
H=2
###
C=- утром
H=2
###
C=-- в постели
H=2
P=nux-v
I=1
###
C= продолжение
H=2
###
C=- вечером
H=2
###
C=ночью
H=1
S
###
C=без уровня
P=acon
###
C=Головокружение
H=0
###
C=при ходьбе
H=1
R=0
P=a=b
###
C=<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ
H=0
###
C=Время
H=0
###
C=утром
H=1
P=sulph
I=9
)";

} // namespace

// One shared TRepertory holds the sample text for most slots. Slots that need different input
// build a local TRepertory or TRepertorySet instead of reloading this one.
class TestRepertory : public QObject
{
    Q_OBJECT
    TRepertory rep;

private slots:
    // QtTest calls initTestCase once, before the first slot, so every slot that reads rep sees the
    // sample text already loaded.
    void initTestCase() { loadText(rep, QString::fromUtf16(SampleText)); }

    void linksRecordsByLevel()
    {
        // The five level-0 records are the section header, Боль, Головокружение, the modality
        // header and Время. The record without "H" and the text before the first "###" never
        // become records.
        QCOMPARE(rep.TopCount(), 5);
        // As the expected counts show, the first argument is the level being counted and the next
        // ones locate the parent. Боль (top 1) has two level-1 children, and утром under it has
        // five level-2 children.
        QCOMPARE(rep.SymptomCount(1, 1, -1), 2);
        QCOMPARE(rep.SymptomCount(2, 1, 0), 5);
        // The arguments read as level, index at that level, level-1 index and top index. So (1, 0,
        // -1, 1) is the first level-1 child of top record 1.
        TSymptom *morning = rep.SymptomAt(1, 0, -1, 1);
        QVERIFY(morning);
        // Fields after the "H" line land in the same record.
        QCOMPARE(morning->Caption(), QStringLiteral("утром"));
        // Ids are "top*level1*level2" with -1 for a level the rubric does not reach. утром is
        // child 0 of top 1, so it gets "1*0*-1".
        QCOMPARE(morning->Id(), QStringLiteral("1*0*-1"));
        QCOMPARE(morning->Grades(), QStringLiteral("312"));
        QVERIFY(morning->Used() && !morning->Chosen());
        // Level-2 index 2 under утром is "-- в постели", counted in file order after Боль and "-
        // утром".
        QCOMPARE(rep.SymptomAt(2, 2, 0, 1)->Id(), QStringLiteral("1*0*2"));
        // A bare "S" sets the flag; "R=0" too: only presence counts.
        QVERIFY(rep.SymptomAt(1, 1, -1, 1)->IsComment());
        QVERIFY(rep.SymptomAt(1, 0, -1, 2)->IsModality());
        // The value is everything after the first "=".
        QCOMPARE(rep.SymptomAt(1, 0, -1, 2)->Remedies(), QStringLiteral("a=b"));
        // The record without "H" is nowhere; neither is text before the first "###".
        QCOMPARE(rep.RecordCount(), 14);
        // No rubric exists below level 2, so a level-3 lookup gives null rather than an
        // out-of-range access.
        QVERIFY(!rep.SymptomAt(3, 0, 0, 0));
    }

    // Fields in any order, a key given twice (the later wins), records without
    // a level between them: every field lands in its own record whole.
    void fieldsInAnyOrder_data()
    {
        QTest::addColumn<QString>("text");
        // Empty fields leave adjacent bars, so a record with only a caption reads "z||||".
        QTest::addColumn<QStringList>("expected");  // per record: caption|remedies|grades|book|extra
        QTest::newRow("usual order") << u"###\nC=a\nH=0\nP=Acon.\nI=1\nB=b1\nL=l1\n"_s
                                     << QStringList{u"a|Acon.|1|b1|l1"_s};
        // The "H" line sits in the middle here. Fields read before it still end up in record a,
        // and the next record starts clean.
        QTest::newRow("reversed") << u"###\nL=l1\nB=b1\nI=1\nP=Acon.\nH=0\nC=a\n###\nC=z\nH=0\n"_s
                                  << QStringList{u"a|Acon.|1|b1|l1"_s, u"z||||"_s};
        // A long caption replaced by a shorter one must leave no tail of the old text. A repeated
        // "P" replaces Calc. rather than adding to it.
        QTest::newRow("key given twice")
            << u"###\nC=первый длинный заголовок\nH=0\nP=Bell.\nC=второй\nI=2\n###\nH=0\nC=c\nP=Calc.\nP=Sulph.\n"_s
            << QStringList{u"второй|Bell.|2||"_s, u"c|Sulph.|||"_s};
        // Records x and w have no level, so they are dropped. The long "P" of x must not reach y,
        // whose "P" comes before its "H".
        QTest::newRow("unlinked record between")
            << u"###\nC=x\nP=long long long long\n###\nP=Nux.\nC=y\nH=0\n###\nC=w\nP=q\n###\nC=v\nH=0\n"_s
            << QStringList{u"y|Nux.|||"_s, u"v||||"_s};
    }

    void fieldsInAnyOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TRepertory r;
        loadText(r, text);
        QStringList got;
        // Record(i) walks only the linked records, in file order, so unlinked ones never show up
        // in the joined list.
        for (int i = 0; i < r.RecordCount(); ++i) {
            const TSymptom *s = r.Record(i);
            got << QStringList{s->Caption(), s->Remedies(), s->Grades(), s->BookRef(), s->ExtraRef()}.join(u'|');
        }
        QCOMPARE(got, expected);
    }

    // Loaded from its scrambled file the way the program loads it, the text
    // gives the same tree as parsed directly.
    void scrambledFileLoadsTheSameTree()
    {
        QTemporaryDir dir;
        // The plain text is built exactly as loadText builds it, so any difference comes from the
        // scrambled path alone.
        QByteArray plain = Cp1251::encode(QString::fromUtf16(SampleText));
        plain.replace("\n", "\r\n");
        QByteArray scrambled = plain;
        ScrambleBytes(scrambled, true);
        QVERIFY(WriteWhole(dir.filePath(QStringLiteral("rubrica.dat")), scrambled));
        TRepertorySet set;
        set.LoadAll(dir.path());
        // LoadAll puts the rubric file found in this folder on page 0.
        const TRepertory &loaded = set.Page(0).Repertory;
        QCOMPARE(loaded.RecordCount(), rep.RecordCount());
        for (int i = 0; i < rep.RecordCount(); ++i) {
            QCOMPARE(loaded.Record(i)->Id(), rep.Record(i)->Id());
            // Every raw field is compared, not just the caption, so a byte lost while unscrambling
            // any field would show here.
            for (int f = 0; f < TSymptom::FieldCount; ++f)
                QCOMPARE(loaded.Record(i)->raw(TSymptom::Field(f)), rep.Record(i)->raw(TSymptom::Field(f)));
            QCOMPARE(loaded.SymptomFullName(loaded.Record(i)->Id(), true, false),
                     rep.SymptomFullName(rep.Record(i)->Id(), true, false));
        }
    }

    void orphansAndOddLinking()
    {
        TRepertory r;
        // The records run a(1), b(2), c(0), d(1), e(0), f(2), g("01") and h(0 then 1). Only c, d,
        // e, f and h survive, and c, e and h are the tops.
        loadText(r, QStringLiteral("###\nC=a\nH=1\n###\nC=b\nH=2\n###\nC=c\nH=0\n###\nC=d\nH=1\n"
                                   "###\nC=e\nH=0\n###\nC=f\nH=2\n###\nC=g\nH=01\n###\nC=h\nH=0\nH=1\n"));
        // Level 1 and 2 before a parent are dropped; "01" is not a level.
        QCOMPARE(r.TopCount(), 3);
        QCOMPARE(r.RecordCount(), 5);
        // The last level-1 record survives a new level-0 record.
        TSymptom *d = r.Top(0)->Child(0);
        QCOMPARE(d->ChildCount(), 1);
        QCOMPARE(d->Child(0)->Caption(), QStringLiteral("f"));
        // f hangs under d, yet its Id is "1*-1*0": it uses the current top e (index 1), which has
        // no level-1 child (-1), and level-2 index 0.
        QCOMPARE(d->Child(0)->Id(), QStringLiteral("1*-1*0"));
        // A second "H" in one record does not link it again (it would be its own child).
        QCOMPARE(r.Top(2)->Caption(), QStringLiteral("h"));
        QCOMPARE(r.Top(2)->ChildCount(), 0);
    }

    void findsById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        // Ids count the section header as top 0, so Боль is top 1.
        QTest::newRow("level 0") << "1*-1*-1" << "Боль";
        QTest::newRow("level 1") << "1*0*-1" << "утром";
        QTest::newRow("level 2") << "1*0*4" << "- вечером";
        // A piece that is not a number reads as -1. "1*x*-1" therefore finds the same rubric as
        // "1*-1*-1".
        QTest::newRow("non-number is -1") << "1*x*-1" << "Боль";
        // A level-2 index under a missing level-1 part resolves to nothing rather than to some
        // child of the top record.
        QTest::newRow("level 1 missing") << "1*-1*2" << "";
        QTest::newRow("n is -1") << "-1*0*0" << "";
        // утром has level-2 children 0 to 4, so 5 is one past the end.
        QTest::newRow("out of range") << "1*0*5" << "";
        QTest::newRow("negative index") << "1*-2*-1" << "";
        QTest::newRow("two pieces") << "1*0" << "";
        QTest::newRow("four pieces") << "1*0*0*0" << "";
        QTest::newRow("empty") << "" << "";
    }
    void findsById()
    {
        QFETCH(QString, id);
        QFETCH(QString, caption);
        TSymptom *s = rep.FindSymptomById(id);
        // A null result is mapped to an empty string, so the rows expecting no rubric compare
        // against "".
        QCOMPARE(s ? s->Caption() : QString(), caption);
    }

    void buildsFullNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("arrows");
        QTest::addColumn<bool>("bare");
        QTest::addColumn<QString>("name");
        QTest::newRow("section header") << "0*-1*-1" << false << false << "<B>ГОЛОВА";
        // A top record inside a section gets the header found by SectionHeaderOf, trailing blank
        // included, in front of its caption.
        QTest::newRow("level 0 in section") << "1*-1*-1" << false << false << "<B>ГОЛОВА Боль";
        QTest::newRow("level 1") << "1*0*-1" << false << false << "<B>ГОЛОВА Боль утром";
        QTest::newRow("level 1 arrows") << "1*0*-1" << true << false << "<B>ГОЛОВА Боль <B>--> утром";
        QTest::newRow("level 1 bare") << "1*0*-1" << false << true << "утром";
        // A level-2 caption follows its level-1 parent after ", ", and the arrow form uses "
        // <B>--> " in that place.
        QTest::newRow("level 2 plain") << "1*0*0" << false << false << "<B>ГОЛОВА Боль утром, Боль";
        // The dashes are replaced by the captions of earlier siblings at each shallower dash
        // depth, with their dashes removed. For "-- в постели" that gives Боль (no dash) and утром
        // (from "- утром"), joined by "; " inside brackets.
        QTest::newRow("dash path") << "1*0*2" << false << false << "<B>ГОЛОВА Боль утром,  [ Боль; утром ] в постели";
        QTest::newRow("dash path arrows") << "1*0*2" << true << false
                                          << "<B>ГОЛОВА Боль утром <B>-->  [ Боль; утром ] в постели";
        QTest::newRow("bare keeps dashes") << "1*0*2" << false << true << "-- в постели";
        // Siblings beginning with a blank or with the same prefix are skipped.
        QTest::newRow("skips same prefix") << "1*0*4" << false << false << "<B>ГОЛОВА Боль утром,  [ Боль ] вечером";
        // Время is top 4 and not itself a header. The header at index 3 still prefixes it, just as
        // ГОЛОВА prefixes Боль.
        QTest::newRow("general modality") << "4*0*-1" << false << false << "<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ Время утром";
        // An Id that does not resolve gives a readable message containing the Id, not an empty
        // string.
        QTest::newRow("unresolved") << "9*9*9" << false << false << "[рубрика 9*9*9 не найдена]";
    }
    void buildsFullNames()
    {
        QFETCH(QString, id);
        QFETCH(bool, arrows);
        QFETCH(bool, bare);
        QFETCH(QString, name);
        QCOMPARE(rep.SymptomFullName(id, arrows, bare), name);
    }

    void sectionHeaders()
    {
        QCOMPARE(rep.SectionHeaderOf(QStringLiteral("Боль"), 1), QStringLiteral("<B>ГОЛОВА "));
        // A caption that itself starts with bold markup is a header and gets no header in front.
        QCOMPARE(rep.SectionHeaderOf(QStringLiteral("<B>X"), 1), QString());
        // Index 0 has nothing before it, so no header is found whatever the caption.
        QCOMPARE(rep.SectionHeaderOf(QStringLiteral("Время"), 0), QString());
        QCOMPARE(rep.SectionHeaderOf(QStringLiteral("Время"), 4), QStringLiteral("<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ "));
    }

    void pageOf_data()
    {
        QTest::addColumn<QString>("bookRef");
        QTest::addColumn<int>("page");
        QTest::newRow("plain") << "Орвел, Т.2, стр.655" << 655;
        QTest::newRow("blank after point") << "Орвел, Т.2, стр. 700" << 700;
        // The digits must run to the end of the text. "12a" and "5 стр.6" both give 0, not a
        // partial number.
        QTest::newRow("letter after number") << "Орвел, стр.12a" << 0;
        QTest::newRow("no marker") << "Орвел, Т.2" << 0;
        QTest::newRow("first marker counts") << "стр.5 стр.6" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void pageOf()
    {
        QFETCH(QString, bookRef);
        QFETCH(int, page);
        QCOMPARE(RubricText::PageOfBookRef(Cp1251::encode(bookRef)), page);
    }

    void gradesAndNames_data()
    {
        QTest::addColumn<QString>("remedies");
        QTest::addColumn<QString>("grades");
        QTest::addColumn<QStringList>("names");
        // <B> gives grade 3, <I> gives 2, a name in all capitals gives 4 and a plain name gives 1.
        // Names come out in lower case without the trailing dot.
        QTest::newRow("the four styles") << "<B>Acon., <I>Bell., CALC., Nux-v." << "3241"
                                         << QStringList{u"acon"_s, u"bell"_s, u"calc"_s, u"nux-v"_s};
        QTest::newRow("remarks") << "<B>Acon., Bell (x), <I>calc." << "312" << QStringList{u"acon"_s, u"bell"_s, u"calc"_s};
        // An unclosed "(" drops everything after it. calc vanishes, so there are two grades and
        // two names.
        QTest::newRow("remark without close") << "Acon., Bell (x, calc" << "11" << QStringList{u"acon"_s, u"bell"_s};
        // ",,," leaves one empty item with grade 0, while ",," in the next row counts as a single
        // separator.
        QTest::newRow("empty item kept") << "acon,,,bell" << "101" << QStringList{u"acon"_s, u""_s, u"bell"_s};
        QTest::newRow("double comma once") << "acon,,bell" << "11" << QStringList{u"acon"_s, u"bell"_s};
        QTest::newRow("trailing comma") << "Acon., Bell.," << "11" << QStringList{u"acon"_s, u"bell"_s};
        // Capital detection and lower-casing both work on Cyrillic Windows-1251 bytes: "СЕРА" is
        // grade 4 and becomes "сера".
        QTest::newRow("cyrillic capitals") << "СЕРА, сера" << "41" << QStringList{u"сера"_s, u"сера"_s};
        QTest::newRow("empty") << "" << "" << QStringList{};
    }
    void gradesAndNames()
    {
        QFETCH(QString, remedies);
        QFETCH(QString, grades);
        QFETCH(QStringList, names);
        // DeriveGrades returns bytes holding only digit characters, so reading them as Latin-1 is
        // exact.
        QCOMPARE(QString::fromLatin1(RubricText::DeriveGrades(Cp1251::encode(remedies))), grades);
        std::vector<std::string> got;
        RubricText::NormalizeRemedyNames(Cp1251::encode(remedies), &got);
        QStringList gotNames;
        for (const auto &n : got)
            gotNames << Cp1251::decode(QByteArray::fromStdString(n));
        QCOMPARE(gotNames, names);
    }

    void entriesPairNamesWithGrades()
    {
        TSymptom *morning = rep.FindSymptomById(QStringLiteral("1*0*-1"));
        // The "(справа)" remark and markup are removed, leaving three names to pair with the three
        // digits of "312".
        QCOMPARE(morning->RemedyNames(), (QStringList{u"acon"_s, u"bell"_s, u"calc"_s}));
        QList<int> grades;
        for (uint32_t e : morning->RemedyEntries())
            grades << TSymptom::EntryGrade(e);
        QCOMPARE(grades, (QList<int>{3, 1, 2}));
        // A missing grade digit is 0; any digit stays as written.
        TSymptom *time = rep.FindSymptomById(QStringLiteral("4*0*-1"));
        QCOMPARE(TSymptom::EntryGrade(time->RemedyEntries()[0]), 9);
        TSymptom *bed = rep.FindSymptomById(QStringLiteral("1*0*2"));
        QCOMPARE(bed->RemedyNames(), QStringList{u"nux-v"_s});
        // The name part of an entry equals what FindRemedyName returns for the same text, so
        // entries from different rubrics can be matched by that value.
        QCOMPARE(rep.FindRemedyName(QStringLiteral("acon")), TSymptom::EntryName(morning->RemedyEntries()[0]));
    }

    void searches()
    {
        auto captions = [](const QList<TSymptom *> &list) {
            QStringList out;
            for (auto *s : list)
                out << s->Caption();
            return out;
        };
        // Matching ignores case, and with false "утром" matches the two captions that are exactly
        // "утром" but not "- утром".
        QCOMPARE(captions(rep.FindByName(QStringLiteral("УТРом"), false)), (QStringList{u"утром"_s, u"утром"_s}));
        // Leading dashes belong to the compared text.
        QCOMPARE(captions(rep.FindByName(QStringLiteral("- утром"), false)), QStringList{u"- утром"_s});
        // With true, "- утром" is found as well, while "ут" in the next line matches nothing.
        QCOMPARE(captions(rep.FindByName(QStringLiteral("утром"), true)), (QStringList{u"утром"_s, u"- утром"_s, u"утром"_s}));
        QCOMPARE(captions(rep.FindByName(QStringLiteral("ут"), true)), QStringList{});
        // Markup is not part of the text.
        QCOMPARE(captions(rep.FindByName(QStringLiteral("модальности в"), false)).size(), 1);
        // The page comes from the "B" field: утром has "стр. 13" and Боль has "стр.12".
        QCOMPARE(captions(rep.FindByPage(13)), QStringList{u"утром"_s});
        QCOMPARE(captions(rep.FindByPage(12)), QStringList{u"Боль"_s});
        // The walk stops at the first rubric with a later page.
        QCOMPARE(captions(rep.FindByPage(5)), QStringList{});
    }

    // The lower-cased captions the name search keeps: one hit per rubric,
    // markup left out, never across two captions, replaced with the text.
    void nameSearchText()
    {
        auto load = [](TRepertory &r, const QString &text) {
            // This differs from loadText only in that the line ends are changed before encoding.
            r.Load(Cp1251::encode(QString(text).replace(u"\n"_s, u"\r\n"_s)));
        };
        TRepertory r;
        load(r, u"###\nC=Боль БОЛЬ\nH=0\n###\nC=Бо<B>ль\nH=1\n###\nC=голова\nH=0\n"_s);
        // "Боль БОЛЬ" contains the word twice but counts once. "Бо<B>ль" matches because markup is
        // removed before comparing.
        QCOMPARE(r.FindByName(u"боль"_s, true).size(), 2);
        QCOMPARE(r.FindByName(u"боль"_s, true)[1]->Caption(), u"Бо<B>ль"_s);
        // "больго" would only match across the end of "Бо<B>ль" and the start of "голова", so no
        // hit shows captions are kept apart.
        QVERIFY(r.FindByName(u"больго"_s, true).isEmpty());
        QVERIFY(r.FindByName(u"ьго"_s, true).isEmpty());
        QCOMPARE(r.FindByName(u"гол"_s, false).size(), 1);
        // A second Load replaces the searched text. Only the new rubric is found, so nothing from
        // the first text survives.
        load(r, u"###\nC=Головная боль\nH=0\n"_s);
        QCOMPARE(r.FindByName(u"боль"_s, true).size(), 1);
        QCOMPARE(r.FindByName(u"боль"_s, true)[0]->Caption(), u"Головная боль"_s);
        r.Clear();
        // Clear empties the search text too, not just the tree.
        QVERIFY(r.FindByName(u"боль"_s, true).isEmpty());
    }

    void correspondences_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("book");
        QTest::addColumn<bool>("match");
        const QStringList nux{u"NUX-V=NUX VOM"_s, u"NUX-M=NUX MOS"_s};
        // The rule's second word "VOM" is compared with "VOMICA" over the shorter length, so it
        // matches. "MOSCHATA" does not.
        QTest::newRow("two words") << nux << "NUX-V" << "NUX VOMICA" << true;
        QTest::newRow("other second word") << nux << "NUX-V" << "NUX MOSCHATA" << false;
        // The parenthesized remark and everything from " - " on are cut before comparing, leaving
        // "NUX VOMICA".
        QTest::newRow("remark and dash cut") << nux << "NUX-V" << "NUX VOMICA (Strychnos) - рвотный орех" << true;
        QTest::newRow("dots and double blanks") << nux << "NUX-V" << "NUX.  VOM." << true;
        QTest::newRow("one word in book") << nux << "NUX-V" << "NUX" << true;
        QTest::newRow("no rule") << nux << "ACON" << "ACONITUM" << false;
        // Rules are read in order. A "?" for the remedy ends the walk, so the later "X=XX" is
        // never used.
        QTest::newRow("question mark stops") << QStringList{u"X=?"_s, u"X=XX"_s} << "X" << "XX" << false;
        // The second rule for X replaces the first. "C" does not match "BBB", although "B" would
        // have.
        QTest::newRow("later rule overrides") << QStringList{u"X=AA B"_s, u"X=AA C"_s} << "X" << "AA BBB" << false;
        QTest::newRow("match before stop stays") << QStringList{u"X=AA"_s, u"X=?"_s} << "X" << "AA" << true;
        // Only the common length is compared: "B" against "BCD" checks one letter and matches.
        QTest::newRow("short second word") << QStringList{u"X=AA BCD"_s} << "X" << "AA B" << true;
    }
    void correspondences()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, remedy);
        QFETCH(QString, book);
        QFETCH(bool, match);
        TRemedyTables t;
        for (const QString &r : rules)
            t.Correspondences << TRemedyTables::ParseCorrespondence(r);
        // Each rule is parsed separately and appended, so the list order is the order given in the
        // row.
        QCOMPARE(t.RemedyMatchesBookName(remedy, book), match);
        // The answer stays for the run, whatever the rules say later.
        t.Correspondences.clear();
        QCOMPARE(t.RemedyMatchesBookName(remedy, book), match);
    }

    void classes()
    {
        TRemedyTables t;
        QTemporaryDir dir;
        const QString none = dir.filePath(QStringLiteral("none.ini"));
        // The same missing path serves all three lists. A missing file gives an empty list rather
        // than a failure.
        t.LoadRemedyLists(none, none, none);  // missing files: empty lists
        QVERIFY(t.ClassLines.isEmpty() && t.RemedyList.isEmpty());
        const QString path = dir.filePath(QStringLiteral("c.ini"));
        // Each class line is a name, "=", then class names separated by blanks. "bell" has no "="
        // and so belongs to no class.
        QVERIFY(WriteWhole(path, Cp1251::encode(QStringLiteral("acon=РП СВП\r\ncalc=ОВП\r\nbell\r\n"))));
        t.LoadRemedyLists(QString(), QString(), path);
        QVERIFY(t.RemedyInClass(QStringLiteral("acon"), QStringLiteral("СВП")));
        QVERIFY(!t.RemedyInClass(QStringLiteral("calc"), QStringLiteral("РП")));
        QVERIFY(!t.RemedyInClass(QStringLiteral("bell"), QStringLiteral("РП")));
        // The remedy name must match whole: "ac" is not taken as a prefix of "acon".
        QVERIFY(!t.RemedyInClass(QStringLiteral("ac"), QStringLiteral("РП")));
    }

    // Missing or damaged scrambled files leave their page not installed; the
    // other page loads, and no plain text stays behind.
    void loadsPagesAndNotInstalled()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QVERIFY(WriteWhole(plain, Cp1251::encode(QStringLiteral("###\r\nC=Боль\r\nH=0\r\n"))));
        // The scrambled rubric file is written from a plain file in the same folder. That plain
        // file is part of the listing taken before loading, so only new files can change the
        // comparison.
        QVERIFY(ScrambleFile(plain, dir.filePath(QStringLiteral("rubrica.dat")), true));
        // This settings file shares a name with the rubric data, and the check after loading shows
        // LoadAll leaves it unchanged.
        QVERIFY(WriteWhole(dir.filePath(QStringLiteral("rubrica.ini")), "[CARTS]\r\nCATLAST=x\r\n"));
        QVERIFY(WriteWhole(dir.filePath(QStringLiteral("preparations.ini")), "acon\r\nbell\r\n"));
        // The plain text is unscrambled in memory: no file appears anywhere.
        const auto listing = [&] {
            return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   + QDir(TempDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList before = listing();
        TRepertorySet set;
        QStringList protocol;
        set.LoadAll(dir.path(), [&](const QString &t) { protocol << t; });
        QCOMPARE(listing(), before);
        // One progress line is sent per page, even for the page whose files are missing.
        QCOMPARE(protocol, (QStringList{u"Загрузка данных... Ruzuzavidev Орвела"_s, u"Загрузка данных... Ruzuzavidev Тамска"_s}));
        QVERIFY(set.Page(0).Installed);
        QCOMPARE(set.Page(0).Repertory.TopCount(), 1);
        QCOMPARE(set.Page(0).Tables.RemedyList, (QStringList{u"acon"_s, u"bell"_s}));
        QVERIFY(!set.Page(1).Installed);
        // Page 1 keeps its Id prefix even when not installed, so Ids can still be routed to it.
        QCOMPARE(set.Page(1).IdPrefix, QStringLiteral("t:"));
        // The practitioner's settings file of the same name is left alone.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("rubrica.ini"))), QByteArray("[CARTS]\r\nCATLAST=x\r\n"));

        // A scrambled file that cannot be read counts as absent, with the reason kept.
        const QString dat = dir.filePath(QStringLiteral("rubrica.dat"));
        // Removing read permission has no effect on some systems, such as when running with
        // administrator rights. The check below only runs where the file really became unreadable.
        QFile::setPermissions(dat, QFileDevice::WriteOwner);
        if (!QFileInfo(dat).isReadable()) {
            // The error text is cleared first so the comparison sees only the message from this
            // load.
            LastDataError().clear();
            TRepertorySet again;
            again.LoadAll(dir.path());
            QVERIFY(!again.Page(0).Installed);
            QCOMPARE(LastDataError(), u"Ошибка открытия исходного файла: \""_s + dat + u"\"."_s);
        }
    }

    void idOwnership_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("inner");
        QTest::newRow("orvel") << "1*2*3" << 0 << "1*2*3";
        // Only the exact lower-case prefix "t:" selects page 1, and it is removed from the inner
        // Id.
        QTest::newRow("tamsk") << "t:1*2*3" << 1 << "1*2*3";
        QTest::newRow("other prefix is orvel, whole") << "x:1*2*3" << 0 << "x:1*2*3";
        QTest::newRow("capital T") << "T:1*2*3" << 0 << "T:1*2*3";
    }
    void idOwnership()
    {
        QFETCH(QString, id);
        QFETCH(int, page);
        QFETCH(QString, inner);
        TRepertorySet set;
        QString got;
        QCOMPARE(set.PageOfId(id, &got), page);
        QCOMPARE(got, inner);
        // Ownership is decided from the first two characters alone. Each sample Id belongs to
        // exactly one of the two pages.
        QVERIFY(set.IdBelongsTo(page, id.left(2)));
        QVERIFY(!set.IdBelongsTo(1 - page, id.left(2)));
    }

    // Damaged text loads what it can: random bytes, mutations of a good text,
    // a huge line and a cut-off file never crash or hang, and whatever loads
    // is a consistent tree.
    void survivesDamagedText()
    {
        QByteArray good = Cp1251::encode(QString::fromUtf16(SampleText));
        good.replace("\n", "\r\n");
        // A fixed seed makes every run build the same damaged inputs, so a failure can be
        // repeated.
        QRandomGenerator rng(20240611);
        QList<QByteArray> inputs;
        // Each pass adds three inputs: up to 3999 random bytes, the good text with 1 to 20 edits,
        // and the good text cut at a random length. That makes 450 inputs before the three large
        // ones.
        for (int i = 0; i < 150; ++i) {
            QByteArray b(static_cast<int>(rng.bounded(4000)), Qt::Uninitialized);
            for (char &c : b)
                c = static_cast<char>(rng.bounded(256));
            inputs << b;
            QByteArray m = good;
            for (int k = 0; k < 1 + static_cast<int>(rng.bounded(20)); ++k) {
                const int at = static_cast<int>(rng.bounded(m.size()));
                switch (rng.bounded(4)) {
                case 0: m[at] = static_cast<char>(rng.bounded(256)); break;
                case 1: m.remove(at, static_cast<int>(rng.bounded(30))); break;
                // This edit inserts a fresh record start with level 0, 1 or 2, which forces
                // linking in the middle of other records.
                case 2: m.insert(at, "\r\n###\r\nH=" + QByteArray::number(rng.bounded(3)) + "\r\n"); break;
                // This edit copies a slice of up to 40 bytes from elsewhere in the text, which can
                // duplicate field keys or record separators.
                default: m.insert(at, m.mid(static_cast<int>(rng.bounded(m.size())), 40)); break;
                }
            }
            inputs << m;
            inputs << good.left(static_cast<int>(rng.bounded(good.size())));
        }
        // The caption is 3 << 20 = 3145728 bytes, far longer than any real line. It is followed by
        // a field and a second record that must still be read.
        QByteArray huge = "###\r\nH=0\r\nC=" + QByteArray(3 << 20, 'x') + "\r\nP=acon\r\n###\r\nC=next\r\nH=0\r\n";
        // A file of only CR bytes and one of only NUL bytes check that reading ends without
        // finding any record line.
        inputs << huge << QByteArray(3 << 20, '\r') << QByteArray(2 << 20, '\0');
        for (const QByteArray &in : std::as_const(inputs)) {
            TRepertory r;
            r.Load(in);
            // Every reader is run on whatever tree loaded, including name building at all three
            // levels, remedy names and both searches. A broken link shows up as a crash or a
            // failed null check.
            for (int n = 0; n < r.TopCount(); ++n) {
                TSymptom *t = r.Top(n);
                QVERIFY(t);
                (void)r.SymptomFullName(t->Id(), true, false);
                for (int m = 0; m < t->ChildCount(); ++m) {
                    TSymptom *c = t->Child(m);
                    QVERIFY(c);
                    for (int k = 0; k < c->ChildCount(); ++k)
                        (void)r.SymptomFullName(c->Child(k)->Id(), false, false);
                }
            }
            r.BuildAllRemedyNames();
            (void)r.FindByName(QStringLiteral("xxx"), true);
            (void)r.FindByPage(3);
        }
        TRepertory r;
        r.Load(huge);
        // The over-long caption is cut, the rest of its line dropped, and reading goes on.
        QCOMPARE(r.TopCount(), 2);
        // The "P" line after the cut caption still lands in the same record.
        QCOMPARE(r.Top(0)->Remedies(), QStringLiteral("acon"));
        QCOMPARE(r.Top(1)->Caption(), QStringLiteral("next"));
    }
};

// The slots need no GUI, so a core application is enough. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestRepertory)
#include "tst_repertory.moc"
