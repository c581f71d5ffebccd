// Line-break escapes, splitting and the other text utilities.
#include "common/model/textutil.h"

#include <QtTest>

class TestTextUtil : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("display");
        // A CR LF pair and a lone CR are each stored as the two-character escape, and a lone LF is
        // dropped; the escape always comes back as CR LF, so "a\rb\r" returns as "a\r\nb\r\n", and
        // for display each escape becomes " | ".
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\\nb") << QStringLiteral("a\r\nb")
                               << QStringLiteral("a | b");
        QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QStringLiteral("a\\nb\\n")
                                 << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a | b | ");
        QTest::newRow("lone LF dropped") << QStringLiteral("a\nb") << QStringLiteral("ab") << QStringLiteral("ab")
                                         << QStringLiteral("ab");
        QTest::newRow("no breaks") << QStringLiteral("Жалобы") << QStringLiteral("Жалобы") << QStringLiteral("Жалобы")
                                   << QStringLiteral("Жалобы");
    }

    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, back);
        QFETCH(QString, display);
        QCOMPARE(EscapeLineBreaks(text), stored);
        QCOMPARE(UnescapeLineBreaks(stored), back);
        QCOMPARE(EscapedToDisplay(stored), display);
    }

    void lineLists()
    {
        // A backslash followed by n, the stored line-break escape, not a newline character.
        const QString n = QStringLiteral("\\n");
        // The four-entry list gives a, escape, b, escape: an empty entry adds no separator of its
        // own, while a trailing empty entry leaves an escape at the end.
        QCOMPARE(JoinLines({QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}), u"a" + n + u"b" + n);
        QCOMPARE(JoinLines({QStringLiteral("a"), QStringLiteral("b")}), u"a" + n + u"b");
        QCOMPARE(JoinLines({}), QString());
        // A trailing escape adds no final empty piece, but two escapes in a row keep an empty
        // piece between them, and a leading escape gives a leading empty piece.
        QCOMPARE(SplitLines(u"a" + n + u"b" + n), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(SplitLines(u"a" + n + n + u"b"), QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
        QCOMPARE(SplitLines(n + u"x"), QStringList({QString(), QStringLiteral("x")}));
        QCOMPARE(SplitLines(QString()), QStringList());
    }

    void splitToArray_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty inner piece kept, trailing dropped")
            << QStringLiteral("1,2,,3,") << QStringList{QStringLiteral("1"), QStringLiteral("2"), QString(), QStringLiteral("3")};
        QTest::newRow("leading separator") << QStringLiteral(",a") << QStringList{QString(), QStringLiteral("a")};
        QTest::newRow("no separator") << QStringLiteral("abc") << QStringList{QStringLiteral("abc")};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void splitToArray()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        // Both outputs start with an old entry to show that they are cleared before filling, and
        // both calls return the number of pieces.
        TDinArray arr{QStringLiteral("stale")};
        QCOMPARE(SplitToArray(text, u',', arr), pieces.size());
        QCOMPARE(arr, pieces);
        QStringList list{QStringLiteral("old")};
        QCOMPARE(SplitToList(text, u',', list), pieces.size());
        QCOMPARE(list, pieces);
    }

    void parseIdTriple_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::newRow("good") << QStringLiteral("12*3*7") << 12 << 3 << 7;
        // Any count of pieces other than three sets all three values to -1.
        QTest::newRow("two pieces") << QStringLiteral("12*3") << -1 << -1 << -1;
        QTest::newRow("four pieces") << QStringLiteral("1*2*3*4") << -1 << -1 << -1;
        // With three pieces, each piece that is not a number becomes -1 on its own while the
        // others are still parsed.
        QTest::newRow("bad middle") << QStringLiteral("12*a*7") << 12 << -1 << 7;
        QTest::newRow("empty piece") << QStringLiteral("1**3") << 1 << -1 << 3;
        QTest::newRow("empty") << QString() << -1 << -1 << -1;
    }

    void parseIdTriple()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        int x = 0, y = 0, z = 0;
        ParseIdTriple(text, x, y, z);
        QCOMPARE(x, a);
        QCOMPARE(y, b);
        QCOMPARE(z, c);
    }

    void getPiece_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const QString t = QStringLiteral("x|y|z");
        const QString bar = QStringLiteral("|");
        // Pieces are counted from 1; an index of 0, one past the last piece, or empty text gives
        // the default.
        QTest::newRow("first") << t << bar << 1 << QStringLiteral("x");
        QTest::newRow("last") << t << bar << 3 << QStringLiteral("z");
        QTest::newRow("beyond") << t << bar << 4 << QStringLiteral("def");
        QTest::newRow("zero") << t << bar << 0 << QStringLiteral("def");
        QTest::newRow("empty text") << QString() << bar << 1 << QStringLiteral("def");
        QTest::newRow("long separator") << QStringLiteral("a::b::c") << QStringLiteral("::") << 2 << QStringLiteral("b");
        // An empty piece that exists returns an empty string, not the default.
        QTest::newRow("empty last piece") << QStringLiteral("a|") << bar << 2 << QString();
    }

    void getPiece()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(GetPiece(text, sep, index, QStringLiteral("def")), expected);
    }

    void replacing()
    {
        // Inserted text is not searched again, so "aaa" becomes exactly six a's, and an empty
        // search string leaves the text unchanged.
        QCOMPARE(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaaaa"));
        QCOMPARE(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
        // A line feed becomes CR LF unless a CR already stands before it.
        QCOMPARE(ReplaceUnlessAfter(QStringLiteral("\na\r\nb\nc"), QStringLiteral("\n"), QStringLiteral("\r\n"), u'\r'),
                 QStringLiteral("\na\r\nb\r\nc"));
        // Only the first separator splits, so the rest keeps its "="; with no separator the head
        // is the whole text and the tail is empty.
        const auto [head, tail] = SplitAtFirst(QStringLiteral("k=v=w"), QStringLiteral("="));
        QCOMPARE(head, QStringLiteral("k"));
        QCOMPARE(tail, QStringLiteral("v=w"));
        const auto [whole, none] = SplitAtFirst(QStringLiteral("kv"), QStringLiteral("="));
        QCOMPARE(whole, QStringLiteral("kv"));
        QVERIFY(none.isEmpty());
    }

    void smallUtilities()
    {
        QVERIFY(ConsistsOf(QStringLiteral("0451"), QStringLiteral("0123456789")));
        QVERIFY(!ConsistsOf(QStringLiteral("04a"), QStringLiteral("0123456789")));
        // Empty text does not count as consisting of the allowed characters.
        QVERIFY(!ConsistsOf(QString(), QStringLiteral("0123456789")));
        QCOMPARE(JoinArray({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, QStringLiteral(", ")),
                 QStringLiteral("a, b"));
        // A count larger than the list just joins every entry.
        QCOMPARE(JoinArray({QStringLiteral("a")}, 5, QStringLiteral(",")), QStringLiteral("a"));
        QCOMPARE(PrefixWords(QStringLiteral("a b"), QStringLiteral("+")), QStringLiteral("+a +b"));
        // An unclosed "(" removes everything to the end, and a ")" with no "(" before it is kept.
        QCOMPARE(RemoveBracketed(QStringLiteral("a (b) c (d")), QStringLiteral("a  c "));
        QCOMPARE(RemoveBracketed(QStringLiteral("x) (y)")), QStringLiteral("x) "));
        // Nesting is not tracked: the first ")" closes the first "(", so "((a)" goes and "b)c" is
        // left.
        QCOMPARE(RemoveBracketed(QStringLiteral("((a)b)c")), QStringLiteral("b)c"));
        QCOMPARE(CharsToLines(QStringLiteral("abc")), QStringLiteral("a\rb\rc"));
        QCOMPARE(PadText(QStringLiteral("ab"), 4, true, u'0'), QStringLiteral("00ab"));
        QCOMPARE(PadText(QStringLiteral("ab"), 4, false, u'.'), QStringLiteral("ab.."));
        // Text longer than the width is cut to its first four characters, even when padding would
        // go on the left.
        QCOMPARE(PadText(QStringLiteral("abcdef"), 4, true, u'0'), QStringLiteral("abcd"));
        // The characters ; / | & and CR LF are all removed.
        QCOMPARE(RemoveSeparators(QStringLiteral("a;b/c|d&e\r\nf")), QStringLiteral("abcdef"));
    }

    void splitWords()
    {
        TDinArray words;
        QCOMPARE(SplitWords(QStringLiteral("Sulph. Calc.\tNux"), words), 3);
        // Each word keeps the whitespace that follows it.
        QCOMPARE(words, QStringList({QStringLiteral("Sulph. "), QStringLiteral("Calc.\t"), QStringLiteral("Nux")}));
        // A second space becomes a piece of its own, and a trailing space leaves a final empty
        // piece; empty input gives one empty piece.
        QCOMPARE(SplitWords(QStringLiteral("a  b ")),
                 QStringList({QStringLiteral("a "), QStringLiteral(" "), QStringLiteral("b "), QString()}));
        QCOMPARE(SplitWords(QString()), QStringList({QString()}));
    }
};

// Builds a main without any application object, since these functions only handle strings.
QTEST_APPLESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
