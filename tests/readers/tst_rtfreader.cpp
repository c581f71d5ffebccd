// The RTF reader: text, formatting, tables and pictures of small documents,
// the end of the first document, and damaged input.
#include "common/model/rtfreader.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the character format of the first match of text, or a default format when it is absent,
// so checks fail instead of crashing. The cursor goes one past the match start because a cursor's
// charFormat is that of the character before it. At selectionStart() it would report the preceding
// character's format.
QTextCharFormat formatAt(QTextDocument &doc, const QString &text)
{
    const QTextCursor c = doc.find(text);
    if (c.isNull())
        return {};
    QTextCursor at(&doc);
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

// Returns the block format of the paragraph holding the first match, or a default block format
// when the text is not found.
QTextBlockFormat blockOf(QTextDocument &doc, const QString &text)
{
    const QTextCursor c = doc.find(text);
    return c.isNull() ? QTextBlockFormat() : c.block().blockFormat();
}

// Produces a 4 by 3 red PNG as hex digits, the form in which a \pict group carries its data.
QByteArray pngHex()
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toHex();
}

// A picture that packs small (one colour, a few lines) but unpacks large.
QByteArray largePngHex(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    // A blue line is drawn on every hundredth row, so a 4000-row picture gets 40 of them. The PNG
    // stays small while still unpacking to width times height pixels.
    for (int y = 0; y < height; y += 100)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toHex();
}

