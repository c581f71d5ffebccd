// The handbook's seminar cards: the case-history template and the demo cards
// with their histories (see demo/handbook/seminar/README.txt).
#include "datatool.h"

#include "handbook/model/handbookcards.h"

#include "common/model/cp1251.h"
#include "common/model/inifile.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"
#include "common/model/textutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Collects one "card" block of cards.txt. The card fields are filled directly, while the
// diagnosis, note and history lists are joined or converted only in buildDemoSeminar. opened is a
// day offset from today for the creation date, and notes[0] to notes[3] take note1 to note4.
struct DemoSeminarCard
{
    THandbookCartItem card;
    int opened = 0;
    QStringList alDiag, gomDiag, notes[4], history;
};

// RTF source written in UTF-8: every character beyond ASCII becomes "\'hh"
// of code page 1251, as a word processor writes it.
QByteArray rtfBytes(const QString &source)
{
    QByteArray out;
    // The reserve is only an estimate, since each non-ASCII character grows to four bytes.
    out.reserve(source.size() + source.size() / 2);
    for (const QChar c : source) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        // The character is encoded alone, and its first byte is written as two lowercase hex
        // digits. For example, a byte 0xE9 becomes "\'e9".
        const QByteArray b = Cp1251::encode(QStringView(&c, 1));
        out += "\\'" + QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
    }
    return out;
}

// Plain text as RTF text: the three special characters escaped.
QString rtfText(const QString &plain)
{
    QString out;
    for (const QChar c : plain) {
        // Backslash and both braces are escaped so that card data cannot open or close RTF groups
        // or start control words.
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\';
        out += c;
    }
    return out;
}

// A "card N" line starts a new card, and every later "key: value" line goes to the last card.
// Cards are appended to the list without clearing it first.
bool parseCards(const QString &path, QList<DemoSeminarCard> &cards, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + u'"';
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(QStringLiteral("card "))) {
            cards.append(DemoSeminarCard());
            cards.last().card.Num = line.mid(5).trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        // A key line before any "card" line, or a line with no colon, fails the parse.
        if (cards.isEmpty() || colon < 0) {
            *error = QFileInfo(path).fileName() + u':' + QString::number(n + 1) + QStringLiteral(": not understood");
            return false;
        }
        DemoSeminarCard &d = cards.last();
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        // ok turns false for an unknown key or a non-numeric "opened". For example, key "note3"
        // appends to notes[2].
        bool ok = true;
        if (key == u"opened")
            d.opened = value.toInt(&ok);
        else if (key == u"fio")
            d.card.Fio = value;
        else if (key == u"born")
            d.card.DateOfBirth = value;
        else if (key == u"home")
            d.card.HomeAddr = value;
        else if (key == u"work")
            d.card.WorkAddr = value;
        else if (key == u"aldiag")
            d.alDiag << value;
        else if (key == u"gomdiag")
            d.gomDiag << value;
        else if (key == u"history")
            d.history << value;
        else if (key.size() == 5 && key.startsWith(QStringLiteral("note")) && key[4] >= u'1' && key[4] <= u'4')
            d.notes[key[4].unicode() - u'1'] << value;
        else
            ok = false;
        if (!ok) {
            *error = QFileInfo(path).fileName() + u':' + QString::number(n + 1) + QStringLiteral(": bad line");
            return false;
        }
    }
    return true;
}

