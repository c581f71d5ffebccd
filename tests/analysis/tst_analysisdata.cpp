// The analysis reference data: the parsers of the five tables and the help
// documents, and the start-up load with its not-installed state and errors.
#include "analysis/model/analysisdata.h"
#include "analysis/model/fixedsections.h"

#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"

#include "recordingsink.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The loaders take file bytes, so test text is first encoded to Windows-1251.
QByteArray cp(const QString &text)
{
    return Cp1251::encode(text);
}

// Writes text scrambled as dir/<name>.dat.
void writeScrambled(const QString &dir, const QString &plainName, const QByteArray &plain)
{
    // The helper scrambles its own copy, so the caller's bytes stay as given.
    QByteArray bytes = plain;
    ScrambleBytes(bytes, true);
    // ScrambledPathOf turns dir/name into the .dat path that the loaders read, as analyse2.dat and
    // helpa.dat show in the load-error test.
    QFile f(ScrambledPathOf(dir + u'/' + plainName));
    // QVERIFY in a void helper returns only from the helper; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray helpRtf(const QStringList &paragraphs)
{
    // A minimal RTF header with code page 1251, so the escaped bytes below decode as Cyrillic.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
    for (const QString &p : paragraphs) {
        for (const char c : Cp1251::encode(p)) {
            const auto u = static_cast<unsigned char>(c);
            // Each byte from 0x80 up becomes a hex escape, e.g. я, byte 0xFF, becomes \'ff, always
            // two hex digits in this range; backslash and braces are RTF syntax and get a
            // backslash in front.
            if (u >= 0x80)
                rtf += "\\'" + QByteArray::number(u, 16);
            else if (c == '\\' || c == '{' || c == '}')
                rtf += QByteArray("\\") + c;
            else
                rtf += c;
        }
        // Each paragraph ends with \par, so the loader sees one paragraph per list entry.
        rtf += "\\par\n";
    }
    return rtf + "}";
}

} // namespace

