// The markup: stripping, the rich-text renderer and the list item painter.
#include "common/model/markup.h"
#include "common/ui/markupdelegate.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// One letter per character: n none, b bold, i italic, u underline; upper case when red.
QString formatCodes(const QTextBlock &block)
{
    QString codes;
    QTextCursor c(block);
    // block.length() counts the block separator, so the loop stops one short. The cursor goes to
    // position i + 1 because charFormat reports the format of the character just before the
    // cursor.
    for (int i = 0; i < block.length() - 1; ++i) {
        c.setPosition(block.position() + i + 1);
        const QTextCharFormat f = c.charFormat();
        // Bold wins over italic, and italic over underline, so a character with several styles
        // shows only the first.
        QChar code = f.fontWeight() >= QFont::Bold ? u'b' : f.fontItalic() ? u'i' : f.fontUnderline() ? u'u' : u'n';
        // Red counts only when a foreground brush was set, not for a default colour.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().color() == MarkupRed())
            code = code.toUpper();
        codes += code;
    }
    return codes;
}

// Counts the pixels of the whole image that satisfy pred.
int countPixels(const QImage &img, const std::function<bool(QColor)> &pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += pred(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Red must have red above 150 with green and blue below 110, so dark text never counts as red.
bool reddish(QColor c)
{
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}

// Dark grey needs all three channels below 110, so red pixels, with red above 150, never count
// here.
bool darkGrey(QColor c)
{
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

} // namespace

class TestMarkup : public QObject
{
    Q_OBJECT

private slots:
    void stripMarkup()
    {
        // Only the upper-case tags B, I, U and R are removed; "<b>" and "<X>" stay as text.
        QCOMPARE(StripMarkup(QStringLiteral("<R>[По <R>Орвелу]")), QStringLiteral("[По Орвелу]"));
        QCOMPARE(StripMarkup(QStringLiteral("<B>a<I>b<U>c<R>d<b>e<X>")), QStringLiteral("abcd<b>e<X>"));
    }

    void addMarkupLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("codes");
        // A delimiter right after "<R>" falls back to the colour before it.
        QTest::newRow("red after bracket") << QStringLiteral("<R>[По <R>Орвелу]") << QStringLiteral("[По Орвелу]")
                                           << QStringLiteral("nnnnNNNNNNn");
        // Bold covers "Nux-v", 5 characters, because the hyphen does not end the word. It stops at
        // ".", leaving ". Puls." plain.
        QTest::newRow("style to the delimiter") << QStringLiteral("<B>Nux-v. Puls.") << QStringLiteral("Nux-v. Puls.")
                                                << QStringLiteral("bbbbbnnnnnnn");
        // The letters of "Sulph" and "Calc" are red, and "Calc" is also bold. The ". " between
        // them and the final "." carry neither.
        QTest::newRow("red to the end, style per word")
            << QStringLiteral("<R>Sulph. <B>Calc.") << QStringLiteral("Sulph. Calc.") << QStringLiteral("NNNNNnnBBBBn");
        QTest::newRow("style replaces style") << QStringLiteral("<I>Ars<U>X") << QStringLiteral("ArsX")
                                              << QStringLiteral("iiiu");
        // "Голова" takes the underline on all 6 letters, and the comma ends it.
        QTest::newRow("cyrillic is no delimiter") << QStringLiteral("<U>Голова, боль") << QStringLiteral("Голова, боль")
                                                  << QStringLiteral("uuuuuunnnnnn");
        QTest::newRow("lower-case tag is text") << QStringLiteral("<b>x") << QStringLiteral("<b>x")
                                                << QStringLiteral("nnnn");
    }

    void addMarkupLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(QString, codes);
        QTextDocument doc;
        // One call must yield exactly one block, whose text has the tags removed.
        AddMarkupLine(&doc, text);
        QCOMPARE(doc.blockCount(), 1);
        QCOMPARE(doc.firstBlock().text(), plain);
        QCOMPARE(formatCodes(doc.firstBlock()), codes);
    }

    void addMarkupLineAppendsLines()
    {
        QTextDocument doc;
        // The empty first line fills the document's initial block. That is why three calls give
        // three blocks and the text starts with a line break.
        AddMarkupLine(&doc, QString());
        AddMarkupLine(&doc, QStringLiteral("<R>a b"));
        AddMarkupLine(&doc, QStringLiteral("c"));
        QCOMPARE(doc.blockCount(), 3);
        QCOMPARE(doc.toPlainText(), QStringLiteral("\na b\nc"));
        // In "a b" both letters are red and the space between them is not.
        QCOMPARE(formatCodes(doc.findBlockByNumber(1)), QStringLiteral("NnN"));
        // Red ends with its line.
        QCOMPARE(formatCodes(doc.findBlockByNumber(2)), QStringLiteral("n"));
    }

    void itemRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("codes");  // per word, as in formatCodes
        // Red lasts to the end of the item, while bold applies only to "Calc.".
        QTest::newRow("red continues, bold ends") << QStringLiteral("<R>Sulph. <B>Calc.")
                                                  << QStringList{QStringLiteral("Sulph. "), QStringLiteral("Calc.")}
                                                  << QStringLiteral("NB");
        QTest::newRow("bold first word only") << QStringLiteral("<B>Nux-v. Puls.")
                                              << QStringList{QStringLiteral("Nux-v. "), QStringLiteral("Puls.")}
                                              << QStringLiteral("bn");
        QTest::newRow("second tag replaces style") << QStringLiteral("<U><B>x") << QStringList{QStringLiteral("x")}
                                                   << QStringLiteral("b");
        // "<R>" after a style tag is not read as a tag, so it stays in the first run's text.
        QTest::newRow("red only in first place") << QStringLiteral("<B><R>x y")
                                                 << QStringList{QStringLiteral("<R>x "), QStringLiteral("y")}
                                                 << QStringLiteral("bn");
        // Red and a style may both lead, giving "x" in red italic.
        QTest::newRow("red then style") << QStringLiteral("<R><I>x") << QStringList{QStringLiteral("x")}
                                        << QStringLiteral("I");
        // A tag after "(" or "*" still styles that word, and the prefix joins its run.
        QTest::newRow("bracket and star prefix") << QStringLiteral("(<B>Lyc.) *<I>Sep.")
                                                 << QStringList{QStringLiteral("(Lyc.) "), QStringLiteral("*Sep.")}
                                                 << QStringLiteral("bi");
        // Only two leading tags are read. The third, "<U>", stays in the text, and italic from
        // "<I>" applies.
        QTest::newRow("third tag is text") << QStringLiteral("<B><I><U>x") << QStringList{QStringLiteral("<U>x")}
                                           << QStringLiteral("i");
    }

    void itemRuns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QString, codes);
        // Each run carries a word with its trailing blank, its style and its colour; black is the
        // colour given for unmarked text.
        const auto runs = MarkupItemRuns(text, Qt::black);
        QCOMPARE(runs.size(), words.size());
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs[i].text, words[i]);
            // The letters are indexed by the style's integer value, so the test relies on the
            // order none, bold, italic, underline.
            static const char16_t letters[] = u"nbiu";
            QChar code = letters[int(runs[i].style)];
            if (runs[i].color == MarkupRed())
                code = code.toUpper();
            QCOMPARE(code, codes[i]);
        }
    }

    void drawMarkupItemPaints()
    {
        QImage img(300, 24, QImage::Format_RGB32);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        const QString item = QStringLiteral("Sulph. <R>Calc.");
        {
            QPainter p(&img);
            DrawMarkupItem(&p, img.rect(), item, font, Qt::black, Qt::white);
        }
        // split is the pen position after "Sulph. ". The left part should show only dark text and
        // the right part only red.
        const int split = QFontMetrics(font).horizontalAdvance(QStringLiteral("Sulph. "));
        const QImage left = img.copy(0, 0, split, img.height());
        const QImage right = img.copy(split, 0, img.width() - split, img.height());
        QVERIFY(countPixels(left, darkGrey) > 20);
        QCOMPARE(countPixels(left, reddish), 0);
        QVERIFY(countPixels(right, reddish) > 20);
        QCOMPARE(countPixels(right, darkGrey), 0);
        // Bold markup must make the measured width exceed the plain width of the same stripped
        // text.
        QVERIFY(MarkupItemWidth(QStringLiteral("<B>Nux-v. Puls."), font)
                > QFontMetrics(font).horizontalAdvance(QStringLiteral("Nux-v. Puls.")));
    }

    void delegateKeepsCheckBoxes()
    {
        QListWidget list;
        list.setItemDelegate(new TMarkupDelegate(&list));
        auto *item = new QListWidgetItem(QStringLiteral("<R>Sulph."), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        list.resize(200, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        // Grabbing the shown list shows that the delegate paints the red markup.
        const QImage shot = list.grab().toImage();
        QVERIFY(countPixels(shot, reddish) > 10);
        QVERIFY(!shot.isNull());

        // The option is built the way the style builds one for a checkable item, so subElementRect
        // yields the check box a user would click.
        QStyleOptionViewItem opt;
        opt.initFrom(list.viewport());
        opt.rect = list.visualItemRect(item);
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &list);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
        // The click checks the item, so check-box input still reaches the item through the
        // delegate.
        QCOMPARE(item->checkState(), Qt::Checked);
    }
};

QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
