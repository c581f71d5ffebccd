// The reception file: exact writing, tolerant reading, damaged input.
#include "cardfile/model/receptionfile.h"

#include "common/model/cp1251.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reception files are stored as Windows-1251, so expected file bytes are built through this
// encoder.
QByteArray cp(const QString &s)
{
    return Cp1251::encode(s);
}

// One line per reception: date|time|kind|plan|complaint|preps|dailyctrl4.
QString summary(const TCartItem &card)
{
    // Each row contains only the complaint, preparations and last daily-control fields among the
    // text fields, which keeps the expected strings short.
    QStringList out;
    for (const auto &r : card.Receptions)
        out << QStringList{r->Date, r->Time, QString(r->Kind), r->Planned ? QStringLiteral("P") : QStringLiteral("R"),
                           r->Complaint, r->Preps, r->DailyCtrl4}
                   .join(u'|');
    return out.join(u'\n');
}

// A reception with a different text in every field.
void fillAll(TReceptionItem &r, const QString &tag)
{
    r.Date = QStringLiteral("05.03.2024");
    r.Time = QStringLiteral("09:40");
    r.Kind = u'2';
    r.Planned = false;
    int i = 0;
    // ReceptionTextFields is walked as a table of member pointers. Each value is numbered so that
    // no two fields match, and each carries '=', ';', '|', a literal backslash-n and Cyrillic, to
    // test how they are written and read.
    for (const auto &f : ReceptionTextFields)
        r.*(f.field) = tag + QStringLiteral(" поле ") + QString::number(++i) + QStringLiteral(" a=b;c|d\\nе");
}

} // namespace

class TestReceptionFile : public QObject
{
    Q_OBJECT

private slots:
    // The exact layout: key order, every key written, CR LF, an empty line per block.
    void writesTheExactLayout()
    {
        TCartItem card;
        auto r = std::make_unique<TReceptionItem>();
        r->Date = QStringLiteral("01.02.2024");
        r->Time = QStringLiteral("10:15");
        r->Kind = u'0';
        r->Planned = true;
        // "\\n" is a backslash followed by n, not a line break, and must be written through
        // unchanged.
        r->Complaint = QStringLiteral("Головная боль\\nтошнота");
        r->Preps = QStringLiteral("Sulph.*30;Nux-v.");
        card.append(std::move(r));
        // Each block opens with "###", lists all keys in a fixed order even when a value is empty,
        // and ends with an empty line. Only the Cyrillic part needs the Windows-1251 encoder.
        QByteArray expected = "DATA\r\n###\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=0\r\nPLAN=1\r\n" +
                              cp(QStringLiteral("COMPLAINT=Головная боль\\nтошнота\r\n")) +
                              "ANAMNES=\r\nQUESFULL=\r\nQUESVESTER=\r\nQUESPIM=\r\nSYMPS=\r\nPREPS=Sulph.*30;Nux-v.\r\n"
                              "ANALYSE1=\r\nANALYSE2=\r\nANALYSE2SK=\r\nANALYSE3=\r\nANALYSE1DO1=\r\nANALYSE1DO2=\r\n"
                              "ANALYSE1DO3=\r\nANALYSEADDED=\r\nDAILYINFO=\r\nDAILYCTRL1=\r\nDAILYCTRL2=\r\n"
                              "DAILYCTRL3=\r\nDAILYCTRL4=\r\n\r\n";
        QCOMPARE(SerializeReceptions(card), expected);
        TCartItem empty;
        // A card with no receptions still gets the header line.
        QCOMPARE(SerializeReceptions(empty), QByteArray("DATA\r\n"));
    }

