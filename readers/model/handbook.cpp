/*
 * Loads the handbook and serves its pages and navigation. The index records give each node a
 * descriptor (level digit, image digit, caption) and a file offset; the whole file is then held in
 * m_data, and each offset must point at a 4-byte little-endian length followed by that many page
 * bytes. Each node added to m_tree stores in its data the index of its PageSpan in m_pages, and
 * page() cuts the text out of m_data by that span. Navigation and search walk the tree's top-level
 * rows or its depth-first order.
 */
#include "handbook.h"

#include "readers/model/readerfile.h"
#include "readers/model/readersearch.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"
#include "common/model/messages.h"

#include <QBuffer>
#include <QFile>

#include <cstring>
#include <new>

namespace {

// descriptor is the record's text and offset its third number; the first number is not used here.
struct IndexEntry  // TItem2
{
    QByteArray descriptor;
    qint32 offset = 0;
};

// The decimal digit at i, or -1 when i is past the end or the byte is not 0 to 9; for descriptor
// bytes '2', any, '1', any, then the caption, level is 2 and image is 1.
int digitAt(const QByteArray &text, int i)
{
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return -1;
    return text[i] - '0';
}

} // namespace

bool THandbook::load(const QString &path)
{
    return loadFile(path, nullptr);
}

bool THandbook::loadBytes(const QByteArray &data)
{
    return loadFile(QString(), &data);
}

// Any allocation failure during loading leaves the handbook with no pages, no data and no nodes,
// and reports it as a file error.
bool THandbook::loadFile(const QString &path, const QByteArray *data)
{
    // What a file makes the loader allocate is bounded by its size; should
    // that still not fit, the file is reported, never the program ended.
    try {
        return readFile(path, data);
    } catch (const std::bad_alloc &) {
        m_pages.clear();
        m_data.clear();
        // The begin/end pair is run again with nothing added, because readFile may have thrown
        // after its own beginLoad and before its endLoad.
        m_tree.beginLoad();
        m_tree.endLoad();
        ShowError(errorCaption(), TReaderFile::outOfMemoryText(TReaderFile::dataKind()));
        return false;
    }
}

// Reads the file twice: first its index records through TReaderFile, then all of its bytes, which
// the pages are later cut from.
bool THandbook::readFile(const QString &path, const QByteArray *data)
{
    m_pages.clear();
    m_data.clear();
    m_tree.beginLoad();
    QList<IndexEntry> index;
    {
        // The index reader and its buffer live only in this block, so they are freed before the
        // whole file is held.
        TReaderFile file;
        QBuffer memory;
        if (data) {
            memory.setData(*data);
            memory.open(QIODevice::ReadOnly);
        }
        if ((data ? file.start(&memory) : file.open(path)) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r))
                index.append({r.text, r.field3});
        }
        // Checked after the loop, so an open failure and a record that fails partway are both
        // reported; the records read before it are dropped and the tree ends with no nodes.
        if (file.status() != TReaderFile::Status::Ok) {
            m_tree.endLoad();
            ShowError(errorCaption(), file.errorText(TReaderFile::dataKind()));
            return false;
        }
    }
    // The whole file once: every page is a span of it, so records that share
    // or overlap a page block cost nothing more, and what the program holds
    // is bounded by the file's size.
    QFile stream(path);
    QString error;
    if (data) {
        m_data = *data;
    } else if (!stream.open(QIODevice::ReadOnly)) {
        error = stream.errorString();
    } else {
        // If readAll throws, m_data is left empty, and the size check below then reports the file
        // as too large for memory.
        try {
            m_data = stream.readAll();
        } catch (const std::bad_alloc &) {
            m_data.clear();
        }
        if (stream.error() != QFileDevice::NoError)
            error = stream.errorString();
        else if (m_data.size() != stream.size())
            error = TReaderFile::outOfMemoryText(TReaderFile::dataKind());
    }
    if (!error.isEmpty()) {
        m_data.clear();
        m_tree.endLoad();
        ShowError(QString(), error);
        return false;
    }
    // Records are checked in order and the first bad one stops the loop; nodes added before it
    // stay in the tree.
    const qint64 size = m_data.size();
    for (int i = 0; i < index.size(); ++i) {
        const IndexEntry &e = index[i];
        const int level = digitAt(e.descriptor, 0);
        const int image = digitAt(e.descriptor, 2);
        // A descriptor without its digits is damaged: reported like a short record.
        if (level < 0 || image < 0) {
            error = TReaderFile::recordErrorText(TReaderFile::dataKind(), i);
            break;
        }
        if (e.offset < 0) {
            error = TReaderFile::offsetErrorText(TReaderFile::dataKind(), i);
            break;
        }
        // The length, then that many bytes: a block the file cuts short is
        // reported now, naming its record, rather than shown half.
        const qint64 start = qint64(e.offset) + 4;
        // start is computed in 64 bits, so an offset near the qint32 maximum cannot overflow. With
        // a 103-byte file and offset 100, start is 104 and the record is reported; with 104 bytes
        // the four length bytes fit.
        if (start > size) {
            error = pageErrorText(i);
            break;
        }
        const uchar *at = reinterpret_cast<const uchar *>(m_data.constData()) + e.offset;
        const qint32 length = qint32(quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24);
        // With offset 100, length 50 and a 140-byte file, only 36 bytes follow start, so the
        // record is reported. A negative length passes this test and is stored as 0 below.
        if (qint64(length) > size - start) {
            error = pageErrorText(i);
            break;
        }
        // The caption is the descriptor after its first four bytes, decoded from cp1251 with its
        // markup removed.
        const QString caption = StripMarkup(Cp1251::decode(e.descriptor.mid(4)));
        // The page index is taken before the append, and a span is appended only when the node was
        // added, so each node's data stays the index of its own span.
        const int node = m_tree.addAtLevel(level, MaxLevel, caption, image, int(m_pages.size()));
        if (node >= 0)
            m_pages.append(PageSpan{start, qMax<qint32>(length, 0)});
    }
    // The load is ended even on error, so the nodes read before the bad record stay visible.
    m_tree.endLoad();
    if (!error.isEmpty()) {
        ShowError(errorCaption(), error);
        return false;
    }
    return true;
}