class TestAnalysisData : public QObject
{
    Q_OBJECT

private slots:
    void materiaMedicaLevelsAndKeys()
    {
        TMateriaMedica mm;
        // Each line is a font class, a heading mark and a level digit, then the text: level 0
        // starts a remedy and level 1 adds a symptom to the last remedy.
        mm.LoadMateriaMedica(cp(QStringLiteral("B11Сирота\r\n"        // child before any remedy: ignored
                                               "B00Sepia\r\n"
                                               "B11Психика\r\n"
                                               "I01Безразличие\r\n"
                                               "\r\n"                  // empty: skipped
                                               "B21Голова\r\n"
                                               "x13ignored level\r\n"
                                               "P01Мигрень\r\n"
                                               "x30Nux vomica\r\n"     // heading mark 3: ordinary remedy
                                               "B01Раздражительность\r\n"
                                               "ab")));                 // too short: no level
        QCOMPARE(mm.TopCount(), 2);
        // Only level-1 entries count: four under Sepia and one under Nux vomica.
        QCOMPARE(mm.SymptomCount(), 5);
        const TASymptom *sepia = mm.Top(0);
        // The key of a remedy has child index -1.
        QCOMPARE(sepia->Key, QStringLiteral("0*-1"));
        QCOMPARE(sepia->Text, QStringLiteral("Sepia"));
        QCOMPARE(sepia->ChildCount(), 4);
        // Heading mark 1 sets Heading1 and mark 2 sets Heading2.
        QVERIFY(sepia->Children[0]->Heading1 && !sepia->Children[0]->Heading2);
        QVERIFY(sepia->Children[2]->Heading2);
        QCOMPARE(sepia->Children[1]->FontClass, QChar(u'I'));
        // A new symptom starts unchosen, used and at grade 0.
        QVERIFY(!sepia->Children[1]->Chosen && sepia->Children[1]->Used && sepia->Children[1]->Grade == 0);
        QCOMPARE(sepia->Children[3]->Key, QStringLiteral("0*3"));
        const TASymptom *nux = mm.Top(1);
        QVERIFY(!nux->Heading1 && !nux->Heading2);
        QCOMPARE(nux->Children[0]->Key, QStringLiteral("1*0"));

        // Keys, and the level/index/parent addressing.
        const struct
        {
            const char *key;
            const TASymptom *entry;
        } keys[] = {{"0*-1", sepia}, {"1*0", nux->Children[0]}, {"0*3", sepia->Children[3]},
                    {"0*4", nullptr}, {"2*-1", nullptr},       {"-1*0", nullptr},
                    {"x*-1", nullptr}, {"0", nullptr},          {"0*1*2", nullptr},
                    {"0*-2", nullptr}, {"", nullptr}};
        // Keys are "remedy*child" with child -1 for the remedy itself; a child or remedy past the
        // end, a negative remedy, a child below -1, a number that is no number, a missing or
        // second "*" and an empty key all give null.
        for (const auto &k : keys)
            QVERIFY2(mm.FindMateriaItem(QString::fromLatin1(k.key)) == k.entry, k.key);
        // The arguments are level, index and parent: level 0 lists the remedies, level 1 the
        // children of remedy parent.
        QCOMPARE(mm.MateriaItem(0, 1, -1), nux);
        QCOMPARE(mm.MateriaItem(1, 2, 0), sepia->Children[2]);
        // In the plain materia medica parent -1 names no remedy, so level 1 gives null and a count
        // of 0.
        QCOMPARE(mm.MateriaItem(1, 0, -1), nullptr);
        QCOMPARE(mm.MateriaCount(0, -1), 2);
        QCOMPARE(mm.MateriaCount(1, 0), 4);
        QCOMPARE(mm.MateriaCount(1, -1), 0);

        // Parent -1 of the analysis is the chosen remedy.
        TAnalysisData data;
        // Two remedies: A with one child, B with two.
        data.Materia.LoadMateriaMedica(cp(QStringLiteral("B00A\r\nB01a1\r\nB00B\r\nB01b1\r\nB01b2")));
        // No remedy is chosen yet, so parent -1 counts nothing.
        QCOMPARE(data.MateriaCount(1, -1), 0);
        data.SelectedRemedy = 1;
        QCOMPARE(data.MateriaCount(1, -1), 2);
        QCOMPARE(data.MateriaItem(1, 1, -1)->Text, QStringLiteral("b2"));
    }

    void modalityListsPrefixesAndCodes()
    {
        TModalityLists lists;
        // Lines starting "m=" go to the modality list, "mi=" to ListMiazm and "up=" to ListUP; any
        // other prefix, upper-case M included, is skipped.
        lists.LoadModalityLists(cp(QStringLiteral("m=[ВРЕМЯ]\r\n"
                                                  "m=утром-1\r\n"
                                                  "mi=псора-сикоз\r\n"
                                                  "m=\r\n"
                                                  "m=ночью\r\n"
                                                  "m=от холода-12-bis\r\n"
                                                  "up=функциональный-1\r\n"
                                                  "x=other\r\n"
                                                  "M=upper case is no prefix\r\n"
                                                  "mi=сифилис")));
        // Five "m=" lines, the empty one included.
        QCOMPARE(lists.ListMod.size(), 5);
        const struct
        {
            const char16_t *text, *code, *display;
            bool header;
        } expected[] = {{u"[ВРЕМЯ]", u"", u"[ВРЕМЯ]", true},
                        {u"утром", u"1", u"утром (1)", false},
                        {u"", u"", u"", true},
                        {u"ночью", u"", u"ночью", false},
                        {u"от холода", u"12-bis", u"от холода (12-bis)", false}};
        // An m= text is split at its first "-", so "от холода-12-bis" gives text от холода and
        // code 12-bis; a bracketed or empty text is a header, and the display adds the code in
        // parentheses only when there is one.
        for (int i = 0; i < 5; ++i) {
            const TModalityItem &item = lists.ListMod[i];
            QCOMPARE(item.Text, QString::fromUtf16(expected[i].text));
            QCOMPARE(item.Code, QString::fromUtf16(expected[i].code));
            QCOMPARE(item.DisplayText(), QString::fromUtf16(expected[i].display));
            QCOMPARE(item.Header, expected[i].header);
            // ModalityCodes runs parallel to ListMod, one code per item.
            QCOMPARE(lists.ModalityCodes[i], item.Code);
        }
        QCOMPARE(lists.HeaderCount(), 2);
        // The miasm and ListUP entries keep their "-" parts whole.
        QCOMPARE(lists.ListMiazm, (QStringList{QStringLiteral("псора-сикоз"), QStringLiteral("сифилис")}));
        QCOMPARE(lists.ListUP, QStringList{QStringLiteral("функциональный-1")});
    }

