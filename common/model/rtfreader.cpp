/*
 * Reads RTF into a QTextDocument in one pass. Parser walks the bytes with a stack of group states
 * holding character, paragraph and destination properties, and gathers text in m_pending until a
 * change of format or structure flushes it. Output goes through out(), either straight to the
 * cursor or, while a table is open, into operation lists for each cell that buildTable() replays
 * once the table ends. The font and colour tables of the header fill m_fonts and m_colors, which
 * later decide code pages and formats. TRtfEndScanner finds where the outermost group closes, one
 * byte at a time, reading control words the same way as readControlWord().
 */
#include "rtfreader.h"

#include "common/model/cp1251.h"
#include "common/model/systemerror.h"

#include <QFile>
#include <QHash>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtMath>
#include <QMutex>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Limits that keep damaged documents cheap: nesting beyond MaxDepth is read as
// skipped text, tables stop growing sideways at MaxColumns.
constexpr int MaxDepth = 256;
constexpr int MaxColumns = 63;
// Tab stops beyond this count in one paragraph are ignored.
constexpr int MaxTabs = 64;
constexpr int MaxTwips = 31680;  // 22 inches, the page size limit of RTF writers
// The drawn width and height of a picture are each clamped to 1..MaxPictureSide pixels.
constexpr int MaxPictureSide = 4000;

// ---- code pages -------------------------------------------------------------

using CodePageMap = std::array<char16_t, 256>;

// Starts from the identity map, which serves as Latin-1 and as the value for any byte a decoder
// cannot map. Code page 1251 comes from the Cp1251 table. Every other code page first takes the 32
// entries for 0x80 to 0x9F below, then whatever Qt's "windows-N" decoder gives, where that decoder
// exists.
CodePageMap makeCodePage(int cp)
{
    CodePageMap map;
    for (int i = 0; i < 256; ++i)
        map[i] = char16_t(i);
    if (cp == 1251) {
        for (int i = 128; i < 256; ++i) {
            const char b = char(i);
            map[i] = Cp1251::decode(&b, 1).at(0).unicode();
        }
        return map;
    }
    // Entries for the bytes 0x80 to 0x9F, in order.
    static const char16_t w1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        map[0x80 + i] = w1252[i];
    if (cp == 1252)
        return map;
    // Other single-byte code pages where the Qt build knows them; else 1252.
    const QByteArray name = QByteArrayLiteral("windows-") + QByteArray::number(cp);
    QStringDecoder decoder(name.constData());
    // A name Qt does not know leaves the map as set above.
    if (!decoder.isValid())
        return map;
    for (int i = 128; i < 256; ++i) {
        const char b = char(i);
        const QString s = decoder.decode(QByteArrayView(&b, 1));
        // Reset so that a lead byte of a multi-byte code page does not carry into the decoding of
        // the next byte; bytes that do not decode to exactly one character keep their earlier
        // value.
        decoder.resetState();
        if (s.size() == 1)
            map[i] = s.at(0).unicode();
    }
    return map;
}

// Each code page map is built once and cached for the process; the mutex lets parsers on several
// threads share the cache.
const CodePageMap &codePage(int cp)
{
    static QMutex mutex;
    static QHash<int, CodePageMap> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(cp);
    if (it == cache.end())
        it = cache.insert(cp, makeCodePage(cp));
    return *it;
}

// Maps a font's \fcharset number to a code page; numbers not listed fall back to the document's
// code page.
int codePageOfCharset(int charset, int documentCp)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    case 2: return 1252;
    default: return documentCp;  // 0, 1 and unknown: the document's code page
    }
}

// ---- control words ----------------------------------------------------------

enum class Kw {
    Unknown,
    // destinations
    Rtf, FontTable, ColorTable, Pict, SkipDest, Keep,
    // document
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // characters
    Plain, B, I, Ul, UlNone, UlDot, UlDash, UlWave, Strike, Hidden, Caps, SmallCaps, F, Fs, Cf, Cb,
    Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, InTbl,
    Par, Line, Tab, Cell, NestCell, Row, NestRow, TRowD, CellX,
    // characters by name
    EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote, Zwj, Zwnj,
    // fonts, colours, pictures
    FCharset, Cpg, Red, Green, Blue, PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX,
    PicScaleY,
};