// Lists the picture characters in document order, one entry per character. Several pictures with
// an equal format inside one fragment still count separately.
QList<QTextImageFormat> picturesOf(const QTextDocument &doc)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())  // equal neighbours share a fragment
                for (int i = 0; i < it.fragment().length(); ++i)
                    out << it.fragment().charFormat().toImageFormat();
    return out;
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row is RTF input and the raw text it should give, with paragraph ends written as \n.
    void plainText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << QByteArray("{\\rtf1 One\\par Two\\par}") << QStringLiteral("One\nTwo\n");
        // \'xx escapes are single bytes, decoded in the code page named by \ansicpg.
        QTest::newRow("cp1251 from ansicpg")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c3\\'f0\\'e8\\'ef\\'ef}") << QStringLiteral("Грипп");
        // The same byte e9 reads as é under f0, which has no \fcharset, and as й under f1 with
        // \fcharset204. The font in force therefore picks the code page.
        QTest::newRow("cp1251 from the font's charset")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset204 Times;}}"
                          "\\f0 \\'e9 \\f1 \\'e9}")
            << QStringLiteral("é й");
        QTest::newRow("unicode with fallback skipped")
            << QByteArray("{\\rtf1\\uc1 \\u1040?\\u-3856?{\\uc2 \\u1041\\'3f\\'3fX}}") << QString(QChar(0x0410)) + QChar(0xF0F0) + QStringLiteral("БX");
        // \~ becomes a no-break space, and \emdash and \bullet become U+2014 and U+2022. The
        // optional hyphen \- leaves nothing.
        QTest::newRow("escapes and symbols")
            << QByteArray("{\\rtf1 a\\{b\\}c\\\\d\\~e\\emdash\\bullet\\-f}")
            << QStringLiteral("a{b}c\\d") + QChar(0xA0) + QStringLiteral("e") + QChar(0x2014) + QChar(0x2022)
                   + QStringLiteral("f");
        QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}")
                                      << QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b\tc");
        // Font, colour and style tables, info, \* destinations and the header all drop out, and a
        // field keeps only its \fldrslt text.
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
                          "{\\info{\\title T}{\\author A}}{\\*\\generator W;}{\\*\\unknownthing zzz}{\\header H}"
                          "Body{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}.}")
            << QStringLiteral("Bodylink.");
        // \v hides text until its group ends or \v0 appears, so "hidden" and "c" are dropped.
        QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << QStringLiteral("abd");
        QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\*\\blob\\bin4 }{}\\}b}") << QStringLiteral("ab");
        // Reading stops at the brace that closes the first document, so the second document and
        // the garbage after it are ignored.
        QTest::newRow("document followed by garbage")
            << QByteArray("{\\rtf1 First}{\\rtf1 Second}\x01\x02 garbage {{{") << QStringLiteral("First");
        // Input that ends with groups still open is accepted and keeps the text read so far.
        QTest::newRow("cut short shows what was read") << QByteArray("{\\rtf1 Half {\\b way") << QStringLiteral("Half way");
        QTest::newRow("leading blanks") << QByteArray("\r\n {\\rtf1 x}") << QStringLiteral("x");
    }

    void plainText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        QString error;
        // read() reports failure through its return value and fills error, which the failure
        // message shows.
        QVERIFY2(TRtfReader::read(rtf, &doc, &error), qPrintable(error));
        // Raw text keeps line separators and no-break spaces apart from
        // paragraph ends and blanks.
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, u'\n'), text);
    }

    void notRtf()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old"));
        QString error;
        // A failed read empties the document, dropping "old", and sets the error to notRtfText().
        // Empty input fails too.
        QVERIFY(!TRtfReader::read("plain text", &doc, &error));
        QCOMPARE(error, TRtfReader::notRtfText());
        QVERIFY(doc.isEmpty());
        QVERIFY(!TRtfReader::read(QByteArray(), &doc, &error));
    }

    void characterFormatting()
    {
        QTextDocument doc;
        // \fs counts half points, so \fs20 is 10 points and \fs32 is 16. The colour table starts
        // with an empty entry before its first ;, so \cf1 is red and \cb2 is blue.
        QVERIFY(TRtfReader::read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                                 "\\f0\\fs20 plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} "
                                 "{\\cf1 red} {\\cb2 blue} {\\f1\\fs32 mono} x{\\super 2} {\\b\\i both\\plain reset}}",
                                 &doc));
        QCOMPARE(formatAt(doc, QStringLiteral("plain")).fontPointSize(), 10.0);
        QCOMPARE(formatAt(doc, QStringLiteral("plain")).fontFamilies().toStringList(), QStringList{u"Arial"_s});
        QCOMPARE(formatAt(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, QStringLiteral("plain")).fontWeight(), int(QFont::Normal));
        QVERIFY(formatAt(doc, QStringLiteral("italic")).fontItalic());
        QVERIFY(formatAt(doc, QStringLiteral("under")).fontUnderline());
        QVERIFY(formatAt(doc, QStringLiteral("gone")).fontStrikeOut());
        QCOMPARE(formatAt(doc, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
        QCOMPARE(formatAt(doc, QStringLiteral("blue")).background().color(), QColor(0, 0, 255));
        QCOMPARE(formatAt(doc, QStringLiteral("mono")).fontFamilies().toStringList(), QStringList{u"Courier New"_s});
        QCOMPARE(formatAt(doc, QStringLiteral("mono")).fontPointSize(), 16.0);
        QCOMPARE(formatAt(doc, QStringLiteral("2")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QVERIFY(formatAt(doc, QStringLiteral("both")).fontItalic());
        // \plain inside the group drops the italic set by \i for the text after it.
        QVERIFY(!formatAt(doc, QStringLiteral("reset")).fontItalic());
        // A group restores what it changed.
        QCOMPARE(formatAt(doc, QStringLiteral("x")).fontWeight(), int(QFont::Normal));
    }

    void paragraphFormatting()
    {
        QTextDocument doc;
        // Twips become pixels at 15 per pixel: \li1440 is 96, \ri720 is 48, \fi-360 is -24, \sb300
        // is 20 and \sa150 is 10.
        QVERIFY(TRtfReader::read("{\\rtf1\\pard\\qc Centre\\par\\pard\\qr\\li1440\\ri720\\fi-360\\sb300\\sa150 Right\\par"
                                 "\\pard\\qj Just\\par\\pard\\tx720\\tx2880 Tabs\\par\\pard Last}",
                                 &doc));
        QCOMPARE(blockOf(doc, QStringLiteral("Centre")).alignment(), Qt::AlignHCenter);
        const QTextBlockFormat right = blockOf(doc, QStringLiteral("Right"));
        QCOMPARE(right.alignment(), Qt::AlignRight);
        QCOMPARE(right.leftMargin(), 96.0);  // 1440 twips = 1 inch
        QCOMPARE(right.rightMargin(), 48.0);
        QCOMPARE(right.textIndent(), -24.0);
        QCOMPARE(right.topMargin(), 20.0);
        QCOMPARE(right.bottomMargin(), 10.0);
        QCOMPARE(blockOf(doc, QStringLiteral("Just")).alignment(), Qt::AlignJustify);
        QCOMPARE(blockOf(doc, QStringLiteral("Tabs")).tabPositions().size(), 2);
        // \pard resets the paragraph, so Last is left aligned after the justified paragraph.
        QCOMPARE(blockOf(doc, QStringLiteral("Last")).alignment(), Qt::AlignLeft);
    }

    // A bullet, a tab, then the text: the text starts at the paragraph's
    // indent, as the writers of such documents show it.
    void hangingIndentTab()
    {
        QTextDocument doc;
        // With zero margin, x is measured from the left edge. \li1440 with \fi-720 puts the bullet
        // at 48 px, and the tab then jumps to the paragraph indent at 96 px.
        doc.setDocumentMargin(0);
        QVERIFY(TRtfReader::read("{\\rtf1\\pard\\li1440\\fi-720 \\bullet\\tab Text\\par}", &doc));
        doc.setTextWidth(600);
        doc.size();  // lays the document out
        const QTextCursor text = doc.find(QStringLiteral("Text"));
        QTextLayout *layout = text.block().layout();
        const QTextLine line = layout->lineAt(0);
        // cursorToX() is relative to the block's layout, so the layout's own position is added to
        // get a document x.
        const qreal x = line.cursorToX(text.selectionStart() - text.block().position()) + layout->position().x();
        QCOMPARE(qRound(x), 96);  // 1440 twips
    }

    void tables()
    {
        QTextDocument doc;
        QVERIFY(TRtfReader::read("{\\rtf1 Before\\par"
                                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A1\\cell B1\\cell\\row"
                                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A2\\par more\\cell B2\\cell\\row"
                                 "\\pard After\\par}",
                                 &doc));
        // The table is the first QTextTable among the root frame's child frames.
        QTextTable *table = nullptr;
        for (QTextFrame *f : doc.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable *>(f);
        QVERIFY(table);
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        // Selects a cell from its first to its last cursor position; paragraph breaks inside it
        // come back as U+2029.
        auto cellText = [&](int r, int c) {
            QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
            cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cur.selectedText();
        };
        QCOMPARE(cellText(0, 0), QStringLiteral("A1"));
        QCOMPARE(cellText(0, 1), QStringLiteral("B1"));
        // The \par inside the second row's first cell gives that cell two paragraphs.
        QCOMPARE(cellText(1, 0), QStringLiteral("A2") + QChar(QChar::ParagraphSeparator) + QStringLiteral("more"));
        QCOMPARE(cellText(1, 1), QStringLiteral("B2"));
        const QString text = doc.toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("Before")));
        QVERIFY(text.contains(QStringLiteral("After")));
        QVERIFY(text.indexOf(QStringLiteral("B2")) < text.indexOf(QStringLiteral("After")));
        // A row with more cells than the first widens the table.
        QVERIFY(TRtfReader::read("{\\rtf1\\trowd\\cellx100\\intbl a\\cell\\row\\trowd\\cellx100\\cellx200\\cellx300"
                                 "\\intbl b\\cell c\\cell d\\cell\\row}",
                                 &doc));
        QVERIFY(doc.toPlainText().contains(u'd'));
        // A long table, with a document that ends inside it and one that goes on after it.
        for (const QByteArray &tail : {QByteArray("}"), QByteArray("\\pard After\\par}")}) {
            // Builds 300 rows, each holding a cell r<n> and a cell x. The "}" tail ends the
            // document inside the table, while the other tail leaves it and adds a paragraph.
            QByteArray rtf = "{\\rtf1 ";
            for (int r = 0; r < 300; ++r)
                rtf += "\\trowd\\cellx1000\\cellx2000\\intbl r" + QByteArray::number(r) + "\\cell x\\cell\\row";
            QVERIFY(TRtfReader::read(QByteArray(rtf + tail), &doc));
            table = nullptr;
            for (QTextFrame *f : doc.rootFrame()->childFrames())
                table = table ? table : qobject_cast<QTextTable *>(f);
            QVERIFY(table);
            QCOMPARE(table->rows(), 300);
            QCOMPARE(cellText(299, 0), u"r299"_s);
            const QString plain = doc.toPlainText();
            // r299 precedes the x that follows it, so the last row's cells keep their order.
            QVERIFY(plain.indexOf(u"r299"_s) < plain.indexOf(u"x"_s, plain.indexOf(u"r299"_s)));
            // After appears only with the longer tail, whose size is above 1.
            QCOMPARE(plain.contains(u"After"_s), tail.size() > 1);
        }
    }

    void pictures()
    {
        QTextDocument doc;
        // \shppict holds the PNG, and the \nonshppict alternative is skipped, so exactly one
        // picture is read. \picwgoal600 is 40 px wide.
        const QByteArray rtf = "{\\rtf1 A{\\*\\shppict{\\pict\\pngblip\\picwgoal600\\pichgoal450 " + pngHex()
                               + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}B}";
        QVERIFY(TRtfReader::read(rtf, &doc));
        QTextCursor c(&doc);
        // Position 2 is just after the picture, so charFormat() returns the picture's format.
        c.setPosition(2);
        const QTextImageFormat img = c.charFormat().toImageFormat();
        QVERIFY(img.isValid());
        QCOMPARE(img.width(), 40.0);  // 600 twips
        QCOMPARE(img.height(), 30.0);
        // The picture is stored as an image resource under the name in its format.
        QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>().isNull());
        QCOMPARE(doc.characterCount(), 4);  // A, picture, B and the final paragraph mark
    }

    // A picture is kept at the size it is drawn at, whatever it unpacks to;
    // the pictures of a document unpack to a bounded number of pixels in
    // all, and those beyond show as placeholders of their drawn size.
    void largePicturesAreBounded()
    {
        // Each picture is 4000 by 4000, or 16,000,000 pixels. decoded is how many such pictures
        // fit in MaxDecodedPicturePixels, and two more than that are written so the budget runs
        // out.
        const int side = 4000;
        const QByteArray hex = largePngHex(side, side);
        // Keeping the hex under 400 KiB shows that the bound is on unpacked pixels, not on input
        // size.
        QVERIFY(hex.size() < 400 * 1024);
        const int decoded = int(TRtfReader::MaxDecodedPicturePixels / (qint64(side) * side));
        QVERIFY(decoded >= 1);
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < decoded + 2; ++i)
            rtf += "{\\pict\\pngblip\\picwgoal3000\\pichgoal1500 " + hex + "}";
        rtf += "}";
        QTextDocument doc;
        QVERIFY(TRtfReader::read(rtf, &doc));
        const QList<QTextImageFormat> pictures = picturesOf(doc);
        QCOMPARE(pictures.size(), decoded + 2);
        QSet<QString> names;
        for (int i = 0; i < pictures.size(); ++i) {
            // A picture of 3000 by 1500 twips is drawn at 200 by 100 px.
            QCOMPARE(pictures[i].width(), 200.0);  // 3000 twips
            QCOMPARE(pictures[i].height(), 100.0);
            const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(pictures[i].name())).value<QImage>();
            QVERIFY(!image.isNull());
            // Even within the budget, the stored image is no larger than the size it is drawn at.
            QVERIFY2(image.width() <= 200 && image.height() <= 100,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(i).arg(image.width()).arg(image.height())));
            names << pictures[i].name();
        }
        // One picture each, then one placeholder shared by the rest.
        QCOMPARE(names.size(), decoded + 1);
        // The two pictures beyond the budget share one placeholder name.
        QCOMPARE(pictures[decoded].name(), pictures[decoded + 1].name());
    }

    void documentEnd_data()
    {
        // documentEnd() returns the offset just past the brace closing the first document, 0 while
        // that has not come yet, and -1 for input that is not RTF. For example, {\rtf1 a} is 9
        // bytes, so its end is 9.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("end");
        QTest::newRow("complete") << QByteArray("{\\rtf1 a}tail") << 9;
        QTest::newRow("escaped braces") << QByteArray("{\\rtf1 \\}\\{}x") << 12;
        // After \bin3 and its blank, }}} are three data bytes; the next two braces close the
        // groups at 19.
        QTest::newRow("braces in binary data") << QByteArray("{\\rtf1 {\\bin3 }}}}}x") << 19;
        QTest::newRow("incomplete") << QByteArray("{\\rtf1 {a}") << 0;
        QTest::newRow("too short to tell") << QByteArray("{\\rt") << 0;
        QTest::newRow("not rtf") << QByteArray("hello") << -1;
        QTest::newRow("leading blanks") << QByteArray("  {\\rtf1}") << 9;
        QTest::newRow("binary after a blank") << QByteArray("{\\rtf1 \\bin2 }}}x") << 16;
        // Without a blank, the data starts right after the number: \bin2 takes }} and the third }
        // ends at 15.
        QTest::newRow("binary after no blank") << QByteArray("{\\rtf1 \\bin2}}}x") << 15;
        // A negative count skips nothing, so the first } ends at 15. The same holds for \binx2,
        // which is a different control word.
        QTest::newRow("negative binary count") << QByteArray("{\\rtf1 \\bin-2 }x") << 15;
        QTest::newRow("longer word than bin") << QByteArray("{\\rtf1 \\binx2 }x") << 15;
        // \b followed by - with no digits still ends at the next }, offset 11.
        QTest::newRow("minus without digits") << QByteArray("{\\rtf1 \\b-}x") << 11;
    }

    void documentEnd()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, end);
        QCOMPARE(TRtfReader::documentEnd(data), qsizetype(end));
        // Fed in pieces, cut anywhere (inside a control word, a number or
        // "\\bin" data), the end is the same.
        for (int piece : {1, 2, 3, 5}) {
            TRtfEndScanner scanner;
            qsizetype got = 0;
            // Feeding stops once feed() returns nonzero. The value is an offset into the whole
            // input, so it equals the one-piece result.
            for (qsizetype at = 0; at < data.size() && got == 0; at += piece)
                got = scanner.feed(QByteArrayView(data).sliced(at, qMin<qsizetype>(piece, data.size() - at)));
            QCOMPARE(got, qsizetype(end));
        }
    }

    // Random and mutated input never crashes or hangs the reader, and it
    // always stops where documentEnd() says the document ends.
    void damagedInput()
    {
        // A fixed seed makes each run try the same inputs.
        QRandomGenerator rng(20240611);
        const QByteArray valid =
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}{\\colortbl;\\red9\\green9\\blue9;}"
            "\\pard\\qc\\b \\'c0\\'e1 \\u1044?\\b0\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
            "\\pard{\\*\\shppict{\\pict\\pngblip "
            + pngHex() + "}}\\li720\\fi-360 text\\tab more\\line end\\par{\\field{\\*\\fldinst X}{\\fldrslt y}}}";
        // The alphabet is bytes drawn from RTF syntax; sizeof minus 1 leaves out the terminating 0
        // byte.
        static const char alphabet[] = "{}\\'0123456789abcdefrtfparcellrowintbluxbin- ;\n";
        QTextDocument doc;
        for (int round = 0; round < 3000; ++round) {
            QByteArray data;
            // Every third round is random alphabet bytes after an RTF opening. Other rounds make 1
            // to 8 edits to the valid document: overwrite a byte, insert an alphabet byte, or
            // remove 1 to 5 bytes.
            if (round % 3 == 0) {
                data = "{\\rtf1 ";
                const int n = int(rng.bounded(400));
                for (int i = 0; i < n; ++i)
                    data += alphabet[rng.bounded(int(sizeof alphabet) - 1)];
            } else {
                data = valid;
                const int edits = 1 + int(rng.bounded(8));
                for (int e = 0; e < edits; ++e) {
                    const int at = int(rng.bounded(data.size()));
                    switch (rng.bounded(3)) {
                    case 0: data[at] = char(rng.bounded(256)); break;
                    case 1: data.insert(at, alphabet[rng.bounded(int(sizeof alphabet) - 1)]); break;
                    default: data.remove(at, 1 + int(rng.bounded(5))); break;
                    }
                }
            }
            // The result is ignored, since damaged input may be rejected; only that read returns
            // matters.
            TRtfReader::read(data, &doc);
            // Byte by byte the scanner finds the end it finds in one piece.
            TRtfEndScanner scanner;
            qsizetype got = 0;
            for (qsizetype i = 0; i < data.size() && got == 0; ++i)
                got = scanner.feed(QByteArrayView(data).sliced(i, 1));
            QCOMPARE(got, TRtfReader::documentEnd(data));
        }
        // Pathological shapes.
        const QList<QByteArray> extremes = {
            "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "}",
            "{\\rtf1 \\bin2147483647 x}",
            "{\\rtf1 \\u99999999999999 \\uc2147483647 \\fs-2147483648 \\li999999999999 x}",
            "{\\rtf1 " + QByteArray("\\intbl x\\cell ").repeated(2000) + "\\row}",
            "{\\rtf1 \\trowd" + QByteArray("\\cellx9").repeated(500) + "\\intbl" + QByteArray("\\cell").repeated(500) + "}",
            "{\\rtf1 {\\pict\\pngblip " + QByteArray(20000, 'f') + "}}",
            "{\\rtf1{\\fonttbl" + QByteArray("{\\f1 a;}").repeated(5000) + "}\\f1 x}",
            "{\\rtf1 \\" + QByteArray(5000, 'a') + "-" + QByteArray(5000, '9') + " x}",
        };
        // The extremes are 100000 nested groups, a maximal \bin count, numbers beyond the int
        // range, cells without \trowd, 500 cells in one row, 20000 hex digits that are no PNG,
        // 5000 fonts, and a 5000-letter control word with a 5000-digit parameter. read() must
        // succeed on each.
        for (const QByteArray &data : extremes) {
            QVERIFY(TRtfReader::read(data, &doc));
            TRtfReader::documentEnd(data);
        }
        // doc holds the last extreme, whose x must survive the long control word before it.
        QVERIFY(doc.toPlainText().contains(u'x'));
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