    void functionsAndLinks()
    {
        TFunctionList functions;
        // The title is the text before ":" and the description the trimmed rest; a line without
        // ":" is all title, and the closing line break adds no entry.
        functions.LoadFunctionList(cp(QStringLiteral("Пищеварительная: усвоение пищи\r\nКожная:\r\nбез двоеточия\r\n")));
        QCOMPARE(functions.ListPim.size(), 3);
        QCOMPARE(functions.ListPim[0].Title, QStringLiteral("Пищеварительная"));
        QCOMPARE(functions.ListPim[0].Description, QStringLiteral("усвоение пищи"));
        QCOMPARE(functions.ListPim[2].Title, QStringLiteral("без двоеточия"));
        // Functions count from 0, so 7 is the eighth one.
        QCOMPARE(TFunctionList::ExpectedName(7), QStringLiteral("Ментальная"));

        TQuesLinks links;
        // The key picks the table: aVesterQuesPartsSinc the Vester table, aPimQuesParts<N>Sinc the
        // Pim table of function N-1, so Parts9 names none; a line without a known key is skipped.
        links.LoadQuesLinks(cp(QStringLiteral("aVesterQuesPartsSinc=[1]Общее состояние|Психика, Голова|Ощущения и жалобы вообще\r\n"
                                              "aVesterQuesPartsSinc=[3]Без списков\r\n"
                                              "aPimQuesParts8Sinc=[2]Память=внимание|Психика|\r\n"
                                              "aPimQuesParts9Sinc=[1]no such table|Голова|Голова\r\n"
                                              "comment line\r\n"
                                              "aPimQuesParts1Sinc=[1]")
                               + QString(120, u'я') + QStringLiteral("|,Желудок,,|Живот")));
        QCOMPARE(links.Vester().size(), 2);
        const TQuesLink &first = links.Vester()[0];
        // The value splits at "|" into head, to-list and from-list; the level is the bracketed
        // part of the head and the title the rest.
        QCOMPARE(first.Level(), QStringLiteral("1"));
        QCOMPARE(first.Title(), QStringLiteral("Общее состояние"));
        // List items split at commas and are trimmed.
        QCOMPARE(first.ToList(), (QStringList{QStringLiteral("Психика"), QStringLiteral("Голова")}));
        QCOMPARE(first.FromList(), QStringList{QStringLiteral("Ощущения и жалобы вообще")});
        // A value without "|": the whole value is the head, the lists are empty.
        const TQuesLink &bare = links.Vester()[1];
        QCOMPARE(bare.Head, QStringLiteral("[3]Без списков"));
        QVERIFY(bare.Tail.isEmpty() && bare.ToList().isEmpty() && bare.FromList().isEmpty());
        // Split at the first "=" only.
        QCOMPARE(links.Pim(7).size(), 1);
        QCOMPARE(links.Pim(7)[0].Title(), QStringLiteral("Память=внимание"));
        // The title of 120 characters is cut to 100.
        QCOMPARE(links.Pim(0)[0].Title().size(), 100);
        // Empty items between commas are dropped.
        QCOMPARE(links.Pim(0)[0].ToList(), QStringList{QStringLiteral("Желудок")});
        QVERIFY(links.Pim(8).isEmpty() && links.Pim(-1).isEmpty());
        // None of the lines above lands in tables 2 to 7.
        for (int t = 2; t <= 7; ++t)
            QVERIFY(links.Table(t).isEmpty());

        // Every section name of the demo-like lists is one of the fixed sections.
        QCOMPARE(FixedSections::IndexOfName(QStringLiteral("Голова")), 2);
        // FixedSectionIndex reads the name up to a ":" and needs one: the bare name gives -1,
        // while IndexOfName takes a name as it stands.
        QCOMPARE(FixedSectionIndex(QStringLiteral("Голова:руб 1")), 2);
        QCOMPARE(FixedSectionIndex(QStringLiteral("Ощущения и жалобы вообще:")), 33);
        QCOMPARE(FixedSectionIndex(QStringLiteral("Голова")), -1);
    }