// The card's case history: a heading, the card's data, then the sections
// ("## " lines) and their paragraphs.
QByteArray historyDocument(const THandbookCartItem &card, const QStringList &history)
{
    // The RTF is built as a QString holding Cyrillic text and is converted to CP1251 escapes only
    // at the end by rtfBytes.
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n"
        "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue160;}\r\n"
        "\\pard\\qc\\sa240\\f1\\fs32\\b\\cf2 ИСТОРИЯ БОЛЕЗНИ\\b0\\cf1\\par\r\n");
    rtf += QStringLiteral("\\pard\\sa60\\f0\\fs24\\b Ф.И.О. пациента: \\b0 ") + rtfText(card.Fio)
        + QStringLiteral("\\par\r\n\\b Карта №: \\b0 ") + rtfText(card.Num) + QStringLiteral("   \\b Начата: \\b0 ")
        + rtfText(card.DateOfCreate) + QStringLiteral("\\par\r\n\\b Возраст: \\b0 ") + rtfText(card.DateOfBirth)
        + QStringLiteral("\\par\r\n");
    // "## " lines become blue Arial headings, and every other line becomes a plain paragraph in
    // the body font.
    for (const QString &line : history) {
        if (line.startsWith(QStringLiteral("## ")))
            rtf += QStringLiteral("\\pard\\sb240\\sa60\\f1\\fs26\\b\\cf2 ") + rtfText(line.mid(3))
                + QStringLiteral("\\b0\\cf1\\f0\\fs24\\par\r\n");
        else
            rtf += QStringLiteral("\\pard\\sa60 ") + rtfText(line) + QStringLiteral("\\par\r\n");
    }
    rtf += QStringLiteral("}\r\n");
    return rtfBytes(rtf);
}

// Writes "cart.templ" (scrambled) and the demo cards into Carts/. The demo's
// cards have names with the digit 9, which the program never draws, so only
// the demo's own files are replaced.
bool buildDemoSeminar(const QString &demoDir, const QString &outDir, QString *error)
{
    const QString src = demoDir + QStringLiteral("/handbook/seminar/");
    QFile templ(src + QStringLiteral("cart.templ.rtf"));
    if (!templ.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + templ.fileName() + u'"';
        return false;
    }
    // CRLF is first reduced to LF and then every LF is widened to CRLF, so mixed line endings come
    // out uniform without doubled CRs.
    const QByteArray plain = rtfBytes(QString::fromUtf8(templ.readAll())
                                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                          .replace(u'\n', QStringLiteral("\r\n")));
    QString reason;
    if (!WriteScrambled(outDir + QStringLiteral("/cart.templ"), plain, &reason)) {
        *error = QStringLiteral("cannot write \"") + outDir + QStringLiteral("/cart.templ\": ") + reason;
        return false;
    }

    QList<DemoSeminarCard> cards;
    if (!parseCards(src + QStringLiteral("cards.txt"), cards, error))
        return false;
    const QString folder = outDir + QStringLiteral("/Carts");
    // The cards are parsed before the Carts folder is created, so a bad cards.txt leaves no folder
    // behind.
    if (!CreatePrivateFolder(folder)) {
        *error = QStringLiteral("cannot create \"") + folder + u'"';
        return false;
    }
    const QDate today = QDate::currentDate();
    for (int i = 0; i < cards.size(); ++i) {
        DemoSeminarCard &d = cards[i];
        THandbookCartItem &card = d.card;
        // The name is "9" followed by the 1-based index padded to eight digits, so the first card
        // is "900000001.ini".
        card.FileName = QStringLiteral("9%1.ini").arg(i + 1, 8, 10, QLatin1Char('0'));
        // A negative "opened" gives a creation date in the past, counted from the day the build
        // runs.
        card.DateOfCreate = today.addDays(d.opened).toString(QStringLiteral("dd.MM.yyyy"));
        card.AlDiag = JoinLines(d.alDiag);
        card.GomDiag = JoinLines(d.gomDiag);
        // notes[k] fills Note1 to Note4 in order, each joined by LF before NoteToStored converts
        // it.
        QString *notes[] = {&card.Note1, &card.Note2, &card.Note3, &card.Note4};
        for (int k = 0; k < 4; ++k)
            *notes[k] = THandbookCards::NoteToStored(d.notes[k].join(u'\n'));
        IniFile ini;
        ini.setPath(folder + u'/' + card.FileName);
        THandbookCards::WriteCard(ini, card);
        const QString rtf = folder + u'/' + card.baseName() + QStringLiteral(".rtf");
        // If the ini save fails, the RTF is not written. The error names the ini path even when it
        // is the RTF write that failed.
        if (!ini.save() || !WriteFileAtomic(rtf, historyDocument(card, d.history), &reason)) {
            *error = QStringLiteral("cannot write the seminar card \"") + ini.path() + u'"';
            return false;
        }
    }
    return true;
}

} // namespace

// Registers the seminar-card build as a step of the demo build.
DATATOOL_REGISTER(DemoStep{56, QStringLiteral("handbook: seminar cards"), buildDemoSeminar})
