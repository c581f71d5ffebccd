/*
 * Turns UTF-8 sources into the readers' Windows-1251 data files. Each builder reads its sources,
 * encodes names through encodeNoted so that characters the code page lacks are reported, and
 * collects TReaderRecord entries. The encyclopedia, book and handbook builders also render one
 * block per record: RTF articles, section lists or MHT pages. Offsets are worked out from
 * TReaderFileWriter::indexSize before indexPart is written, so each record's field3 points at the
 * 32-bit length that opens its block. Any error stops the build and sets *error, while lost
 * characters only add warnings.
 */
#include "readerpack.h"

#include "readers/model/readerfilewriter.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"
#include "common/model/safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ReaderPack {

namespace {

// Decodes the whole file as UTF-8. On failure *error gets the path and Qt's reason, and *text is
// left untouched.
bool readText(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + QStringLiteral("\": ") + f.errorString();
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

// Notes the characters of text that the code page cannot hold (each once).
void noteLost(const QString &text, const QString &record, QStringList *warnings)
{
    // With no warnings list the text is not scanned at all.
    if (!warnings)
        return;
    QList<char32_t> lost;
    // Code points beyond 0xFFFF are counted as lost outright, because the QChar test can only take
    // a single 16-bit unit.
    for (const char32_t c : text.toUcs4())
        if ((c > 0xFFFF || !Cp1251::representable(QChar(char16_t(c)))) && !lost.contains(c))
            lost.append(c);
    if (!lost.isEmpty())
        warnings->append(record + QStringLiteral(": characters outside Windows-1251 written as \"?\": ")
                         + QString::fromUcs4(lost.constData(), lost.size()));
}

// Warnings are noted before encoding. The record label is used only in the message.
QByteArray encodeNoted(const QString &text, const QString &record, QStringList *warnings)
{
    noteLost(text, record, warnings);
    return Cp1251::encode(text);
}

// Returns only regular files matching *.txt, sorted by name and given as full paths. A missing
// folder and an empty match both return an empty list with *error set, and callers treat the empty
// list as failure.
QStringList sourceFiles(const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        *error = QStringLiteral("no folder \"") + folder + u'"';
        return {};
    }
    QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = dir.filePath(f);
    if (files.isEmpty())
        *error = QStringLiteral("no *.txt files in \"") + folder + u'"';
    return files;
}

// ---- articles ---------------------------------------------------------------

const char *const RtfHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
    "{\\fonttbl{\\f0\\froman\\fcharset204 DejaVu Serif;}{\\f1\\fswiss\\fcharset204 DejaVu Sans;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red170\\green20\\blue20;\\red20\\green70\\blue130;\\red100\\green100\\blue100;}"
    "{\\info{\\title article}}"
    "\\viewkind4\\f0\\fs24\n";

// Inline markup of one line: **bold**, *italic*, __underlined__, !!red!!.
QByteArray inlineToRtf(const QString &line)
{
    QByteArray out;
    // Each style is a toggle, so the same marker opens and closes it. Styles still open at the end
    // of the line are closed there.
    bool bold = false, italic = false, underline = false, red = false;
    QString run;
    // Plain text is gathered and escaped in one piece just before each control word, so the
    // markers themselves never reach the output.
    auto flushRun = [&] {
        out += rtfEscape(run);
        run.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QStringView rest = QStringView(line).mid(i);
        // Two-character markers are tested before the single '*', so "**" means bold rather than
        // two italic toggles. The ++i skips the marker's second character. For example, "***x***"
        // turns bold on, then italic, and at "***" turns bold off and then italic off.
        if (rest.startsWith(u"**")) {
            flushRun();
            bold = !bold;
            out += bold ? "\\b " : "\\b0 ";
            ++i;
        } else if (rest.startsWith(u"__")) {
            flushRun();
            underline = !underline;
            out += underline ? "\\ul " : "\\ulnone ";
            ++i;
        } else if (rest.startsWith(u"!!")) {
            flushRun();
            red = !red;
            out += red ? "\\cf2 " : "\\cf0 ";
            ++i;
        } else if (rest.startsWith(u'*')) {
            flushRun();
            italic = !italic;
            out += italic ? "\\i " : "\\i0 ";
        } else {
            run += line[i];
        }
    }
    flushRun();
    // Closing leftover toggles keeps a missing closing marker from spilling into the next
    // paragraph or table cell.
    if (bold)
        out += "\\b0 ";
    if (italic)
        out += "\\i0 ";
    if (underline)
        out += "\\ulnone ";
    if (red)
        out += "\\cf0 ";
    return out;
}

QStringList tableCells(const QString &line)
{
    // Outer pipes are optional: "| a | b |" and "a | b" both give ["a", "b"]. An empty cell
    // between two pipes stays as an empty string.
    QString inner = line.trimmed();
    if (inner.startsWith(u'|'))
        inner.remove(0, 1);
    if (inner.endsWith(u'|'))
        inner.chop(1);
    QStringList cells = inner.split(u'|');
    for (QString &c : cells)
        c = c.trimmed();
    return cells;
}

QByteArray tableToRtf(const QList<QStringList> &rows)
{
    // columns starts at 1, so an empty row list cannot divide by zero. The widest row sets the
    // count, and shorter rows get empty cells through value(c).
    qsizetype columns = 1;
    for (const auto &r : rows)
        columns = qMax(columns, r.size());
    // The 9000 twips are shared equally. \cellx takes each cell's right edge, shifted by the
    // 100-twip left offset. With 3 columns the width is 3000 and the edges are 3100, 6100 and
    // 9100.
    const int width = 9000 / int(columns);
    QByteArray out;
    for (int r = 0; r < rows.size(); ++r) {
        out += "\\trowd\\trgaph80\\trleft100";
        for (int c = 1; c <= columns; ++c)
            out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx"
                   + QByteArray::number(100 + c * width);
        out += "\n";
        for (int c = 0; c < columns; ++c) {
            out += "\\pard\\intbl\\f0\\fs22 ";
            // The first row is the header row and is set in bold.
            if (r == 0)
                out += "\\b ";
            out += inlineToRtf(rows[r].value(c));
            if (r == 0)
                out += "\\b0 ";
            out += "\\cell\n";
        }
        out += "\\row\n";
    }
    // The \pard after the last \row leaves table mode, so the paragraphs that follow are not
    // placed inside cells.
    out += "\\pard\n";
    return out;
}

} // namespace