// Built once on first use. The keys are views of string literals, which last for the whole
// program.
const std::unordered_map<std::string_view, Kw> &keywords()
{
    static const std::unordered_map<std::string_view, Kw> table = [] {
        std::unordered_map<std::string_view, Kw> t{
            {"rtf", Kw::Rtf}, {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"pict", Kw::Pict},
            {"shppict", Kw::Keep}, {"ud", Kw::Keep}, {"pntext", Kw::Keep}, {"listtext", Kw::Keep},
            {"fldrslt", Kw::Keep}, {"field", Kw::Keep}, {"shprslt", Kw::Keep}, {"result", Kw::Keep},
            {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg},
            {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},
            {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul}, {"ulnone", Kw::UlNone},
            {"uldb", Kw::Ul}, {"ulw", Kw::Ul}, {"ulth", Kw::Ul}, {"uld", Kw::UlDot}, {"ulthd", Kw::UlDot},
            {"uldash", Kw::UlDash}, {"uldashd", Kw::UlDash}, {"uldashdd", Kw::UlDash}, {"ulthdash", Kw::UlDash},
            {"ulwave", Kw::UlWave}, {"ululdbwave", Kw::UlWave}, {"strike", Kw::Strike}, {"striked", Kw::Strike},
            {"v", Kw::Hidden}, {"caps", Kw::Caps}, {"scaps", Kw::SmallCaps}, {"f", Kw::F}, {"fs", Kw::Fs},
            {"cf", Kw::Cf}, {"cb", Kw::Cb}, {"highlight", Kw::Cb}, {"chcbpat", Kw::Cb}, {"super", Kw::Super},
            {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub},
            {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qr", Kw::Qr}, {"qc", Kw::Qc}, {"qj", Kw::Qj},
            {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
            {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult}, {"tx", Kw::Tx},
            {"tb", Kw::Tx}, {"intbl", Kw::InTbl},
            {"par", Kw::Par}, {"page", Kw::Par}, {"sect", Kw::Par}, {"column", Kw::Par}, {"line", Kw::Line},
            {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::NestCell}, {"row", Kw::Row},
            {"nestrow", Kw::NestRow}, {"trowd", Kw::TRowD}, {"cellx", Kw::CellX},
            {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"emspace", Kw::EmSpace}, {"enspace", Kw::EnSpace},
            {"qmspace", Kw::QmSpace}, {"bullet", Kw::Bullet}, {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote},
            {"ldblquote", Kw::LDblQuote}, {"rdblquote", Kw::RDblQuote}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj},
            {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red}, {"green", Kw::Green},
            {"blue", Kw::Blue}, {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"emfblip", Kw::OtherBlip},
            {"wmetafile", Kw::OtherBlip}, {"macpict", Kw::OtherBlip}, {"dibitmap", Kw::OtherBlip},
            {"wbitmap", Kw::OtherBlip}, {"pmmetafile", Kw::OtherBlip}, {"picw", Kw::PicW}, {"pich", Kw::PicH},
            {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal}, {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
        };
        // Groups whose content is never shown.
        for (const char *name :
             {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
              "footerf", "footnote", "fldinst", "xe", "tc", "tcn", "objdata", "objclass", "objname", "listtable",
              "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
              "datastore", "xmlnstbl", "filetbl", "revtbl", "pgdsctbl", "nonshppict", "pn", "userprops", "docvar",
              "template", "mmathPr", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "annotation",
              "atnid", "atnauthor", "atrfstart", "atrfend", "bkmkstart", "bkmkend", "comment", "doccomm",
              "author", "title", "subject", "keywords", "operator", "company", "sp", "sn", "sv", "shpinst",
              "private", "blipuid", "picprop", "wgrffmtfilter", "listpicture", "fchars", "lchars",
              "passwordhash", "protusertbl", "mhtmltag", "htmltag", "xmlopen", "xmlattrname", "xmlattrvalue",
              "pnseclvl", "pntxta", "pntxtb", "falt", "panose", "fname", "upr", "txe", "objalias", "objsect",
              "do", "background", "nesttableprops", "listlevel", "list"})
            t.emplace(name, Kw::SkipDest);
        return t;
    }();
    return table;
}

// A name missing from the table gives Unknown, which controlWord skips as a destination only after
// "\*".
Kw lookup(std::string_view name)
{
    const auto &t = keywords();
    const auto it = t.find(name);
    return it == t.end() ? Kw::Unknown : it->second;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for anything that is not a hex digit, so callers can reject the byte.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One control word as it stands in the data.
struct ControlWord
{
    std::string_view name;
    bool hasParam = false;
    int param = 0;
};

// Reads a control word whose letters start at pos (after the backslash);
// leaves pos after its delimiter. Both the reader and documentEnd() use it,
// so they agree on where "\bin" data lies.
ControlWord readControlWord(QByteArrayView d, qsizetype &pos)
{
    ControlWord w;
    const qsizetype start = pos;
    while (pos < d.size() && isLetter(d[pos]))
        ++pos;
    // The name is cut to 32 letters for lookup while pos passes all of them, so a longer name
    // matches no keyword.
    w.name = std::string_view(d.data() + start, size_t(qMin<qsizetype>(pos - start, 32)));
    bool negative = false;
    // A "-" counts only when a digit follows; otherwise it is left as the next byte of text.
    if (pos < d.size() && d[pos] == '-' && pos + 1 < d.size() && isDigit(d[pos + 1])) {
        negative = true;
        ++pos;
    }
    if (pos < d.size() && isDigit(d[pos])) {
        qint64 v = 0;
        while (pos < d.size() && isDigit(d[pos])) {
            // Digits past about eleven stop adding but are still consumed, so huge values stop
            // growing and are then clamped: "\fs99999999999999" reads as 2147483647.
            if (v < 100000000000LL)
                v = v * 10 + (d[pos] - '0');
            ++pos;
        }
        v = negative ? -v : v;
        w.hasParam = true;
        w.param = int(qBound<qint64>(-2147483647LL, v, 2147483647LL));
    }
    // A single blank after the word is its delimiter and is consumed; any other delimiter is left
    // for the caller to read.
    if (pos < d.size() && d[pos] == ' ')
        ++pos;
    return w;
}

// ---- reader state -----------------------------------------------------------

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture };

// Character properties in force. They are copied onto the group stack at each "{" and restored at
// "}".
struct CharProps
{
    int font = -1;  // -1: the default font
    int size = 24;  // half-points
    // fg and bg index m_colors, and 0 means the default colour.
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    quint8 caps = 0;       // 1 all capitals, 2 small capitals
    quint8 underline = 0;  // QTextCharFormat::UnderlineStyle
    quint8 valign = 0;     // 1 superscript, 2 subscript
};

// The margins, indents and spacings are in twips and clamped on input. A positive sl is a minimum
// line height and a negative one an exact height, unless slMult is set.
struct ParaProps
{
    quint8 align = 0;  // 0 left, 1 right, 2 centre, 3 justified
    bool intbl = false;
    bool slMult = false;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    QList<int> tabs;  // twips
};

struct State
{
    CharProps ch;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
};

// One entry of \fonttbl. A charset of -1 and a cpg of 0 mean "not given", so the code page falls
// back to the document's.
struct FontEntry
{
    QString name;
    int charset = -1;
    int cpg = 0;
};

qreal twipsToPixels(int twips)
{
    return twips / 15.0;  // 1440 twips per inch at 96 pixels per inch
}

// Used once: run() reads the data a single time into the document given to the constructor.
class Parser
{
    // One output step into a table cell, kept until the table is built.
    struct CellOp
    {
        // The kinds mirror the QTextCursor calls that out() would otherwise make. format holds the
        // character, block or image format the kind needs, and charFormat is used only by Block.
        enum Kind : quint8 { Text, SetBlockFormat, SetBlockCharFormat, Block, Image } kind;
        QString text;
        QTextFormat format;
        QTextFormat charFormat;
    };
    using Cell = std::vector<CellOp>;

public:
    Parser(QByteArrayView data, QTextDocument *doc)
        : m_d(data)
        , m_doc(doc)
        , m_cursor(doc)
    {
    }

    void run();

private:
    // structure
    void openGroup();
    bool closeGroup();  // false when the document ended
    void controlWord(const ControlWord &w);
    void controlSymbol(char c);
    void textByte(unsigned char b);
    void textChar(QChar c);

    // output
    void flush();
    void ensureContext();
    void endParagraph();
    void beginRow();
    void moveToPendingCell();
    void endTable();
    void buildTable();
    // Output at the cursor, or into the cell being read.
    void out(CellOp::Kind kind, const QString &text, const QTextFormat &format, const QTextFormat &charFormat = {});
    void insertPicture();
    QString placeholder();
    QTextCharFormat charFormat();
    QTextBlockFormat blockFormat() const;
    void formatChanged()
    {
        flush();
        m_formatDirty = true;
    }
    void fontChanged();
    void finishDocument();

    // tables of the header
    void commitFont();
    void commitColor();

    // The data from "{\rtf" on; m_pos is the next byte to read.
    QByteArrayView m_d;
    qsizetype m_pos = 0;
    QTextDocument *m_doc;
    QTextCursor m_cursor;

    // States of the enclosing groups. Its size is the nesting depth, which stops at MaxDepth.
    QList<State> m_stack;
    State m_st;
    // Groups opened beyond MaxDepth, counted so their closing braces match. While it is positive,
    // every byte and control word is ignored.
    int m_overflow = 0;
    int m_ucSkip = 0;
    bool m_ignorable = false;  // "\*" read, the next control word may be skipped
    bool m_finished = false;

    // Text not yet output. It is flushed with its format whenever a property or the structure
    // changes, so each run keeps the format it was read with.
    QString m_pending;
    QTextCharFormat m_format;
    // Whether m_format must be rebuilt from m_st.ch before its next use.
    bool m_formatDirty = true;
    // Byte-to-character map of the current font's code page.
    const CodePageMap *m_cp = nullptr;

    int m_ansiCp = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    // Number of the font entry being read, or -1 when there is none; m_fontEntry and m_fontName
    // gather the rest until ";" or the next \f.
    int m_fontNumber = -1;
    FontEntry m_fontEntry;
    QByteArray m_fontName;
    // Colour table in order. An entry with no \red, \green or \blue is an invalid QColor, meaning
    // automatic.
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // picture being read
    QByteArray m_picData;
    bool m_picBinary = false;
    int m_picKind = 0;  // 1 png, 2 jpeg, 3 other
    int m_picW = 0, m_picH = 0, m_picWGoal = 0, m_picHGoal = 0, m_picScaleX = 100, m_picScaleY = 100;
    // Counter that gives each added image its own resource name.
    int m_pictures = 0;
    // Pixels the pictures still to come may unpack to; beyond them a
    // placeholder takes a picture's place.
    qint64 m_pictureBudget = TRtfReader::MaxDecodedPicturePixels;
    bool m_placeholderAdded = false;

    // Table being read. Its cells are collected first and the table is built
    // once, at its end, with all its rows: a table grown row by row makes the
    // document re-index every cell for each new row, so long tables would
    // slow down with the square of their rows.
    std::optional<QTextTableFormat> m_tableFormat;  // set while a table is read
    std::vector<std::vector<Cell>> m_tableCells;
    int m_tableColumns = 0;
    // Right edges in twips from the latest row definition.
    QList<int> m_cellX;
    bool m_cellXFresh = false;  // "\trowd" seen: the next "\cellx" starts a new definition
    // Row of m_tableCells that output goes to; -1 while no table is being collected.
    int m_row = -1;
    // \cell advances m_col, and m_cursorCol catches up only when content for the new cell arrives.
    int m_col = 0;
    int m_cursorCol = 0;  // the cell output goes to
    bool m_rowOpen = false;
    bool m_cellPending = false;
};

void Parser::run()
{
    // The code page is set before any byte is read. Undo is off while reading, so the document
    // keeps no history of each insertion.
    m_cp = &codePage(m_ansiCp);
    m_doc->setUndoRedoEnabled(false);
    // The caller checked that the data begins with "{\rtf"; the document
    // ends when that first group closes.
    while (m_pos < m_d.size()) {
        const char c = m_d[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            if (!closeGroup()) {
                // The document's outer group has closed, so bytes after it are not read.
                m_pos = m_d.size();
                continue;
            }
            break;
        case '\\': {
            // A backslash as the last byte is dropped.
            if (m_pos >= m_d.size())
                break;
            const char n = m_d[m_pos];
            if (isLetter(n)) {
                const ControlWord w = readControlWord(m_d, m_pos);
                controlWord(w);
            } else {
                ++m_pos;
                controlSymbol(n);
            }
            break;
        }
        // Raw line breaks and NULs are not text in RTF; only control words and symbols break
        // lines.
        case '\r':
        case '\n':
        case '\0':
            break;
        case '\t':
            textChar(QLatin1Char('\t'));
            break;
        default:
            textByte(static_cast<unsigned char>(c));
            break;
        }
    }
    if (!m_finished)
        finishDocument();  // cut short: show what was read
    m_doc->setUndoRedoEnabled(true);
}

void Parser::openGroup()
{
    // Pending text is flushed first, because it belongs to the properties in force before the
    // brace.
    flush();
    m_ucSkip = 0;
    // Past MaxDepth, nesting is only counted: no state is saved, and closeGroup uncounts these
    // groups first.
    if (m_overflow > 0 || m_stack.size() >= MaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.append(m_st);
    // A "\*" read before the brace does not carry into the new group.
    m_ignorable = false;
}

bool Parser::closeGroup()
{
    flush();
    m_ucSkip = 0;
    m_ignorable = false;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    // A "}" with no open group ends reading.
    if (m_stack.isEmpty())
        return false;
    // Closing the outermost group finishes the document.
    if (m_stack.size() == 1) {
        finishDocument();
        return false;
    }
    const State inner = m_st;
    m_st = m_stack.takeLast();
    // A font table whose last entry had no ";" still records that entry.
    if (inner.dest == Dest::FontTable)
        commitFont();
    // A picture is placed when its group closes, unless the enclosing group is itself a picture or
    // skipped.
    if (inner.dest == Dest::Picture && m_st.dest != Dest::Picture && m_st.dest != Dest::Skip)
        insertPicture();
    // The restored properties may differ from the inner ones, so the format and the code page are
    // recomputed.
    m_formatDirty = true;
    fontChanged();
    return true;
}

// The last paragraph takes the properties in force where the document ends.
void Parser::finishDocument()
{
    flush();
    // The block format goes to the current block, or to the current cell while a table is open;
    // the table is then built.
    out(CellOp::SetBlockFormat, {}, blockFormat());
    if (m_tableFormat)
        buildTable();
    m_finished = true;
}

void Parser::fontChanged()
{
    // Code page of the current font: its \cpg, else one derived from its charset, else the
    // document's when the font is not in the table.
    const int f = m_st.ch.font >= 0 ? m_st.ch.font : m_defaultFont;
    const auto it = m_fonts.constFind(f);
    int cp = m_ansiCp;
    if (it != m_fonts.constEnd())
        cp = it->cpg > 0 ? it->cpg : codePageOfCharset(it->charset, m_ansiCp);
    m_cp = &codePage(cp);
}

void Parser::textByte(unsigned char b)
{
    if (m_overflow > 0)
        return;
    // Bytes are routed by destination: text goes through the code page map, font names are
    // gathered raw and decoded at commit, ";" ends a font or colour entry, and hex digits are kept
    // for a picture.
    switch (m_st.dest) {
    case Dest::Text:
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        if (!m_st.ch.hidden)
            m_pending.append(QChar((*m_cp)[b]));
        return;
    case Dest::FontTable:
        if (b == ';')
            commitFont();
        else
            m_fontName.append(char(b));
        return;
    case Dest::ColorTable:
        if (b == ';')
            commitColor();
        return;
    case Dest::Picture:
        // After \bin the data is already complete. Otherwise only hex digits are kept, so blanks
        // and line breaks between them are ignored.
        if (!m_picBinary && hexValue(char(b)) >= 0)
            m_picData.append(char(b));
        return;
    case Dest::Skip:
        return;
    }
}

void Parser::textChar(QChar c)
{
    // Only a text destination takes a named character; elsewhere it is dropped, and hidden text
    // drops it too.
    if (m_overflow > 0 || m_st.dest != Dest::Text || m_st.ch.hidden)
        return;
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    m_pending.append(c);
}

void Parser::controlSymbol(char c)
{
    switch (c) {
    case '\'': {
        // "\'hh" with two valid digits becomes one byte through textByte; otherwise the backslash
        // and quote vanish, and the bytes after them are read as text.
        if (m_pos + 1 < m_d.size()) {
            const int hi = hexValue(m_d[m_pos]);
            const int lo = hexValue(m_d[m_pos + 1]);
            if (hi >= 0 && lo >= 0) {
                m_pos += 2;
                textByte(static_cast<unsigned char>(hi * 16 + lo));
            }
        }
        return;
    }
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are literal bytes; in a font table they join the name.
        textByte(static_cast<unsigned char>(c));
        return;
    case '~':
        textChar(QChar(0x00A0));
        return;
    case '_':
        textChar(QChar(0x2011));
        return;
    case '-':
        return;  // optional hyphen
    case '*':
        m_ignorable = true;
        return;
    case '\r':
    case '\n':
        // A backslash before a line break means \par.
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        if (m_overflow == 0 && m_st.dest == Dest::Text)
            endParagraph();
        return;
    default:
        return;
    }
}

void Parser::controlWord(const ControlWord &w)
{
    // "\*" covers only the word right after it, so it is cleared here whatever that word is.
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (m_overflow > 0)
        return;
    const Kw kw = lookup(w.name);

    if (kw == Kw::Bin) {
        // Binary data: pictures keep it, everything else skips it.
        const qsizetype n = qBound<qsizetype>(0, qsizetype(w.param), m_d.size() - m_pos);
        if (m_st.dest == Dest::Picture) {
            m_picData = m_d.sliced(m_pos, n).toByteArray();
            m_picBinary = true;
        }
        m_pos += n;
        return;
    }
    if (m_ucSkip > 0 && m_st.dest == Dest::Text) {
        // A control word stands for one character of a "\u" fallback.
        --m_ucSkip;
        return;
    }
    if (kw == Kw::Unknown || kw == Kw::SkipDest) {
        // An unknown word switches to Skip only after "\*"; otherwise it is ignored and the text
        // of its group is still read. Known skipped destinations always switch.
        if (ignorable || kw == Kw::SkipDest) {
            flush();
            m_st.dest = Dest::Skip;
        }
        return;
    }
    if (m_st.dest == Dest::Skip)
        return;

    const int p = w.param;
    // A parameter of 0 turns a toggle off: "\b" and "\b1" set bold, "\b0" clears it.
    const bool on = !w.hasParam || p != 0;
    switch (kw) {
    case Kw::Rtf:
    case Kw::Keep:
        return;
    case Kw::FontTable:
        flush();
        m_st.dest = Dest::FontTable;
        return;
    case Kw::ColorTable:
        flush();
        m_st.dest = Dest::ColorTable;
        m_colors.clear();
        return;
    case Kw::Pict:
        flush();
        m_st.dest = Dest::Picture;
        m_picData.clear();
        m_picBinary = false;
        m_picKind = 3;
        m_picW = m_picH = m_picWGoal = m_picHGoal = 0;
        m_picScaleX = m_picScaleY = 100;
        return;
    case Kw::Ansi:
        m_ansiCp = 1252;
        fontChanged();
        return;
    case Kw::Mac:
        m_ansiCp = 10000;
        fontChanged();
        return;
    case Kw::Pc:
        m_ansiCp = 437;
        fontChanged();
        return;
    case Kw::Pca:
        m_ansiCp = 850;
        fontChanged();
        return;
    case Kw::AnsiCpg:
        if (p > 0 && p < 65536) {
            flush();
            m_ansiCp = p;
            fontChanged();
        }
        return;
    case Kw::Deff:
        m_defaultFont = p;
        return;
    case Kw::Uc:
        // The fallback length is clamped to 0..16 characters.
        m_st.uc = qBound(0, p, 16);
        return;
    case Kw::U: {
        int code = p < 0 ? p + 65536 : p;
        // Only one UTF-16 unit fits; anything outside that range becomes U+FFFD.
        if (code < 0 || code > 0xFFFF)
            code = 0xFFFD;
        if (m_st.dest == Dest::Text && !m_st.ch.hidden)
            m_pending.append(QChar(char16_t(code)));
        else if (m_st.dest == Dest::FontTable)
            m_fontName.append(QString(QChar(char16_t(code))).toUtf8());
        // The next m_st.uc characters, bytes or control words are the fallback, and they are
        // skipped.
        m_ucSkip = m_st.uc;
        return;
    }
    default:
        break;
    }

    // Header destinations take only their own words; everything after this switch applies to body
    // text.
    switch (m_st.dest) {
    case Dest::FontTable:
        switch (kw) {
        case Kw::F:
            // \f starts a new entry, so the entry being read is committed first.
            commitFont();
            m_fontNumber = p;
            return;
        case Kw::FCharset:
            m_fontEntry.charset = p;
            return;
        case Kw::Cpg:
            // A \cpg out of range counts as not given, so the code page then comes from the
            // charset.
            m_fontEntry.cpg = p > 0 && p < 65536 ? p : 0;
            return;
        default:
            return;
        }
    case Dest::ColorTable:
        switch (kw) {
        case Kw::Red:
            m_red = qBound(0, p, 255);
            m_colorSet = true;
            return;
        case Kw::Green:
            m_green = qBound(0, p, 255);
            m_colorSet = true;
            return;
        case Kw::Blue:
            m_blue = qBound(0, p, 255);
            m_colorSet = true;
            return;
        default:
            return;
        }
    case Dest::Picture:
        switch (kw) {
        case Kw::PngBlip: m_picKind = 1; return;
        case Kw::JpegBlip: m_picKind = 2; return;
        case Kw::OtherBlip: m_picKind = 3; return;
        case Kw::PicW: m_picW = p; return;
        case Kw::PicH: m_picH = p; return;
        case Kw::PicWGoal: m_picWGoal = p; return;
        case Kw::PicHGoal: m_picHGoal = p; return;
        // Scales are percentages clamped to 1..1000.
        case Kw::PicScaleX: m_picScaleX = qBound(1, p, 1000); return;
        case Kw::PicScaleY: m_picScaleY = qBound(1, p, 1000); return;
        default: return;
        }
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    CharProps &ch = m_st.ch;
    ParaProps &para = m_st.para;
    switch (kw) {
    // characters
    case Kw::Plain:
        // Resets the character properties and recomputes the code page for the default font.
        formatChanged();
        ch = CharProps{};
        fontChanged();
        return;
    case Kw::B: formatChanged(); ch.bold = on; return;
    case Kw::I: formatChanged(); ch.italic = on; return;
    case Kw::Ul: formatChanged(); ch.underline = on ? QTextCharFormat::SingleUnderline : 0; return;
    case Kw::UlDot: formatChanged(); ch.underline = on ? QTextCharFormat::DotLine : 0; return;
    case Kw::UlDash: formatChanged(); ch.underline = on ? QTextCharFormat::DashUnderline : 0; return;
    case Kw::UlWave: formatChanged(); ch.underline = on ? QTextCharFormat::WaveUnderline : 0; return;
    case Kw::UlNone: formatChanged(); ch.underline = 0; return;
    case Kw::Strike: formatChanged(); ch.strike = on; return;
    // Only a flush: hidden text is never output, so the format does not need rebuilding.
    case Kw::Hidden: flush(); ch.hidden = on; return;
    case Kw::Caps: formatChanged(); ch.caps = on ? 1 : 0; return;
    case Kw::SmallCaps: formatChanged(); ch.caps = on ? 2 : 0; return;
    case Kw::F: formatChanged(); ch.font = p; fontChanged(); return;
    // The size is in half-points. \fs with no value restores 12 pt, and other sizes are clamped to
    // 1..1638 pt.
    case Kw::Fs: formatChanged(); ch.size = w.hasParam ? qBound(2, p, 3276) : 24; return;
    case Kw::Cf: formatChanged(); ch.fg = p; return;
    case Kw::Cb: formatChanged(); ch.bg = p; return;
    case Kw::Super: formatChanged(); ch.valign = on ? 1 : 0; return;
    case Kw::Sub: formatChanged(); ch.valign = on ? 2 : 0; return;
    case Kw::NoSuperSub: formatChanged(); ch.valign = 0; return;
    // paragraphs
    case Kw::Pard: para = ParaProps{}; return;
    case Kw::Ql: para.align = 0; return;
    case Kw::Qr: para.align = 1; return;
    case Kw::Qc: para.align = 2; return;
    case Kw::Qj: para.align = 3; return;
    case Kw::Li: para.li = qBound(-MaxTwips, p, MaxTwips); return;
    case Kw::Ri: para.ri = qBound(-MaxTwips, p, MaxTwips); return;
    case Kw::Fi: para.fi = qBound(-MaxTwips, p, MaxTwips); return;
    case Kw::Sb: para.sb = qBound(0, p, MaxTwips); return;
    case Kw::Sa: para.sa = qBound(0, p, MaxTwips); return;
    case Kw::Sl: para.sl = qBound(-MaxTwips, p, MaxTwips); return;
    case Kw::SlMult: para.slMult = on; return;
    case Kw::Tx:
        if (para.tabs.size() < MaxTabs)
            para.tabs.append(qBound(0, p, MaxTwips));
        return;
    case Kw::InTbl: para.intbl = on; return;
    case Kw::Par: endParagraph(); return;
    case Kw::Line: textChar(QChar(QChar::LineSeparator)); return;
    case Kw::Tab: textChar(QLatin1Char('\t')); return;
    case Kw::NestCell: textChar(QLatin1Char('\t')); return;
    case Kw::NestRow: textChar(QChar(QChar::LineSeparator)); return;
    case Kw::Cell:
        // Makes sure the row exists, flushes the cell's text and sets its block format. The column
        // advances only while a row is open, and the move to it waits until content arrives, so a
        // final \cell before \row adds no column.
        ensureContext();
        flush();
        out(CellOp::SetBlockFormat, {}, blockFormat());
        if (m_rowOpen) {
            ++m_col;
            m_cellPending = true;
        }
        return;
    case Kw::Row:
        flush();
        // The next content in a table paragraph begins a new row.
        m_rowOpen = false;
        m_cellPending = false;
        return;
    case Kw::TRowD:
        // Edges already read stay until the first \cellx of the new definition, so a row with no
        // \cellx reuses the previous widths.
        m_cellXFresh = true;
        return;
    case Kw::CellX:
        if (m_cellXFresh) {
            m_cellX.clear();
            m_cellXFresh = false;
        }
        // Up to MaxColumns edges are kept, each clamped to twice MaxTwips.
        if (m_cellX.size() < MaxColumns)
            m_cellX.append(qBound(0, p, MaxTwips * 2));
        return;
    // characters by name
    case Kw::EmDash: textChar(QChar(0x2014)); return;
    case Kw::EnDash: textChar(QChar(0x2013)); return;
    case Kw::EmSpace: textChar(QChar(0x2003)); return;
    case Kw::EnSpace: textChar(QChar(0x2002)); return;
    case Kw::QmSpace: textChar(QChar(0x2005)); return;
    case Kw::Bullet: textChar(QChar(0x2022)); return;
    case Kw::LQuote: textChar(QChar(0x2018)); return;
    case Kw::RQuote: textChar(QChar(0x2019)); return;
    case Kw::LDblQuote: textChar(QChar(0x201C)); return;
    case Kw::RDblQuote: textChar(QChar(0x201D)); return;
    case Kw::Zwj: textChar(QChar(0x200D)); return;
    case Kw::Zwnj: textChar(QChar(0x200C)); return;
    default:
        return;
    }
}

void Parser::commitFont()
{
    // The entry is recorded only if a \f number was read. The name bytes, trimmed of blanks, are
    // decoded with the entry's own code page rather than the current font's.
    if (m_fontNumber >= 0) {
        QByteArray name = m_fontName.trimmed();
        FontEntry e = m_fontEntry;
        const int cp = e.cpg > 0 ? e.cpg : codePageOfCharset(e.charset, m_ansiCp);
        const CodePageMap &map = codePage(cp);
        QString decoded;
        for (char b : std::as_const(name))
            decoded.append(QChar(map[static_cast<unsigned char>(b)]));
        e.name = decoded;
        // While there are fewer than 4096 fonts, inserting a number already present replaces the
        // earlier entry.
        if (m_fonts.size() < 4096)
            m_fonts.insert(m_fontNumber, e);
    }
    m_fontNumber = -1;
    m_fontEntry = FontEntry{};
    m_fontName.clear();
}

void Parser::commitColor()
{
    // Each ";" adds one entry, so positions match the \cf and \cb numbers; the components are then
    // reset for the next entry.
    if (m_colors.size() < 4096)
        m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

QTextCharFormat Parser::charFormat()
{
    // Cached until formatChanged or closeGroup marks it dirty.
    if (!m_formatDirty)
        return m_format;
    const CharProps &ch = m_st.ch;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(ch.font >= 0 ? ch.font : m_defaultFont);
    // A font family is set only when the font has a name. Sizes are half-points, so \fs24 gives 12
    // pt.
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(ch.size / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    if (ch.underline != 0)
        f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(ch.underline));
    f.setFontStrikeOut(ch.strike);
    if (ch.caps == 1)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.caps == 2)
        f.setFontCapitalization(QFont::SmallCaps);
    // Colour 0, indices outside the table and automatic entries all leave the colour unset.
    if (ch.fg > 0 && ch.fg < m_colors.size() && m_colors[ch.fg].isValid())
        f.setForeground(m_colors[ch.fg]);
    if (ch.bg > 0 && ch.bg < m_colors.size() && m_colors[ch.bg].isValid())
        f.setBackground(m_colors[ch.bg]);
    if (ch.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    m_format = f;
    m_formatDirty = false;
    return m_format;
}

QTextBlockFormat Parser::blockFormat() const
{
    const ParaProps &p = m_st.para;
    QTextBlockFormat f;
    static const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    // Masking with 3 keeps the index inside the table.
    f.setAlignment(aligns[p.align & 3]);
    f.setLeftMargin(twipsToPixels(p.li));
    f.setRightMargin(twipsToPixels(p.ri));
    f.setTextIndent(twipsToPixels(p.fi));
    f.setTopMargin(twipsToPixels(p.sb));
    f.setBottomMargin(twipsToPixels(p.sa));
    if (p.sl != 0) {
        // With \slmult the value is in 240ths of a line: "\sl360\slmult1" gives 150%, clamped to
        // 50..500%.
        if (p.slMult)
            f.setLineHeight(qBound(50, qAbs(p.sl) * 100 / 240, 500), QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(twipsToPixels(p.sl), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(twipsToPixels(-p.sl), QTextBlockFormat::FixedHeight);
    }
    // RTF tab stops count from the page margin, the layout's from where the
    // first line starts. With a hanging indent the indent itself is a stop,
    // as in the writers of these documents (a bullet, a tab, then the text).
    const int firstLine = p.li + p.fi;
    QList<QTextOption::Tab> tabs;
    // For example, "\li720\fi-360" with no tabs starts the first line at 360 twips, and gets a
    // stop 360 twips (24 px) after it, where the other lines start.
    if (p.fi < 0 && (p.tabs.isEmpty() || p.tabs.first() > p.li))
        tabs.append(QTextOption::Tab(twipsToPixels(-p.fi), QTextOption::LeftTab));
    // Stops at or before the start of the first line are dropped and the rest are shifted:
    // "\tx1440" with the first line at 360 gives 1080 twips, 72 px.
    for (int t : p.tabs)
        if (t > firstLine)
            tabs.append(QTextOption::Tab(twipsToPixels(t - firstLine), QTextOption::LeftTab));
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

void Parser::flush()
{
    // Empty pending text outputs nothing, so flushing costs little at every change; ensureContext
    // first puts text of a table paragraph into its cell.
    if (m_pending.isEmpty())
        return;
    ensureContext();
    out(CellOp::Text, m_pending, charFormat());
    m_pending.clear();
}

// Puts the cursor where the next content goes: into the table row being
// filled, or after a table that has ended.
void Parser::ensureContext()
{
    // A paragraph marked \intbl opens a row when none is open, or moves to the cell a \cell left
    // pending; a paragraph without it ends a table in progress.
    if (m_st.para.intbl) {
        if (!m_rowOpen)
            beginRow();
        else if (m_cellPending)
            moveToPendingCell();
    } else if (m_tableFormat) {
        endTable();
    }
}

void Parser::beginRow()
{
    // A row with no \cellx still gets one column.
    const int columns = int(qBound<qsizetype>(1, m_cellX.size(), qsizetype(MaxColumns)));
    if (!m_tableFormat) {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellPadding(4);
        tf.setCellSpacing(0);
        tf.setAlignment(Qt::AlignLeft);
        QList<QTextLength> widths;
        int left = 0;
        for (int x : std::as_const(m_cellX)) {
            // Widths are the gaps between edges, at least 100 twips: edges 2000 and 5000 give 2000
            // and 3000 twips, 133.3 and 200 px. left keeps the largest edge so far, so an edge out
            // of order gets the minimum.
            widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(qMax(x - left, 100))));
            left = qMax(left, x);
        }
        // Widths are set only when at least one \cellx was read.
        if (widths.size() == columns)
            tf.setColumnWidthConstraints(widths);
        tf.setBottomMargin(6);
        m_tableFormat = tf;
        m_tableColumns = columns;
        m_tableCells.clear();
    } else if (columns > m_tableColumns) {
        m_tableColumns = columns;
    }
    // Each row starts with one empty operation list per column.
    m_tableCells.emplace_back(size_t(m_tableColumns));
    m_row = int(m_tableCells.size()) - 1;
    m_col = 0;
    m_cursorCol = 0;
    m_cellPending = false;
    m_rowOpen = true;
}

void Parser::moveToPendingCell()
{
    m_cellPending = false;
    // A cell past the last column grows the table to include it, up to MaxColumns; beyond that,
    // content joins the last column.
    if (m_col >= m_tableColumns) {
        if (m_tableColumns < MaxColumns)
            m_tableColumns = m_col + 1;
        m_col = qMin(m_col, m_tableColumns - 1);
    }
    m_cursorCol = m_col;
}

void Parser::out(CellOp::Kind kind, const QString &text, const QTextFormat &format, const QTextFormat &charFormat)
{
    // While a table is collected, output is appended to the current cell's list, and a row shorter
    // than m_cursorCol grows to fit; otherwise it goes straight to the cursor.
    if (m_tableFormat && m_row >= 0) {
        std::vector<Cell> &row = m_tableCells[size_t(m_row)];
        if (size_t(m_cursorCol) >= row.size())
            row.resize(size_t(m_cursorCol) + 1);
        row[size_t(m_cursorCol)].push_back(CellOp{kind, text, format, charFormat});
        return;
    }
    switch (kind) {
    case CellOp::Text: m_cursor.insertText(text, format.toCharFormat()); break;
    case CellOp::SetBlockFormat: m_cursor.setBlockFormat(format.toBlockFormat()); break;
    case CellOp::SetBlockCharFormat: m_cursor.setBlockCharFormat(format.toCharFormat()); break;
    case CellOp::Block: m_cursor.insertBlock(format.toBlockFormat(), charFormat.toCharFormat()); break;
    case CellOp::Image: m_cursor.insertImage(format.toImageFormat()); break;
    }
}

// The table with all its rows at once, then each cell's content in turn.
void Parser::buildTable()
{
    QTextTableFormat tf = *m_tableFormat;
    QList<QTextLength> widths = tf.columnWidthConstraints();
    if (!widths.isEmpty()) {
        // Columns added after the first row take the last known width.
        while (widths.size() < m_tableColumns)
            widths.append(widths.last());
        tf.setColumnWidthConstraints(widths);
    }
    // The document needs a paragraph before a table; when the table starts
    // a paragraph of its own, that one takes no room.
    if (m_cursor.block().length() == 1) {
        QTextBlockFormat empty;
        empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
        m_cursor.setBlockFormat(empty);
    }
    const int rows = int(m_tableCells.size());
    // The table is created at full size at once, so cells are not re-indexed for each row.
    QTextTable *table = m_cursor.insertTable(rows, m_tableColumns, tf);
    for (int r = 0; r < rows; ++r) {
        const std::vector<Cell> &row = m_tableCells[size_t(r)];
        for (int c = 0; c < int(row.size()) && c < m_tableColumns; ++c) {
            if (row[size_t(c)].empty())
                continue;
            // Each cell's operations are replayed in read order with a cursor of its own.
            QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
            for (const CellOp &op : row[size_t(c)]) {
                switch (op.kind) {
                case CellOp::Text: cursor.insertText(op.text, op.format.toCharFormat()); break;
                case CellOp::SetBlockFormat: cursor.setBlockFormat(op.format.toBlockFormat()); break;
                case CellOp::SetBlockCharFormat: cursor.setBlockCharFormat(op.format.toCharFormat()); break;
                case CellOp::Block: cursor.insertBlock(op.format.toBlockFormat(), op.charFormat.toCharFormat()); break;
                case CellOp::Image: cursor.insertImage(op.format.toImageFormat()); break;
                }
            }
        }
    }
    // Output continues in the block after the table.
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    // Clearing the collection state lets the next \intbl paragraph start a new table.
    m_tableFormat.reset();
    m_tableCells.clear();
    m_tableColumns = 0;
    m_row = -1;
}

void Parser::endTable()
{
    // Besides building, closes the row so that a later \intbl paragraph starts a fresh table.
    buildTable();
    m_rowOpen = false;
    m_cellPending = false;
}

void Parser::endParagraph()
{
    // The block format goes to the paragraph being ended. The new block takes the same block and
    // character formats, so a paragraph without \pard keeps its properties.
    ensureContext();
    flush();
    out(CellOp::SetBlockFormat, {}, blockFormat());
    out(CellOp::SetBlockCharFormat, {}, charFormat());
    out(CellOp::Block, {}, blockFormat(), charFormat());
}

void Parser::insertPicture()
{
    if (m_picKind != 1 && m_picKind != 2)
        return;  // metafiles and device-dependent bitmaps are not drawn
    // Hex text is decoded only here, once the whole group has been read.
    const QByteArray bytes = m_picBinary ? m_picData : QByteArray::fromHex(m_picData);
    m_picData.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_picKind == 1 ? "PNG" : "JPEG");
    // The size from the header alone: a small file may unpack to a huge picture.
    const QSize size = reader.size();
    // A picture whose header gives no size, or cannot be read, is left out.
    if (size.isEmpty())
        return;
    // Goal sizes, when given, are twips; otherwise the picture's own pixels are used. The scale
    // percentages then apply, so "\picwgoal1500\picscalex50" gives 50 px.
    qreal w = m_picWGoal > 0 ? twipsToPixels(m_picWGoal) : size.width();
    qreal h = m_picHGoal > 0 ? twipsToPixels(m_picHGoal) : size.height();
    w = qBound<qreal>(1, w * m_picScaleX / 100.0, MaxPictureSide);
    h = qBound<qreal>(1, h * m_picScaleY / 100.0, MaxPictureSide);
    QTextImageFormat f;
    f.setWidth(w);
    f.setHeight(h);
    const qint64 pixels = qint64(size.width()) * size.height();
    // When the picture holds more pixels than the budget has left, the grey placeholder takes its
    // place at the same drawn size, and the budget is not spent.
    if (pixels > m_pictureBudget) {
        f.setName(placeholder());
    } else {
        m_pictureBudget -= pixels;
        // Kept no larger than it is drawn.
        const QSize drawn = QSize(qCeil(w), qCeil(h)).boundedTo(size);
        if (drawn != size)
            reader.setScaledSize(drawn);
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return;
        // Names are numbered within the document: "rtfimage:1", "rtfimage:2", and so on.
        const QString name = QStringLiteral("rtfimage:") + QString::number(++m_pictures);
        m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        f.setName(name);
    }
    // ensureContext first, so that a picture in a table paragraph goes into its cell.
    ensureContext();
    out(CellOp::Image, {}, f);
}

QString Parser::placeholder()
{
    // Added to the document once and shared by every picture over budget.
    const QString name = QStringLiteral("rtfimage:placeholder");
    if (!m_placeholderAdded) {
        // A grey frame, drawn stretched to the picture's place.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0xa0, 0xa0, 0xa0));
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x)
                image.setPixel(x, y, qRgb(0xe8, 0xe8, 0xe8));
        m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        m_placeholderAdded = true;
    }
    return name;
}

qsizetype skipSpace(QByteArrayView data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    return i;
}

// -1 not RTF, 0 too short to tell, 1 an RTF start at the offset.
int rtfStart(QByteArrayView data, qsizetype &at)
{
    at = skipSpace(data);
    static constexpr char magic[] = "{\\rtf";
    const qsizetype have = qMin<qsizetype>(data.size() - at, 5);
    if (data.sliced(at, have) != QByteArrayView(magic, have))
        return -1;
    return have < 5 ? 0 : 1;
}

} // namespace

QString TRtfReader::notRtfText()
{
    return QStringLiteral("Текст не является документом RTF.");
}

qsizetype TRtfReader::documentEnd(QByteArrayView data)
{
    // A fresh scanner over all the data gives the offset just past the outer group's closing
    // brace, 0 when the group does not end within the data, or -1 when the data is not RTF.
    TRtfEndScanner scanner;
    return scanner.feed(data);
}

// The same reading of control words as readControlWord(), a byte at a time.
void TRtfEndScanner::endWord(bool hasParam)
{
    // Only a \bin with a positive parameter enters binary mode, whose bytes are then counted off.
    m_state = State::Text;
    if (!m_nameIsBin || !hasParam)
        return;
    const qint64 v = qBound<qint64>(-2147483647LL, m_negative ? -m_value : m_value, 2147483647LL);
    if (v > 0) {
        m_binaryLeft = v;
        m_state = State::Binary;
    }
}

void TRtfEndScanner::step(char c)
{
    switch (m_state) {
    case State::Text:
        if (c == '{') {
            ++m_depth;
        } else if (c == '}') {
            // m_consumed is the index of this byte, so m_end points just past the "}".
            if (--m_depth == 0) {
                m_end = m_consumed + 1;
                m_state = State::Done;
            }
        } else if (c == '\\') {
            m_state = State::Backslash;
        }
        return;
    case State::Backslash:
        if (isLetter(c)) {
            m_state = State::Name;
            m_nameLength = 1;
            // Tracks whether the name can still be "bin".
            m_nameIsBin = c == 'b';
            m_negative = false;
            m_value = 0;
        } else {
            m_state = State::Text;  // a control symbol: the byte is taken with it
        }
        return;
    case State::Name:
        if (isLetter(c)) {
            static constexpr char bin[] = "bin";
            // Stays true only while the letters so far spell a start of "bin"; the check below
            // then requires exactly three letters.
            m_nameIsBin = m_nameIsBin && m_nameLength < 3 && c == bin[m_nameLength];
            ++m_nameLength;
            return;
        }
        m_nameIsBin = m_nameIsBin && m_nameLength == 3;
        if (c == '-') {
            m_state = State::Minus;
        } else if (isDigit(c)) {
            m_state = State::Digits;
            m_value = c - '0';
        } else {
            endWord(false);
            if (c != ' ')
                step(c);  // the delimiter is text of its own
        }
        return;
    case State::Minus:
        if (isDigit(c)) {
            m_negative = true;
            m_state = State::Digits;
            m_value = c - '0';
        } else {
            // "-" without digits ends the word and is plain text; so is this byte.
            endWord(false);
            step(c);
        }
        return;
    case State::Digits:
        if (isDigit(c)) {
            if (m_value < 100000000000LL)
                m_value = m_value * 10 + (c - '0');
            return;
        }
        endWord(true);
        if (c != ' ')
            step(c);  // "\bin" data starts at the delimiter when it is not a blank
        return;
    case State::Binary:
        // Each byte of \bin data, braces included, is counted off with no structure.
        if (--m_binaryLeft <= 0)
            m_state = State::Text;
        return;
    case State::Start:
    case State::Done:
    case State::NotRtf:
        return;
    }
}

qsizetype TRtfEndScanner::feed(QByteArrayView piece)
{
    // Can be called with successive pieces. m_consumed counts bytes across calls, so the end
    // offset is measured from the start of all data fed.
    for (qsizetype i = 0; i < piece.size(); ++i, ++m_consumed) {
        // A piece fed after the end returns the same offset without reading it.
        if (m_state == State::Done)
            return m_end;
        if (m_state == State::NotRtf)
            return -1;
        const char c = piece[i];
        if (m_state == State::Start) {
            // Blanks, then "{\rtf"; its bytes then go through as any others.
            static constexpr char magic[] = "{\\rtf";
            // Blanks are skipped only before the first magic byte.
            if (m_magic == 0 && (c == ' ' || c == '\r' || c == '\n' || c == '\t'))
                continue;
            if (c != magic[m_magic]) {
                m_state = State::NotRtf;
                return -1;
            }
            if (++m_magic < 5)
                continue;
            m_state = State::Text;
            // Once the magic matches, its five bytes are stepped with m_consumed set back to their
            // own offsets, so the "{" opens depth 1 and offsets stay right; m_consumed then
            // returns to this byte.
            const qsizetype at = m_consumed;
            m_consumed -= 4;
            for (int k = 0; k < 5; ++k, ++m_consumed)
                step(magic[k]);
            m_consumed = at;
            continue;
        }
        step(c);
    }
    if (m_state == State::Done)
        return m_end;
    // 0 means not yet ended, which includes still being in the leading blanks or the magic.
    return m_state == State::NotRtf ? -1 : 0;
}

bool TRtfReader::read(QByteArrayView data, QTextDocument *document, QString *error)
{
    // The document is cleared even when the data is refused.
    document->clear();
    qsizetype at = 0;
    // Anything but a complete magic is refused, including data that ends partway through "{\rtf".
    if (rtfStart(data, at) != 1) {
        if (error)
            *error = notRtfText();
        return false;
    }
    Parser parser(data.sliced(at), document);
    parser.run();
    // Always true once the start matches: damaged content after it is read as far as it goes.
    return true;
}

bool TRtfReader::readFile(const QString &path, QTextDocument *document, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        document->clear();
        if (error)
            *error = FileErrorText(f);
        return false;
    }
    // The whole file is read into memory; when opening fails, the document is cleared and the file
    // error is reported.
    return read(f.readAll(), document, error);
}
