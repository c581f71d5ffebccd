// Web archives unpacked for the web view: parts, transfer encodings, code
// pages and the references between the parts.
#include "common/model/cp1251.h"
#include "common/model/mhtarchive.h"

#include <QRandomGenerator>
#include <QtTest>

// Each test parses bytes with TMhtArchive::parse, then checks the parts, the main part or what
// resources() serves. Objects are parsed again and again, so each parse replaces the earlier
// result.
class TestMhtArchive : public QObject
{
    Q_OBJECT

private slots:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("decoded");
        // Hex digits are accepted in either case.
        QTest::newRow("hex bytes") << QByteArray("=C3=F0=e8") << QByteArray("\xC3\xF0\xE8");
        QTest::newRow("soft break CR LF") << QByteArray("ab=\r\ncd") << QByteArray("abcd");
        // Blanks between the "=" and the LF are dropped along with the break.
        QTest::newRow("soft break LF, blanks") << QByteArray("ab= \ncd") << QByteArray("abcd");
        // "=zz" is not a hex escape and stays; the lone "=" at the very end is dropped like a soft
        // break.
        QTest::newRow("stray equals kept") << QByteArray("a=zz=") << QByteArray("a=zz");
        QTest::newRow("hard breaks kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    }

    void quotedPrintable()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, decoded);
        QCOMPARE(DecodeQuotedPrintable(encoded), decoded);
    }

    void multipartArchive()
    {
        const QByteArray html = Cp1251::encode(
            u"<html><body><h1>Грипп</h1><img src=\"img/a.png\"><img src=\"cid:pic2@x\">"
            u"<img src=\"file:///C:/Book/img/a.png\"></body></html>");
        QByteArray qp;
        // Escapes every byte of 0x80 or above, and "=", as =XX. Both are at least 0x10, so there
        // are always two digits; "=" gives "=3D".
        for (char c : html)
            qp += (uchar(c) >= 0x80 || c == '=') ? '=' + QByteArray::number(uchar(c), 16).toUpper() : QByteArray(1, c);
        // The boundary is quoted with "=" inside and parameters sit on tab-continued lines, with a
        // preamble and epilogue around the parts. The three parts are a base64 PNG with a relative
        // location, the quoted-printable page with an absolute file location and a capitalised
        // quoted charset, and a GIF named by Content-ID with no transfer encoding.
        const QByteArray mht = "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\tboundary=\"==B==\";\r\n"
                               "\ttype=\"text/html\"\r\n\r\npreamble\r\n"
                               "--==B==\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                               "Content-Location: img/a.png\r\n\r\n"
                               + QByteArray("PNGDATA").toBase64() + "\r\n"
                               "--==B==\r\nContent-Type: text/html; charset=\"Windows-1251\"\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n"
                               "Content-Location: file:///C:/Book/page.htm\r\n\r\n"
                               + qp + "\r\n"
                               "--==B==\r\nContent-Type: image/gif\r\nContent-ID: <pic2@x>\r\n\r\nGIF\r\n"
                               "--==B==--\r\nepilogue";
        TMhtArchive a;
        a.parse(mht);
        QCOMPARE(a.parts().size(), 3);
        QCOMPARE(a.mainIndex(), 1);  // the page, though not first
        // The charset is unquoted and lowercased.
        QCOMPARE(a.mainPart()->charset, QByteArray("windows-1251"));
        QCOMPARE(a.mainPart()->data, html);
        // The PNG part comes before the page, yet its relative location is resolved against the
        // page's.
        QCOMPARE(a.parts()[0].data, QByteArray("PNGDATA"));
        // A relative location resolves against the page's.
        QCOMPARE(a.parts()[0].location, QStringLiteral("file:///C:/Book/img/a.png"));
        QCOMPARE(a.parts()[2].data, QByteArray("GIF"));

        QString mainPath;
        const auto res = a.resources(&mainPath);
        // The file URL's path, lowercased.
        QCOMPARE(mainPath, QStringLiteral("/c:/book/page.htm"));
        QCOMPARE(res.value(mainPath).mimeType, QByteArray("text/html; charset=windows-1251"));
        QCOMPARE(res.value(QStringLiteral("/c:/book/img/a.png")).data, QByteArray("PNGDATA"));
        // A part with only a Content-ID is served under /cid/ followed by its id.
        QCOMPARE(res.value(QStringLiteral("/cid/pic2@x")).mimeType, QByteArray("image/gif"));
        // Absolute and cid references now name the served paths; relative ones stay.
        const QString served = Cp1251::decode(res.value(mainPath).data);
        // The relative src stays; the browser resolves it against /c:/book/page.htm to the PNG's
        // served path.
        QVERIFY(served.contains(QStringLiteral("src=\"img/a.png\"")));
        QVERIFY(served.contains(QStringLiteral("src=\"/cid/pic2@x\"")));
        QVERIFY(served.contains(QStringLiteral("src=\"/c:/book/img/a.png\"")));
        QVERIFY(served.contains(QStringLiteral("Грипп")));
    }

    void singlePartAndPlainPages()
    {
        TMhtArchive a;
        // A single part: the charset comes from its header, and bare LF line ends are accepted.
        a.parse("Content-Type: text/html; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n\n<p>x</p>\n");
        QCOMPARE(a.parts().size(), 1);
        QCOMPARE(a.mainPart()->charset, QByteArray("koi8-r"));
        QCOMPARE(a.mainPart()->data, QByteArray("<p>x</p>\n"));

        // With no headers at all, the whole input is taken as the page.
        a.parse("<html><body>\xC3\xF0\xE8\xEF\xEF</body></html>");
        QCOMPARE(a.parts().size(), 1);
        QString mainPath;
        const auto res = a.resources(&mainPath);
        // A page that names no code page is taken as Windows Cyrillic.
        QCOMPARE(res.value(mainPath).mimeType, QByteArray("text/html; charset=windows-1251"));
    }

    void archiveCutShort()
    {
        TMhtArchive a;
        // No closing boundary: the last part runs to the end of the data.
        a.parse("Content-Type: multipart/related; boundary=b\n\n--b\nContent-Type: text/html\n\n<p>one</p>\n--b\n"
                "Content-Type: text/html\n\n<p>two");
        QCOMPARE(a.parts().size(), 2);
        QCOMPARE(a.parts()[1].data, QByteArray("<p>two"));
        // An empty boundary gives at most one part.
        a.parse("Content-Type: multipart/related; boundary=\n\n");
        QVERIFY(a.parts().size() <= 1);
        a.parse(QByteArray());
        // Even empty input gives one part, so mainPart has something to point at.
        QCOMPARE(a.parts().size(), 1);
    }

    // References are rewritten as whole addresses: with a "#" or "?" tail,
    // in unquoted attributes and CSS, never inside a longer address.
    void referenceForms()
    {
        const QByteArray mht = "Content-Type: multipart/related; boundary=b\n\n"
                               "--b\nContent-Type: text/html\nContent-Location: file:///book/a.htm\n\n"
                               "<a href=\"file:///book/b.htm#top\">1</a><a href=file:///book/b.htm?x=1>2</a>"
                               "<a href='file:///book/b.htm.bak'>3</a><div style=\"background:url(cid:pic)\">"
                               "cid:pic</div>\n"
                               "--b\nContent-Type: text/html\nContent-Location: file:///book/b.htm\n\n<p>b</p>\n"
                               "--b\nContent-Type: image/png\nContent-ID: <pic>\n\nPNG\n--b--\n";
        TMhtArchive a;
        a.parse(mht);
        QString mainPath;
        const auto res = a.resources(&mainPath);
        // The first HTML part is the main one, although b.htm is HTML too.
        QCOMPARE(mainPath, QStringLiteral("/book/a.htm"));
        // The plain text "cid:pic" is rewritten as well, so rewriting is not limited to
        // attributes; ".bak" is left alone because the address continues.
        QCOMPARE(res.value(mainPath).data,
                 QByteArray("<a href=\"/book/b.htm#top\">1</a><a href=/book/b.htm?x=1>2</a>"
                            "<a href='file:///book/b.htm.bak'>3</a><div style=\"background:url(/cid/pic)\">"
                            "/cid/pic</div>"));
    }

    // An archive of many parts that name each other (found by fuzzing: every
    // address was replaced over every page in turn, minutes for a few MB)
    // is served with every reference rewritten.
    void manyParts()
    {
        constexpr int Parts = 20000;
        QByteArray mht = "Content-Type: multipart/related; boundary=b\r\n\r\n";
        // Each part links to the next and the last to the first, so p19999 points at p0.
        for (int i = 0; i < Parts; ++i)
            mht += "--b\r\nContent-Type: text/html\r\nContent-Location: file:///p" + QByteArray::number(i)
                + ".htm\r\n\r\n<a href=\"file:///p" + QByteArray::number((i + 1) % Parts) + ".htm\">n</a>\r\n";
        mht += "--b--\r\n";
        TMhtArchive a;
        a.parse(mht);
        QCOMPARE(a.parts().size(), Parts);
        QString mainPath;
        const auto res = a.resources(&mainPath);
        QCOMPARE(res.size(), Parts);
        QCOMPARE(mainPath, QStringLiteral("/p0.htm"));
        QCOMPARE(res.value(QStringLiteral("/p19999.htm")).data, QByteArray("<a href=\"/p0.htm\">n</a>"));
        QCOMPARE(res.value(mainPath).data, QByteArray("<a href=\"/p1.htm\">n</a>"));
    }

    // Damaged archives give what could be read and never crash.
    void damagedArchives()
    {
        // The start parameter names the main part by Content-ID <m>. The page ends in a soft
        // break, and a nested multipart/alternative holds the base64 part "QUJD".
        const QByteArray valid = "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=\"b\"; start=\"<m>\"\n\n"
                                 "--b\nContent-Type: text/html; charset=windows-1251\nContent-ID: <m>\n"
                                 "Content-Transfer-Encoding: quoted-printable\n\n<p>=C0=E1 cid:p</p>=\n\n"
                                 "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\nContent-ID: <p>\n"
                                 "Content-Transfer-Encoding: base64\n\nQUJD\n--c--\n--b--\n";
        // A fixed seed makes any failing round repeat.
        QRandomGenerator rng(7);
        TMhtArchive a;
        for (int round = 0; round < 2000; ++round) {
            QByteArray data = valid;
            // At least one edit per round; the bound is drawn again at each check.
            for (int e = 0; e < 1 + int(rng.bounded(6)); ++e) {
                const int at = int(rng.bounded(data.size()));
                if (rng.bounded(2))
                    data[at] = "\n-:;=\"<>b"[rng.bounded(10)];
                else
                    data.remove(at, 1 + int(rng.bounded(8)));
            }
            a.parse(data);
            QString mainPath;
            // resources is also run on the damaged result.
            a.resources(&mainPath);
            // Whatever the input, the main index must lie inside the parts.
            QVERIFY(a.mainIndex() < a.parts().size());
        }
        a.parse(valid);
        // The nested part is flattened into parts()[1], with its base64 decoded.
        QCOMPARE(a.parts().size(), 2);
        QCOMPARE(a.mainIndex(), 0);
        QCOMPARE(a.parts()[1].data, QByteArray("ABC"));
    }
};

QTEST_GUILESS_MAIN(TestMhtArchive)
#include "tst_mhtarchive.moc"