QByteArray rtfEscape(const QString &text)
{
    QByteArray out;
    // The reserve allows four output bytes per character, the size of a \'xx escape.
    out.reserve(text.size() * 4);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Backslash and braces are RTF syntax, so they are written with a backslash in front.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else if (Cp1251::representable(ch)) {
            // Encodes the one character to get its code page byte. For example, Cyrillic "Ж"
            // becomes the byte 0xC6 and is written as \'c6.
            const QByteArray b = Cp1251::encode(QStringView(&ch, 1));
            out += "\\'" + b.toHex();
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray articleToRtf(const QString &markup, QString *name, QStringList *sections)
{
    QByteArray body;
    QString paragraph;
    QList<QStringList> table;
    // A paragraph collects consecutive text lines joined by single spaces. It is written out when
    // a blank line or any other kind of line arrives.
    auto endParagraph = [&] {
        if (!paragraph.isEmpty()) {
            body += "\\pard\\qj\\fi400\\sa100\\f0\\fs24 " + inlineToRtf(paragraph) + "\\par\n";
            paragraph.clear();
        }
    };
    // Table rows collect while lines start with '|'. Any other line, a blank one included, ends
    // the table first.
    auto endTable = [&] {
        if (!table.isEmpty()) {
            body += tableToRtf(table);
            table.clear();
        }
    };
    for (QString line : markup.split(u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(u'|'))
            endTable();
        if (line.isEmpty()) {
            endParagraph();
        } else if (line.startsWith(QLatin1String("## "))) {
            endParagraph();
            const QString s = line.mid(3).trimmed();
            sections->append(s);
            body += "\\pard\\keepn\\sb240\\sa80\\f1\\fs28\\b\\cf3 " + rtfEscape(s) + "\\b0\\cf0\\par\n";
        } else if (line.startsWith(QLatin1String("# "))) {
            endParagraph();
            *name = line.mid(2).trimmed();
            body += "\\pard\\qc\\sb120\\sa60\\f1\\fs36\\b " + rtfEscape(*name) + "\\b0\\par\n";
        } else if (line.startsWith(QLatin1String("@latin "))) {
            endParagraph();
            body += "\\pard\\qc\\sa240\\f0\\fs26\\i\\cf4 " + rtfEscape(line.mid(7).trimmed()) + "\\i0\\cf0\\par\n";
        } else if (line.startsWith(QLatin1String("- "))) {
            endParagraph();
            body += "\\pard\\li700\\fi-300\\sa40\\f0\\fs24 \\bullet\\tab " + inlineToRtf(line.mid(2)) + "\\par\n";
        } else if (line.startsWith(u'|')) {
            endParagraph();
            table.append(tableCells(line));
        } else {
            if (!paragraph.isEmpty())
                paragraph += u' ';
            paragraph += line;
        }
    }
    // At most one of the two can still be open here, so the order of these two flushes does not
    // change the output.
    endParagraph();
    endTable();
    // The closing "}" ends the group that "{\rtf1" opens in RtfHeader.
    return QByteArray(RtfHeader) + body + "}";
}

namespace {

// The data file and its ".ndx" from articles in the light markup; each
// source names where its article came from, for the messages.
bool fromArticles(const QList<QPair<QString, QString>> &sources, QByteArray *data, QByteArray *sectionsFile,
                  QString *error, QStringList *warnings)
{
    // entries and articles feed the data file, while index and lists feed the ".ndx" file. Both
    // get the same ids and encoded names, so record i of one matches record i of the other.
    QList<TReaderRecord> entries, index;
    QList<QByteArray> articles, lists;
    for (const auto &[where, markup] : sources) {
        QString name;
        QStringList sections;
        articles.append(articleToRtf(markup, &name, &sections));
        // An article with no "# " line fails the whole build, and nothing is written to *data or
        // *sectionsFile.
        if (name.isEmpty()) {
            *error = QStringLiteral("no \"# \" name line in \"") + where + u'"';
            return false;
        }
        const QString record = where + QStringLiteral(": \"") + name + u'"';
        const QByteArray encodedName = encodeNoted(name, record, warnings);
        entries.append({qint32(entries.size()), encodedName, 0});
        index.append({qint32(index.size()), encodedName, 0});
        // Section names are joined by '|' and end in a NUL byte, so an article without sections
        // still gets a one-byte block.
        lists.append(encodeNoted(sections.join(u'|'), record + QStringLiteral(" sections"), warnings) + '\0');
    }
    // Blocks follow the index part; each starts with its length.
    qint64 at = TReaderFileWriter::indexSize(entries);
    for (int i = 0; i < entries.size(); ++i) {
        entries[i].field3 = qint32(at);
        at += 4 + articles[i].size();
    }
    // The section file has its own index part with the same record count, so its offsets start
    // again from that file's indexSize.
    at = TReaderFileWriter::indexSize(index);
    for (int i = 0; i < index.size(); ++i) {
        index[i].field3 = qint32(at);
        at += 4 + lists[i].size();
    }
    *data = TReaderFileWriter::indexPart(entries);
    // Blocks are appended in the same order their offsets were computed. The lead number is the
    // block's length.
    for (const QByteArray &a : std::as_const(articles))
        *data += TReaderFileWriter::block(qint32(a.size()), a);
    *sectionsFile = TReaderFileWriter::indexPart(index);
    for (const QByteArray &l : std::as_const(lists))
        *sectionsFile += TReaderFileWriter::block(qint32(l.size()), l);
    return true;
}

} // namespace

bool encyclopediaFromFolder(const QString &folder, QByteArray *data, QByteArray *sectionsFile, QString *error,
                            QStringList *warnings)
{
    // Every file is read before any is converted, so a read failure leaves *data and *sectionsFile
    // untouched.
    const QStringList files = sourceFiles(folder, error);
    if (files.isEmpty())
        return false;
    QList<QPair<QString, QString>> sources;
    for (const QString &path : files) {
        QString markup;
        if (!readText(path, &markup, error))
            return false;
        sources.append({path, markup});
    }
    return fromArticles(sources, data, sectionsFile, error, warnings);
}

bool bookFromFile(const QString &path, QByteArray *data, QByteArray *sectionsFile, QString *error,
                  QStringList *warnings)
{
    QString text;
    if (!readText(path, &text, error))
        return false;
    // Each "# " line begins the next article; lines before the first and
    // lines beginning with "//" are the author's notes.
    QList<QPair<QString, QString>> sources;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // "//" lines are dropped wherever they appear, including inside an article.
        if (line.startsWith(QLatin1String("//")))
            continue;
        // A "# " line opens a new source labelled "path:line" (1-based) and is kept as the
        // article's first line, so articleToRtf finds the name.
        if (line.startsWith(QLatin1String("# ")))
            sources.append({path + u':' + QString::number(i + 1), QString()});
        // Lines before the first "# " have no source yet and are discarded.
        if (!sources.isEmpty())
            sources.last().second += line + u'\n';
    }
    if (sources.isEmpty()) {
        *error = QStringLiteral("no \"# \" article in \"") + path + u'"';
        return false;
    }
    return fromArticles(sources, data, sectionsFile, error, warnings);
}

// ---- classification ---------------------------------------------------------

bool classificationFromTsv(const QByteArray &tsv, QByteArray *out, QString *error, QStringList *warnings)
{
    // Each data line becomes one index record: its id is its position among the records and its
    // level is the first field. No blocks follow, so the output is the index part alone.
    QList<TReaderRecord> records;
    const QList<QByteArray> lines = tsv.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        // CRLF line endings are accepted.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        bool ok = false;
        const int level = fields[0].trimmed().toInt(&ok);
        if (!ok && n == 0)
            continue;  // the header
        if (!ok || fields.size() < 3) {
            *error = QStringLiteral("line ") + QString::number(n + 1) + QStringLiteral(": expected level, code and title");
            return false;
        }
        const QString code = QString::fromUtf8(fields[1]).trimmed();
        // Fields after the code are joined back with tabs, so a title containing tabs survives.
        // For example, "2<TAB>A01<TAB>Fever<TAB>acute" gives level 2 and the text "A01
        // Fever<TAB>acute".
        const QString title = QString::fromUtf8(fields.mid(2).join('\t')).trimmed();
        const QString text = code + u' ' + title;
        const QString record = QStringLiteral("line ") + QString::number(n + 1) + QStringLiteral(" \"") + text + u'"';
        records.append({qint32(records.size()), encodeNoted(text, record, warnings), level});
    }
    if (records.isEmpty()) {
        *error = QStringLiteral("no records");
        return false;
    }
    *out = TReaderFileWriter::indexPart(records);
    return true;
}