    // Every field of several receptions survives writing and reading, in order.
    void roundTripsEveryField()
    {
        TCartItem card;
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_unique<TReceptionItem>();
            fillAll(*r, QStringLiteral("прием%1").arg(i));
            // Only the second reception is planned, and the kinds are '0', '1' and '2', so every
            // reception differs in every field.
            r->Planned = i == 1;
            r->Kind = QChar(u'0' + i);
            card.append(std::move(r));
        }
        card.Receptions[2]->Complaint.clear();  // empty values stay empty
        TCartItem back;
        ParseReceptions(SerializeReceptions(card), back);
        QCOMPARE(back.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TReceptionItem &a = *card.Receptions[i];
            const TReceptionItem &b = *back.Receptions[i];
            QCOMPARE(b.Date, a.Date);
            QCOMPARE(b.Time, a.Time);
            QCOMPARE(b.Kind, a.Kind);
            QCOMPARE(b.Planned, a.Planned);
            for (const auto &f : ReceptionTextFields)
                QCOMPARE(b.*(f.field), a.*(f.field));
            // Each parsed reception points back at the card it was read into.
            QCOMPARE(b.Owner, &back);
        }
    }

    // Raw line breaks in a value can never split a reception or forge a key.
    void rawLineBreaksAreEscaped()
    {
        TCartItem card;
        auto r = std::make_unique<TReceptionItem>();
        // Holds a CR LF pair, a lone LF and a lone CR, plus text that would look like a block
        // start and a key if it were split into lines.
        r->DailyInfo = QStringLiteral("день 1\r\n###\r\nPREPS=Lyc.\nконец\rещё");
        card.append(std::move(r));
        TCartItem back;
        ParseReceptions(SerializeReceptions(card), back);
        QCOMPARE(back.Count(), 1);
        // Each line break, of any of the three forms, comes back as the two characters backslash
        // and n. So "###" and "PREPS=" stay inside the value.
        QCOMPARE(back.Receptions[0]->DailyInfo, QStringLiteral("день 1\\n###\\nPREPS=Lyc.\\nконец\\nещё"));
        // The forged key set nothing.
        QVERIFY(back.Receptions[0]->Preps.isEmpty());
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // The block leaves Complaint, Preps and DailyCtrl4 to each row.
        const QByteArray block = "###\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=3\r\nPLAN=0\r\n";
        QTest::newRow("only DATA") << QByteArray("DATA\r\n") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
        // A line is split at its first '=' only, so the value keeps the later one.
        QTest::newRow("first = splits") << "DATA\r\n" + block + "COMPLAINT=a=b\r\n"
                                        << QStringLiteral("01.02.2024|10:15|3|R|a=b||");
        // Lines before the first "###" start no reception, and their keys set nothing.
        QTest::newRow("text before first ### is no reception")
            << "garbage\r\nCOMPLAINT=lost\r\nDATA\r\n" + block + "PREPS=Sulph.*30\r\n"
            << QStringLiteral("01.02.2024|10:15|3|R||Sulph.*30|");
        QTest::newRow("no DATA line") << block + "PREPS=x\r\n" << QStringLiteral("01.02.2024|10:15|3|R||x|");
        // Traced: DATE is cut to 10 characters, "01.02.2024 12:00" becoming "01.02.2024". TIME is
        // also cut to 10, "10:15:33.123456" becoming "10:15:33.1". TYPE keeps one character, "21"
        // becoming "2".
        QTest::newRow("long date, time and type are cut")
            << QByteArray("###\r\nDATE=01.02.2024 12:00\r\nTIME=10:15:33.123456\r\nTYPE=21\r\n")
            << QStringLiteral("01.02.2024|10:15:33.1|2|R|||");
        // Rows without DATE or TIME show them empty and Kind '1', which comes from the
        // default-constructed fresh reception in readingRules.
        QTest::newRow("PLAN is 1 exactly") << QByteArray("###\r\nPLAN=1\r\n###\r\nPLAN=01\r\n###\r\nPLAN=yes\r\n")
                                           << QStringLiteral("||1|P|||\n||1|R|||\n||1|R|||");
        // Keys are matched case-sensitively, so "preps=b" is ignored and the last "PREPS=c" wins.
        QTest::newRow("later key wins, unknown and lower-case keys set nothing")
            << QByteArray("###\r\nPREPS=a\r\nFOO=1\r\npreps=b\r\nPREPS=c\r\n") << QStringLiteral("||1|R||c|");
        // The bare "PREPS" line clears the earlier value; "nonsense" is an unknown key.
        QTest::newRow("line without = is a key with an empty value")
            << QByteArray("###\r\nPREPS=a\r\nPREPS\r\nnonsense\r\n") << QStringLiteral("||1|R|||");
        QTest::newRow("empty TYPE keeps the default") << QByteArray("###\r\nTYPE=\r\n") << QStringLiteral("||1|R|||");
        // LF and lone CR both end a line, and a last line with no line end is still read.
        QTest::newRow("LF, lone CR, no final line end")
            << QByteArray("DATA\n###\nPREPS=a\r###\rDAILYCTRL4=z") << QStringLiteral("||1|R||a|\n||1|R|||z");
        QTest::newRow("blanks are kept") << QByteArray("###\r\nCOMPLAINT= a \r\n") << QStringLiteral("||1|R| a ||");
        // "### " with a trailing blank is an ordinary line, so "PREPS=a" falls before the first
        // real block and sets nothing.
        QTest::newRow("### with blanks is not a block")
            << QByteArray("### \r\nPREPS=a\r\n###\r\n") << QStringLiteral("||1|R|||");
        QTest::newRow("Windows-1251 text") << "###\r\n" + cp(QStringLiteral("COMPLAINT=Жжение, хуже ночью\r\n"))
                                           << QStringLiteral("||1|R|Жжение, хуже ночью||");
    }

    // Lines the reader does not understand come back where they stood, and
    // what it does understand is written in the stored layout.
    void unknownLinesAreWrittenBackInPlace_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("complaint");
        const QByteArray head = "DATA\r\n###\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=1\r\nPLAN=0\r\n";
        // The keys that follow ANAMNES in the stored order, ending with the block's empty line.
        const QByteArray keys = "QUESFULL=\r\nQUESVESTER=\r\nQUESPIM=\r\nSYMPS=\r\nPREPS=\r\nANALYSE1=\r\n"
                                "ANALYSE2=\r\nANALYSE2SK=\r\nANALYSE3=\r\nANALYSE1DO1=\r\nANALYSE1DO2=\r\n"
                                "ANALYSE1DO3=\r\nANALYSEADDED=\r\nDAILYINFO=\r\nDAILYCTRL1=\r\nDAILYCTRL2=\r\n"
                                "DAILYCTRL3=\r\nDAILYCTRL4=\r\n\r\n";
        const QByteArray complaint = cp(QStringLiteral("COMPLAINT=Головная боль, хуже\r\n"));
        const QByteArray rest = cp(QStringLiteral("утром и к вечеру\r\n"));
        // The continuation line has no '=' and is not a known key. It is kept and written back
        // right after COMPLAINT, so the saved bytes equal the input, while Complaint holds only
        // the first half.
        QTest::newRow("a value broken over two lines")
            << head + complaint + rest + "ANAMNES=\r\n" + keys << head + complaint + rest + "ANAMNES=\r\n" + keys
            << QStringLiteral("Головная боль, хуже");
        // " утром " with its blanks is not a known key, so the whole line is kept as it stood.
        QTest::newRow("the broken half with a blank and an = in it")
            << head + complaint + cp(QStringLiteral(" утром = хуже\r\n")) + "ANAMNES=\r\n" + keys
            << head + complaint + cp(QStringLiteral(" утром = хуже\r\n")) + "ANAMNES=\r\n" + keys
            << QStringLiteral("Головная боль, хуже");
        // keys.chopped(2) drops the closing empty line. On saving, "note" moves to just after the
        // DATA header, the foreign keys keep their places, and the block gets its closing empty
        // line back.
        QTest::newRow("keys of another version, lines before the first block")
            << "note\r\nDATA\r\n###\r\nX-DOCTOR=1\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=1\r\nPLAN=0\r\n" +
                   complaint + "ANAMNES=\r\n" + keys.chopped(2) + "EXTRA=2\r\n"
            << "DATA\r\nnote\r\n###\r\nX-DOCTOR=1\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=1\r\nPLAN=0\r\n" +
                   complaint + "ANAMNES=\r\n" + keys.chopped(2) + "EXTRA=2\r\n\r\n"
            << QStringLiteral("Головная боль, хуже");
        // ANAMNES is missing from the input. It is written after "junk", which stays right after
        // COMPLAINT, its neighbour in the input.
        QTest::newRow("a missing key is written, the kept line after its neighbour")
            << head + complaint + "junk\r\n" + keys << head + complaint + "junk\r\nANAMNES=\r\n" + keys
            << QStringLiteral("Головная боль, хуже");
    }

    void unknownLinesAreWrittenBackInPlace()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        QFETCH(QString, complaint);
        TCartItem card;
        ParseReceptions(file, card);
        QCOMPARE(card.Count(), 1);
        QCOMPARE(card.Receptions[0]->Complaint, complaint);
        QCOMPARE(SerializeReceptions(card), saved);
        // Kept through the card window's copies as well.
        TCartItem copy;
        // ExtraHeadLines is copied separately; setReceptions is given only the reception.
        copy.ExtraHeadLines = card.ExtraHeadLines;
        copy.setReceptions({card.Receptions[0].get()});
        QCOMPARE(SerializeReceptions(copy), saved);
        TCartItem again;
        ParseReceptions(saved, again);
        // The saved form reads back and saves identically, so it is a fixed point.
        QCOMPARE(SerializeReceptions(again), saved);
    }

    // A file a text editor saved as UTF-8 with the byte-order mark reads as
    // UTF-8 (whole or in pieces); the next save writes Windows-1251.
    void utf8FileWithMark_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const QString text = QStringLiteral("DATA\r\n###\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=2\r\nPLAN=0\r\n"
                                            "COMPLAINT=Жжение, хуже ночью\r\nPREPS=Сера*30\r\n");
        const QString summaryText = QStringLiteral("01.02.2024|10:15|2|R|Жжение, хуже ночью|Сера*30|");
        // EF BB BF is the UTF-8 byte-order mark.
        QTest::newRow("UTF-8 with the mark") << "\xEF\xBB\xBF" + text.toUtf8() << summaryText;
        QTest::newRow("Windows-1251") << cp(text) << summaryText;
        // Without the mark the UTF-8 bytes are decoded one byte per character as Windows-1251. The
        // expected text is built that same way.
        QTest::newRow("UTF-8 bytes without the mark read as Windows-1251")
            << text.toUtf8() << QStringLiteral("01.02.2024|10:15|2|R|") + Cp1251::decode(QStringLiteral("Жжение, хуже ночью").toUtf8()) +
                                    u'|' + Cp1251::decode(QStringLiteral("Сера*30").toUtf8()) + u'|';
        QTest::newRow("the mark alone") << QByteArray("\xEF\xBB\xBF") << QString();
        // The 10-character date limit counts characters after decoding, not bytes. TYPE keeps the
        // whole two-byte "Ж".
        QTest::newRow("a long date in UTF-8 is cut by characters")
            << "\xEF\xBB\xBF" + QStringLiteral("###\r\nDATE=01.02.2024 г.\r\nTYPE=Ж\r\n").toUtf8()
            << QStringLiteral("01.02.2024||Ж|R|||");
        // Only the first mark is the file's; a second one belongs to the line.
        QTest::newRow("a second mark starts no visit")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF###\r\nDATE=01.02.2024\r\n\xF1\xE0\xEB") << QString();
    }

    void utf8FileWithMark()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        TCartItem whole;
        TReceptionItem fresh;
        // The reader fills the card and takes the fresh reception as the starting values of each
        // new reception. finish() flushes the last unterminated line.
        ReceptionFileReader reader(whole, fresh);
        reader.feed(file);
        reader.finish();
        QCOMPARE(summary(whole), expected);
        TCartItem pieces;
        ReceptionFileReader bytewise(pieces, fresh);
        // Feeding one byte at a time splits the mark and every two-byte UTF-8 character across
        // calls, yet must give the same receptions.
        for (qsizetype i = 0; i < file.size(); ++i)
            bytewise.feed(QByteArrayView(file).sliced(i, 1));
        bytewise.finish();
        QCOMPARE(summary(pieces), expected);
        const QByteArray saved = SerializeReceptions(whole);
        QVERIFY(saved.startsWith("DATA\r\n"));
        if (!expected.isEmpty())
            QVERIFY(saved.contains(cp(expected.section(u'|', 4, 4))));
        // What was saved reads back as the same visits and saves the same.
        TCartItem again;
        ParseReceptions(saved, again);
        QCOMPARE(again.Count(), whole.Count());
        QCOMPARE(SerializeReceptions(again), saved);
    }

    void readingRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        // A new reception starts from today and now; fixtures without DATE/TIME
        // would otherwise depend on the clock.
        TCartItem card;
        TReceptionItem fresh;
        ReceptionFileReader reader(card, fresh);
        reader.feed(file);
        reader.finish();
        QCOMPARE(summary(card), expected);
    }

    // Damaged files: whatever bytes come, reading ends, never crashes, and
    // feeding the text in pieces gives what feeding it whole gives.
    void damagedFilesAreRead()
    {
        TCartItem good;
        for (int i = 0; i < 6; ++i) {
            auto r = std::make_unique<TReceptionItem>();
            fillAll(*r, QString::number(i));
            good.append(std::move(r));
        }
        const QByteArray base = SerializeReceptions(good);
        // A fixed seed gives the same damaged inputs on every run.
        QRandomGenerator rng(20240501);
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes = base;
            // Between 1 and 20 edits per round, each one picked from five kinds: overwrite a byte,
            // truncate, insert a separator or '=', insert up to 63 copies of one byte, or remove
            // up to 199 bytes.
            const int edits = 1 + rng.bounded(20);
            for (int e = 0; e < edits; ++e) {
                // Position 0 when the bytes are empty, so bounded() is never called with zero.
                const int at = bytes.isEmpty() ? 0 : rng.bounded(int(bytes.size()));
                switch (rng.bounded(5)) {
                case 0: if (!bytes.isEmpty()) bytes[at] = char(rng.bounded(256)); break;
                case 1: bytes.truncate(at); break;
                case 2: bytes.insert(at, rng.bounded(2) ? "\r\n###\r\n" : "="); break;
                case 3: bytes.insert(at, QByteArray(rng.bounded(64), char(rng.bounded(256)))); break;
                case 4: bytes.remove(at, rng.bounded(200)); break;
                }
            }
            TCartItem whole;
            ParseReceptions(bytes, whole);
            TCartItem pieces;
            TReceptionItem fresh;
            // The comparison with whole relies on the fresh reception being initialised for this
            // card, so that new receptions start from the same values in both paths.
            InitReception(&pieces, fresh);
            ReceptionFileReader reader(pieces, fresh);
            for (qsizetype at = 0; at < bytes.size();) {
                // Pieces of 1 to 40 bytes, the last one cut to what remains.
                const qsizetype n = qMin<qsizetype>(1 + rng.bounded(40), bytes.size() - at);
                reader.feed(QByteArrayView(bytes).sliced(at, n));
                at += n;
            }
            reader.finish();
            QCOMPARE(summary(pieces), summary(whole));
            // Each reception begins at a "###", so there can be no more receptions than
            // occurrences of it.
            QVERIFY(whole.Count() <= bytes.count("###"));
            // Saving what was read, kept lines included, settles after one round.
            TCartItem again, third;
            // The first save of damaged input may still change the layout, so stability is checked
            // from the second save on.
            ParseReceptions(SerializeReceptions(whole), again);
            QCOMPARE(again.Count(), whole.Count());
            const QByteArray twice = SerializeReceptions(again);
            ParseReceptions(twice, third);
            QCOMPARE(SerializeReceptions(third), twice);
        }
    }

    // A file of nothing but lone CRs or binary noise is read in one pass.
    void hostileShapes()
    {
        TCartItem card;
        // Four MiB of lone CRs are that many empty lines, and none of them starts a reception.
        ParseReceptions(QByteArray(4 << 20, '\r'), card);
        QCOMPARE(card.Count(), 0);
        QByteArray noise(1 << 20, Qt::Uninitialized);
        QRandomGenerator rng(7);
        for (auto &c : noise)
            c = char(rng.bounded(256));
        // The same card is reused, since it received no receptions above.
        ParseReceptions(QByteArray("###\r\nCOMPLAINT=" + noise), card);
        QCOMPARE(card.Count(), 1);
    }

    // A 50 MB value is kept whole when read from disk in blocks.
    void fiftyMegabyteLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("1.dat"));
        // 50 << 20 is 52,428,800 bytes.
        QByteArray value(50 << 20, 'x');
        value[0] = '\xc0';  // "А"
        value[value.size() - 1] = 'z';
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("DATA\r\n###\r\nANAMNES=");
            f.write(value);
            f.write("\r\nPREPS=Calc.\r\n\r\n###\r\nPREPS=Lyc.\r\n");
        }
        // Frees the 50 MB buffer before reading.
        value.clear();
        TCartItem card;
        TReceptionItem fresh;
        // Returns true when the file was read, feeding it to the reader block by block.
        QVERIFY(ReadReceptionFile(path, card, fresh));
        QCOMPARE(card.Count(), 2);
        const QString &a = card.Receptions[0]->Anamnes;
        // Windows-1251 is one byte per character, so the character count equals the byte count.
        QCOMPARE(a.size(), qsizetype(50 << 20));
        QCOMPARE(a.front(), QChar(u'А'));
        QCOMPARE(a.back(), QChar(u'z'));
        QCOMPARE(card.Receptions[0]->Preps, QStringLiteral("Calc."));
        QCOMPARE(card.Receptions[1]->Preps, QStringLiteral("Lyc."));
    }

    void newAndCopiedReceptions()
    {
        TCartItem card;
        TReceptionItem r;
        r.Complaint = QStringLiteral("old");
        r.Kind = u'3';
        // InitReception resets every field, whatever the reception held before: today's date as
        // dd.MM.yyyy, the time as HH:mm, Kind '1', not planned, empty texts, and the given card as
        // Owner.
        InitReception(&card, r);
        QCOMPARE(r.Date, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(QTime::fromString(r.Time, QStringLiteral("HH:mm")).isValid());
        QCOMPARE(r.Kind, QChar(u'1'));
        QVERIFY(!r.Planned);
        QVERIFY(r.Complaint.isEmpty());
        QCOMPARE(r.Owner, &card);

        fillAll(r, QStringLiteral("x"));
        TCartItem other;
        TReceptionItem copy;
        // The copy gets the new owner and equal field values. Changing one afterwards leaves the
        // source unchanged.
        CopyReception(&other, r, copy);
        QCOMPARE(copy.Owner, &other);
        QCOMPARE(copy.DailyCtrl3, r.DailyCtrl3);
        copy.DailyCtrl3 += u'!';
        QVERIFY(copy.DailyCtrl3 != r.DailyCtrl3);
    }

    void typeNames_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<QString>("name");
        QTest::newRow("reception 0") << QChar(u'0') << false << QStringLiteral("Первичный");
        QTest::newRow("reception 3") << QChar(u'3') << false << QStringLiteral("По записи");
        // The same kind digit names a different type for an appointment than for a reception: '0'
        // is "Первичный" for one and "Повторный" for the other.
        QTest::newRow("appointment 0") << QChar(u'0') << true << QStringLiteral("Повторный");
        QTest::newRow("appointment 2") << QChar(u'2') << true << QStringLiteral("По записи");
        // For appointments only kinds '0' to '2' have names; anything else, including a non-digit,
        // gives an empty string.
        QTest::newRow("appointment 3 out of range") << QChar(u'3') << true << QString();
        QTest::newRow("not a digit") << QChar(u'x') << false << QString();
    }

    void typeNames()
    {
        QFETCH(QChar, kind);
        QFETCH(bool, planned);
        QFETCH(QString, name);
        TReceptionItem r;
        r.Kind = kind;
        r.Planned = planned;
        QCOMPARE(r.typeName(), name);
    }
};

QTEST_GUILESS_MAIN(TestReceptionFile)
#include "tst_receptionfile.moc"