    void helpLevelsAndAttachment()
    {
        THelpTree tree;
        // A topic paragraph starts with a bracket holding a letter and dots: the dots give the
        // level, the letter the icon, and the parent is the last earlier topic one level up, or
        // none; text before the first topic belongs to no node.
        const QByteArray rtf = helpRtf({QStringLiteral("Вступление без темы"),
                                        QStringLiteral("[l]Анализ"),                 // 0 root
                                        QStringLiteral("Текст анализа."),
                                        QStringLiteral("[c..]Рано"),                 // 1 level 2, no level 1 yet: root
                                        QStringLiteral("[i.]Модальности"),           // 2 level 1 under 0
                                        QStringLiteral("[f..]Цвета"),                // 3 level 2 under 2
                                        QStringLiteral("[......]шесть точек"),       // text of 3
                                        QStringLiteral("Еще текст."),
                                        QStringLiteral("[p...]Три точки"),           // 4 level 3 under 3
                                        QStringLiteral("[x]Неизвестный"),            // 5 root, no caption or icon
                                        QStringLiteral("[w]Последняя"),              // 6 root, icon 6
                                        QStringLiteral("[без скобки")});
        QString error;
        // On failure the loader's error text is shown.
        QVERIFY2(tree.LoadHelpTree(rtf, &error), qPrintable(error));
        QCOMPARE(tree.Count(), 7);
        const struct
        {
            const char16_t *caption;
            int level, icon, parent;
        } expected[] = {{u"Анализ", 0, 0, -1},      {u"Рано", 2, 1, -1},       {u"Модальности", 1, 2, 0},
                        {u"Цвета", 2, 3, 2},        {u"Три точки", 3, 4, 3},   {u"", 0, -1, -1},
                        {u"Последняя", 0, 6, -1}};
        for (int i = 0; i < 7; ++i) {
            const THelpNode &n = tree.Nodes()[i];
            QCOMPARE(n.Caption, QString::fromUtf16(expected[i].caption));
            QCOMPARE(n.Level, expected[i].level);
            QCOMPARE(n.Icon, expected[i].icon);
            QCOMPARE(n.Parent, expected[i].parent);
        }
        // Children(-1) gives the roots in document order.
        QCOMPARE(tree.Children(-1), (QList<int>{0, 1, 5, 6}));
        QCOMPARE(tree.Children(2), QList<int>{3});
        // Brackets are gone from the document; a topic's text runs to the next topic.
        QVERIFY(!tree.Document()->toPlainText().contains(QStringLiteral("[l]")));
        QCOMPARE(tree.Topic(0).toPlainText(), QStringLiteral("Анализ\nТекст анализа.\n"));
        // The six-dot bracket holds no letter, so it stays text of Цвета.
        QCOMPARE(tree.Topic(3).toPlainText(), QStringLiteral("Цвета\n[......]шесть точек\nЕще текст.\n"));
        // The unclosed bracket is text as well, and the last topic runs to the end of the
        // document.
        QCOMPARE(tree.Topic(6).toPlainText(), QStringLiteral("Последняя\n[без скобки\n"));
        // An index past the nodes gives an empty document.
        QVERIFY(tree.Topic(99).isEmpty());

        // Not RTF: an error and an empty tree.
        QVERIFY(!tree.LoadHelpTree("plain text", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tree.Count(), 0);
    }

    // Which files are present decides the not-installed state; the load
    // narrates every step and goes on past every failure.
    void notInstalledCombinations_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("damaged"); // present, but random bytes
        QTest::addColumn<bool>("notInstalled");
        // analyse_sinc.ini holds the links; the other three are tables 1 to 3.
        const QStringList all = {QStringLiteral("analyse_sinc.ini"), QStringLiteral("analyse1.ini"),
                                 QStringLiteral("analyse2.ini"), QStringLiteral("analyse3.ini")};
        QTest::newRow("all") << all << QStringList() << false;
        // Without any one of the four files the data is not installed.
        QTest::newRow("no links") << all.mid(1) << QStringList() << true;
        QTest::newRow("no analyse1") << QStringList{all[0], all[2], all[3]} << QStringList() << true;
        QTest::newRow("no analyse2") << QStringList{all[0], all[1], all[3]} << QStringList() << true;
        QTest::newRow("analyse1 without analyse3") << QStringList{all[0], all[1], all[2]} << QStringList() << true;
        QTest::newRow("none") << QStringList{} << QStringList() << true;
        // A file that yields no item is as good as missing.
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("analyse%d random bytes", i) << all << QStringList{all[i]} << true;
    }