// ---- handbook ---------------------------------------------------------------

namespace {

QByteArray quotedPrintable(const QByteArray &bytes)
{
    // Keeps lines within 75 characters by inserting soft breaks "=\n". CR bytes are dropped and LF
    // is kept as a hard line break.
    QByteArray out;
    int column = 0;
    auto put = [&](const QByteArray &piece) {
        // Each piece is placed whole, so an "=XX" escape is never split by a soft break.
        if (column + piece.size() > 75) {
            out += "=\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            out += '\n';
            column = 0;
        } else if (c == '\r') {
            continue;
        } else if (c >= 0x80 || c == '=' || (c < 0x20 && c != '\t')) {
            put('=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
        } else {
            put(QByteArray(1, char(c)));
        }
    }
    return out;
}

QByteArray mimeOfPicture(const QString &name)
{
    // The MIME type is chosen by the lower-cased suffix. Unknown suffixes get a generic binary
    // type.
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("svg"))
        return "image/svg+xml";
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "image/jpeg";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    return "application/octet-stream";
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QByteArray pageToMht(const QString &caption, int level, const QString &body, const QString &imagesFolder,
                     const QStringList &path)
{
    // The boundary and base are constants. The base gives every part a Content-Location in one
    // folder, so a relative src="name" in the page resolves to the attached part of that name.
    static const QByteArray boundary = "----=_NextPart_000_0001_Handbook";
    static const QString base = QStringLiteral("file:///C:/handbook/");
    const QString title = htmlEscape(StripMarkup(caption));
    // Level 0 gives h1, level 1 gives h2, and any other level gives h3.
    const QString heading = level == 0 ? QStringLiteral("h1") : level == 1 ? QStringLiteral("h2") : QStringLiteral("h3");
    // The caption and path go through StripMarkup and HTML escaping, while body is inserted as it
    // stands, since it is already HTML.
    const QString html =
        QStringLiteral("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
                       "<title>")
        + title
        + QStringLiteral("</title>\n<style>\n"
                         "body { font-family: 'DejaVu Serif', 'Times New Roman', serif; font-size: 15px; "
                         "margin: 18px 26px; color: #222; line-height: 1.45; }\n"
                         "h1, h2, h3 { font-family: 'DejaVu Sans', Arial, sans-serif; color: #1d4f7a; }\n"
                         "h1 { font-size: 24px; border-bottom: 2px solid #1d4f7a; padding-bottom: 4px; }\n"
                         "h2 { font-size: 21px; } h3 { font-size: 18px; color: #8a2b1b; }\n"
                         "table { border-collapse: collapse; margin: 8px 0; }\n"
                         "td, th { border: 1px solid #999; padding: 4px 8px; vertical-align: top; }\n"
                         "th { background: #e8eef4; }\n"
                         ".remedy { color: #8a2b1b; font-weight: bold; }\n"
                         ".note { background: #f6f3e4; border-left: 4px solid #c9b458; padding: 6px 10px; }\n"
                         "img.emblem { float: right; margin: 0 0 8px 12px; }\n"
                         ".path { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 12px; color: #777; }\n"
                         "</style>\n</head>\n<body>\n")
        + (path.isEmpty() ? QString()
                          : QStringLiteral("<div class=\"path\">") + htmlEscape(StripMarkup(path.join(u" › ")))
                                + QStringLiteral("</div>\n"))
        + u'<' + heading + u'>' + title + QStringLiteral("</") + heading + QStringLiteral(">\n") + body
        + QStringLiteral("\n</body>\n</html>\n");

    QByteArray mht = "MIME-Version: 1.0\nContent-Type: multipart/related;\n\tboundary=\"" + boundary
                     + "\";\n\ttype=\"text/html\"\n\nThis is a multi-part message in MIME format.\n\n";
    // The HTML is encoded to Windows-1251 and then made quoted-printable, matching the charset
    // named in both the meta tag and this part's header.
    mht += "--" + boundary + "\nContent-Type: text/html;\n\tcharset=\"windows-1251\"\n"
           "Content-Transfer-Encoding: quoted-printable\nContent-Location: "
           + base.toUtf8() + "page.htm\n\n" + quotedPrintable(Cp1251::encode(html)) + "\n\n";
    // Pictures the page names, by plain file name only.
    static const QRegularExpression src(QStringLiteral("src=\"([A-Za-z0-9_.-]+)\""));
    // A picture named twice is attached once. A file that cannot be opened is skipped without any
    // error or warning.
    QStringList attached;
    for (auto it = src.globalMatch(body); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (attached.contains(name))
            continue;
        QFile f(QDir(imagesFolder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        attached.append(name);
        QByteArray b64 = f.readAll().toBase64();
        QByteArray wrapped;
        // Base64 output is broken into lines of 76 characters.
        for (qsizetype i = 0; i < b64.size(); i += 76)
            wrapped += b64.mid(i, 76) + '\n';
        mht += "--" + boundary + "\nContent-Type: " + mimeOfPicture(name)
               + "\nContent-Transfer-Encoding: base64\nContent-Location: " + base.toUtf8() + name.toUtf8() + "\n\n"
               + wrapped + "\n";
    }
    // The boundary with a trailing "--" closes the multipart body.
    mht += "--" + boundary + "--\n";
    return mht;
}

bool handbookFromFolder(const QString &folder, QByteArray *out, QString *error, QStringList *warnings)
{
    const QStringList files = sourceFiles(folder, error);
    if (files.isEmpty())
        return false;
    const QString images = QDir(folder).filePath(QStringLiteral("images"));
    QList<TReaderRecord> records;
    QList<QByteArray> pages;
    // Level and image are one digit each, so "@node 10;0;X" is not a node line. It becomes body
    // text of the current node, or an error before the first node.
    static const QRegularExpression nodeLine(QStringLiteral("^@node\\s+([0-9]);([0-9]);(.*)$"));
    for (const QString &path : files) {
        QString text;
        if (!readText(path, &text, error))
            return false;
        QString caption, body;
        // level -1 means no node has been seen yet. It is reset for each file, so every chapter
        // file must begin with an @node, blank lines aside.
        int level = -1, image = 0, nodeLineNumber = 0;
        QStringList ancestors;  // captions of the levels above, for the page's path line
        auto endNode = [&] {
            if (level < 0)
                return;
            // Records are numbered across all files, and each record's text is
            // "level;image;caption".
            const QString record = path + u':' + QString::number(nodeLineNumber) + QStringLiteral(" \"") + caption + u'"';
            records.append({qint32(records.size()),
                            encodeNoted(QString::number(level) + u';' + QString::number(image) + u';' + caption,
                                        record, warnings),
                            0});
            // The body is checked on its own, because the page is encoded as a whole inside
            // pageToMht.
            noteLost(body, record + QStringLiteral(" page"), warnings);
            pages.append(pageToMht(caption, level, body.trimmed(), images, ancestors.mid(0, level)));
            // ancestors[k] holds the caption of the latest node at level k. Nodes A at level 0, B
            // at 1, C at 2 and then D at 1 give D the path [A] and leave [A, D]. A jump from level
            // 0 to level 2 pads with an empty caption: [A, "", C].
            ancestors.resize(qMin<qsizetype>(ancestors.size(), level));
            while (ancestors.size() < level)
                ancestors.append(QString());
            ancestors.append(caption);
            body.clear();
        };
        const QStringList lines = text.split(u'\n');
        for (int n = 0; n < lines.size(); ++n) {
            // A trailing CR is stripped from each line.
            const QString line = lines[n].endsWith(u'\r') ? lines[n].chopped(1) : lines[n];
            const auto m = nodeLine.match(line);
            if (m.hasMatch()) {
                // A node line first closes the previous node, which renders its page.
                endNode();
                level = m.captured(1).toInt();
                image = m.captured(2).toInt();
                caption = m.captured(3).trimmed();
                nodeLineNumber = n + 1;
            } else if (level >= 0) {
                body += line + u'\n';
            } else if (!line.trimmed().isEmpty()) {
                *error = path + QStringLiteral(":") + QString::number(n + 1) + QStringLiteral(": text before the first @node");
                return false;
            }
        }
        // Flushes the last node of the file, since no following @node line triggers it.
        endNode();
    }
    // Page offsets are computed the same way as in fromArticles: the index part's size, then 4 +
    // size for each page.
    qint64 at = TReaderFileWriter::indexSize(records);
    for (int i = 0; i < records.size(); ++i) {
        records[i].field3 = qint32(at);
        at += 4 + pages[i].size();
    }
    *out = TReaderFileWriter::indexPart(records);
    for (const QByteArray &p : std::as_const(pages))
        *out += TReaderFileWriter::block(qint32(p.size()), p);
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    // Wraps WriteFileAtomic and prefixes its reason with the path.
    if (!WriteFileAtomic(path, bytes, &reason)) {
        *error = QStringLiteral("cannot write \"") + path + QStringLiteral("\": ") + reason;
        return false;
    }
    return true;
}

} // namespace ReaderPack
