#include "handbook.h"

#include "readers/model/readerfile.h"
#include "readers/model/readersearch.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"
#include "common/model/messages.h"

#include <QFile>

namespace {

struct IndexEntry  // TItem2
{
    QByteArray descriptor;
    qint32 offset = 0;
};

int digitAt(const QByteArray &text, int i)
{
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return -1;
    return text[i] - '0';
}

} // namespace

bool THandbook::load(const QString &path)
{
    m_pages.clear();
    m_tree.beginLoad();
    QList<IndexEntry> index;
    {
        TReaderFile file;
        if (file.open(path) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r))
                index.append({r.text, r.field3});
        }
        if (file.status() != TReaderFile::Status::Ok) {
            m_tree.endLoad();
            ShowError(errorCaption(), file.errorText(TReaderFile::dataKind()));
            return false;
        }
    }
    QFile stream(path);
    if (!stream.open(QIODevice::ReadOnly)) {
        m_tree.endLoad();
        ShowError(QString(), stream.errorString());
        return false;
    }
    const qint64 size = stream.size();
    QString error;
    for (int i = 0; i < index.size(); ++i) {
        const IndexEntry &e = index[i];
        const int level = digitAt(e.descriptor, 0);
        const int image = digitAt(e.descriptor, 2);
        // A descriptor without its digits is damaged: reported like a short record.
        if (level < 0 || image < 0) {
            error = TReaderFile::recordErrorText(TReaderFile::dataKind(), i);
            break;
        }
        const QString caption = StripMarkup(Cp1251::decode(e.descriptor.mid(4)));
        if (e.offset < 0 || !stream.seek(e.offset)) {
            error = stream.errorString();
            if (error.isEmpty() || e.offset < 0)
                error = QStringLiteral("Неверное смещение страницы в файле данных.");
            break;
        }
        char lengthBytes[4];
        if (stream.read(lengthBytes, 4) != 4) {
            error = QStringLiteral("Ошибка чтения файла данных rtf [") + QString::number(i) + QStringLiteral(" record].");
            break;
        }
        const qint32 length = qint32(quint32(quint8(lengthBytes[0])) | quint32(quint8(lengthBytes[1])) << 8
                                     | quint32(quint8(lengthBytes[2])) << 16 | quint32(quint8(lengthBytes[3])) << 24);
        // Never more than the file holds, whatever the length says.
        const qint64 want = qBound<qint64>(0, qint64(length), size - stream.pos());
        QByteArray text = stream.read(want);
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        const int node = m_tree.addAtLevel(level, MaxLevel, caption, image, int(m_pages.size()));
        if (node >= 0)
            m_pages.append(text);
    }
    m_tree.endLoad();
    if (!error.isEmpty()) {
        ShowError(errorCaption(), error);
        return false;
    }
    return true;
}

bool THandbook::hasPage(int node) const
{
    return node >= 0 && node < m_tree.nodeCount() && m_tree.node(node).data >= 0;
}

QByteArray THandbook::page(int node) const
{
    return hasPage(node) ? m_pages.value(m_tree.node(node).data) : QByteArray();
}

QString THandbook::pageFileName(const QString &folder, int depthFirstIndex)
{
    return folder + QStringLiteral("/_pel") + QString::number(depthFirstIndex) + QStringLiteral(".mht");
}

QByteArray THandbook::pageFileText(const QByteArray &page)
{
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
    const int start = selected >= 0 ? m_tree.depthFirstPosition(selected) + 1 : 0;
    const int pos = FindNextWithQuestion(int(order.size()), start, [&](int p) {
        return isDisease(order[p]) && TReaderTree::captionStartsWith(m_tree.node(order[p]).text, typed);
    });
    return pos < 0 ? -1 : order[pos];
}