    void notInstalledCombinations()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, damaged);
        QFETCH(bool, notInstalled);
        QTemporaryDir dir;
        const QHash<QString, QByteArray> contents = {
            {QStringLiteral("analyse_sinc.ini"), cp(QStringLiteral("aVesterQuesPartsSinc=[1]Общее|Психика|Психика"))},
            {QStringLiteral("analyse1.ini"), cp(QStringLiteral("B00Sepia\r\nB01Безразличие"))},
            {QStringLiteral("analyse2.ini"), cp(QStringLiteral("m=утром-1\r\nmi=псора\r\nup=функциональный"))},
            {QStringLiteral("analyse3.ini"), cp(QStringLiteral("Пищеварительная: усвоение"))}};
        // A fixed seed gives the same damaged bytes on every run.
        QRandomGenerator random(26);
        for (const QString &name : present) {
            QByteArray bytes = contents[name];
            if (damaged.contains(name)) {
                // The good contents are replaced by 64 KiB of random bytes.
                bytes.resize(64 * 1024);
                for (char &c : bytes)
                    c = char(random.bounded(256));
            }
            writeScrambled(dir.path(), name, bytes);
        }
        RecordingSink sink;
        TAnalysisData data;
        int notified = 0;
        // The callback must fire exactly once when the data is not installed and never otherwise.
        data.OnNotInstalled([&] { ++notified; });
        QStringList protocol;
        const auto say = [&](const QString &t) { protocol << t; };
        // Links load in their own call before the tables, and both report their steps to the same
        // protocol.
        data.LoadQuesLinks(dir.path(), say);
        data.LoadAnalysisData(dir.path(), say);
        QCOMPARE(data.NotInstalled, notInstalled);
        QCOMPARE(notified, notInstalled ? 1 : 0);
        // The sink records the messages shown while it exists; neither missing nor random files
        // raise one.
        QVERIFY(sink.entries.isEmpty());  // absent files are silent
        // The six steps come in this order in every row; the two spaces in the №2 and №3 texts are
        // part of the expected strings.
        QCOMPARE(protocol, (QStringList{QStringLiteral("Загрузка данных... Анализ - ЦО"),
                                        QStringLiteral("Загрузка данных... Анализ - №1"),
                                        QStringLiteral("Загрузка данных... Анализ -  №2"),
                                        QStringLiteral("Загрузка данных... Анализ -  №3"),
                                        QStringLiteral("Загрузка данных... Анализ - Помощь"),
                                        QStringLiteral("Загрузка данных... Контроль - Помощь")}));
        // What was present is loaded, reachable or not.
        const auto loaded = [&](const char *name) {
            // A file counts only if it was written and not filled with random bytes; each good
            // file here yields one item.
            return present.contains(QLatin1String(name)) && !damaged.contains(QLatin1String(name)) ? 1 : 0;
        };
        QCOMPARE(data.Materia.TopCount(), loaded("analyse1.ini"));
        QCOMPARE(data.Functions.ListPim.size(), loaded("analyse3.ini"));
        QCOMPARE(data.Modalities.ListUP.size(), loaded("analyse2.ini"));
        // The links file is never damaged in these rows, so presence alone decides.
        QCOMPARE(data.Links.Vester().size(), present.contains(QStringLiteral("analyse_sinc.ini")) ? 1 : 0);
        // No plain copy is left beside the scrambled files.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.ini"), QStringLiteral("*.rtf")}, QDir::Files),
                 QStringList());
    }

    // The demo data as datatool builds it: complete, and every link names a
    // section of the targeted questioning; analysis-stats counts it.
    void demoData()
    {
        QTemporaryDir dir;
        // Runs datatool from the build folder and returns its exit code, or -1 if it takes more
        // than 120 seconds.
        const auto datatool = [](const QStringList &args, QString *out, QString *err) {
            QProcess p;
            p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), args);
            if (!p.waitForFinished(120000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput());
            *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString out, err;
        QCOMPARE(datatool({QStringLiteral("build-demo"), dir.path()}, &out, &err), 0);
        RecordingSink sink;
        TAnalysisData data;
        // Both loads run here without a step callback.
        data.LoadQuesLinks(dir.path());
        data.LoadAnalysisData(dir.path());
        QVERIFY(!data.NotInstalled);
        QVERIFY(sink.entries.isEmpty());
        QVERIFY(data.Materia.TopCount() >= 12);
        // Each demo remedy needs at least one first-level heading and at least one bold symptom
        // that is no heading.
        for (int t = 0; t < data.Materia.TopCount(); ++t) {
            const TASymptom *remedy = data.Materia.Top(t);
            int headings = 0, bold = 0;
            for (const TASymptom *c : remedy->Children) {
                headings += c->Heading1 ? 1 : 0;
                bold += !c->Heading1 && !c->Heading2 && c->FontClass == u'B' ? 1 : 0;
            }
            QVERIFY2(headings > 0 && bold > 0, qPrintable(remedy->Text));
        }
        QVERIFY(data.Modalities.HeaderCount() > 0 && data.Modalities.ListMiazm.size() > 0
                && data.Modalities.ListUP.size() > 0);
        // Each modality is a header or has a code from 1 to 12 and lower-case text.
        for (const TModalityItem &m : data.Modalities.ListMod)
            QVERIFY2(m.Header || (m.Code.toInt() >= 1 && m.Code.toInt() <= 12 && m.Text == m.Text.toLower()),
                     qPrintable(m.Text));
        QCOMPARE(data.Functions.ListPim.size(), 8);
        // Function f has the expected name at index f and a non-empty link table.
        for (int f = 0; f < 8; ++f) {
            QCOMPARE(data.Functions.ListPim[f].Title, TFunctionList::ExpectedName(f));
            QVERIFY(!data.Links.Pim(f).isEmpty());
        }
        QVERIFY(!data.Links.Vester().isEmpty());
        // Every section name in both lists of every link table must be one of the fixed sections.
        for (int t = 0; t < TQuesLinks::TableCount; ++t)
            for (const TQuesLink &link : data.Links.Table(t))
                for (const QString &name : link.ToList() + link.FromList())
                    QVERIFY2(FixedSections::IndexOfName(name) >= 0, qPrintable(name));
        // Both help trees need more than three topics, each with an icon, a caption and text
        // beyond the caption.
        for (const THelpTree *help : {&data.HelpA, &data.HelpC}) {
            QVERIFY(help->Count() > 3);
            for (const THelpNode &n : help->Nodes())
                QVERIFY(n.Icon >= 0 && !n.Caption.isEmpty() && n.Length > n.Caption.size());
        }

        // The stats text must agree with the counts read here; "function 8" is Pim(7).
        QCOMPARE(datatool({QStringLiteral("analysis-stats"), dir.path()}, &out, &err), 0);
        QVERIFY2(out.contains(QStringLiteral("materia medica: %1 remedies").arg(data.Materia.TopCount())), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("function 8 Ментальная: %1 sections").arg(data.Links.Pim(7).size())));
        QVERIFY(out.contains(QStringLiteral("analysis help: %1 topics").arg(data.HelpA.Count())));
        // A folder without the data: not installed, exit code 1.
        QTemporaryDir empty;
        // An empty folder makes analysis-stats fail with exit code 1 and the not-installed message
        // on stderr.
        QCOMPARE(datatool({QStringLiteral("analysis-stats"), empty.path()}, &out, &err), 1);
        QVERIFY(err.contains(QStringLiteral("Анализ не установлен.")));
    }

    // Damaged files: a help file that is no RTF and a table too large to be
    // real show the load error with their captions; the rest loads.
    void loadErrorsAndDamage()
    {
        QTemporaryDir dir;
        // The links file gets a zero byte, a 0xFF byte and bare separators.
        writeScrambled(dir.path(), QStringLiteral("analyse_sinc.ini"), QByteArray("\x00\xff|||=\r\n=", 10));
        // 5000 bytes of 0x01 yield no remedy.
        writeScrambled(dir.path(), QStringLiteral("analyse1.ini"), QByteArray(5000, '\x01'));
        // Empty here; replaced below by a file that is too large.
        writeScrambled(dir.path(), QStringLiteral("analyse2.ini"), QByteArray());
        writeScrambled(dir.path(), QStringLiteral("analyse3.ini"), QByteArray("\r\r\n::"));
        // The analysis help is no RTF at all.
        writeScrambled(dir.path(), QStringLiteral("helpa.rtf"), cp(QStringLiteral("не RTF")));
        // The control help is cut to its first 30 bytes.
        writeScrambled(dir.path(), QStringLiteral("helpc.rtf"),
                       helpRtf({QStringLiteral("[c]Контроль"), QStringLiteral("текст")}).left(30));  // cut short
        {
            // Writes straight to the scrambled path of analyse2, replacing the empty file with one
            // byte more than MaxTableFileSize; resize fills it with zero bytes.
            QFile big(dir.filePath(QStringLiteral("analyse2.dat")));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(TAnalysisData::MaxTableFileSize + 1));
        }
        RecordingSink sink;
        TAnalysisData data;
        data.LoadQuesLinks(dir.path());
        data.LoadAnalysisData(dir.path());
        // Only the oversize table and the analysis help raise a message; the other damaged files
        // load silently with what they yield.
        QCOMPARE(sink.entries.size(), 2);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Загрузка анализа №2"));
        // The message is the file path in quotes, then "\r" and the reason.
        QCOMPARE(sink.entries[0].text, QStringLiteral("Ошибка загрузки данных из файла: \"") + dir.path()
                                           + QStringLiteral("/analyse2.dat\"\rФайл слишком велик."));
        QCOMPARE(sink.entries[1].caption, QStringLiteral("Загрузка помощи анализа"));
        QVERIFY(sink.entries[1].text.startsWith(QStringLiteral("Ошибка загрузки данных из файла: \"") + dir.path()
                                                + QStringLiteral("/helpa.dat\"\r")));
        // analyse1 yields no remedy and analyse2 could not be read, so the data is not installed.
        QVERIFY(data.NotInstalled);
        QCOMPARE(data.HelpA.Count(), 0);
        // The cut document still holds one topic.
        QCOMPARE(data.HelpC.Count(), 1);  // what the cut document holds
        // The damaged analyse3 still gives three entries.
        QCOMPARE(data.Functions.ListPim.size(), 3);
        QCOMPARE(data.Materia.TopCount(), 0);
        QVERIFY(data.Links.Vester().isEmpty());
    }
};

QTEST_MAIN(TestAnalysisData)
#include "tst_analysisdata.moc"