QString THandbook::pageErrorText(int record)
{
    return QStringLiteral("Ошибка чтения файла данных rtf [") + QString::number(record) + QStringLiteral(" record].");
}

bool THandbook::hasPage(int node) const
{
    return node >= 0 && node < m_tree.nodeCount() && m_tree.node(node).data >= 0;
}

QByteArray THandbook::page(int node) const
{
    if (!hasPage(node))
        return {};
    // value() gives a zero span for an index outside m_pages, so such a node's page is empty.
    const PageSpan span = m_pages.value(m_tree.node(node).data);
    // The page text ends at the first 0 byte of its block.
    const char *begin = m_data.constData() + span.start;
    // The search is bounded by the block length, so a block with no 0 byte yields all of its
    // bytes.
    const void *zero = std::memchr(begin, 0, size_t(span.length));
    const qsizetype length = zero ? static_cast<const char *>(zero) - begin : span.length;
    return QByteArray(begin, length);
}

QString THandbook::pageFileName(const QString &folder, int depthFirstIndex)
{
    // With folder "/tmp" and index 7 the name is "/tmp/_pel7.mht".
    return folder + QStringLiteral("/_pel") + QString::number(depthFirstIndex) + QStringLiteral(".mht");
}

QByteArray THandbook::pageFileText(const QByteArray &page)
{
    // CR LF, a lone CR and a lone LF each become CR LF; "a\rb\nc" gives "a\r\nb\r\nc\r\n", and an
    // empty page stays empty.
    QByteArray out;
    out.reserve(page.size() + page.size() / 40 + 2);
    for (qsizetype i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (c == '\r') {
            if (i + 1 < page.size() && page[i + 1] == '\n')
                ++i;
            out.append("\r\n");
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.append(c);
        }
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out.append("\r\n");
    return out;
}

int THandbook::firstNode() const
{
    return m_tree.topLevel().isEmpty() ? -1 : m_tree.topLevel().first();
}

int THandbook::chapterNeighbour(int selected, int step) const
{
    if (selected < 0)
        return firstNode();
    // Climbs to the top-level ancestor, so a disease or section steps between chapters like its
    // chapter does.
    int top = selected;
    while (m_tree.node(top).parent >= 0)
        top = m_tree.node(top).parent;
    const int row = m_tree.node(top).row + step;
    return row >= 0 && row < m_tree.topLevel().size() ? m_tree.topLevel()[row] : -1;
}

int THandbook::previousChapter(int selected) const
{
    return chapterNeighbour(selected, -1);
}

int THandbook::nextChapter(int selected) const
{
    return chapterNeighbour(selected, +1);
}

int THandbook::stepToDisease(int selected, int direction) const
{
    if (selected < 0)
        return firstNode();
    const QList<int> &order = m_tree.depthFirst();
    // Starts one step away from selected, so the selected node itself is never returned even if it
    // is a disease.
    for (int pos = m_tree.depthFirstPosition(selected) + direction; pos >= 0 && pos < order.size(); pos += direction)
        if (isDisease(order[pos]))
            return order[pos];
    return -1;
}

int THandbook::previousDisease(int selected) const
{
    return stepToDisease(selected, -1);
}

int THandbook::nextDisease(int selected) const
{
    return stepToDisease(selected, +1);
}

int THandbook::previousPart(int selected) const
{
    if (selected < 0)
        return firstNode();
    // The node just before selected in depth-first order, whatever its level.
    const int pos = m_tree.depthFirstPosition(selected) - 1;
    return pos >= 0 ? m_tree.depthFirst()[pos] : -1;
}

int THandbook::nextPart(int selected) const
{
    if (selected < 0)
        return firstNode();
    const int pos = m_tree.depthFirstPosition(selected) + 1;
    return pos < m_tree.depthFirst().size() ? m_tree.depthFirst()[pos] : -1;
}

int THandbook::findFirst(const QString &typed) const
{
    if (typed.isEmpty())
        return -1;
    // Diseases are tried in depth-first order; an empty typed text matches nothing.
    for (int id : m_tree.depthFirst())
        if (isDisease(id) && TReaderTree::captionStartsWith(m_tree.node(id).text, typed))
            return id;
    return -1;
}

int THandbook::findNext(int selected, const QString &typed) const
{
    const QList<int> &order = m_tree.depthFirst();
    if (order.isEmpty() || typed.isEmpty())
        return -1;
    // The search begins just after selected in depth-first order, or at the first node with no
    // selection.
    const int start = selected >= 0 ? m_tree.depthFirstPosition(selected) + 1 : 0;
    const int pos = FindNextWithQuestion(int(order.size()), start, [&](int p) {
        return isDisease(order[p]) && TReaderTree::captionStartsWith(m_tree.node(order[p]).text, typed);
    });
    return pos < 0 ? -1 : order[pos];
}
