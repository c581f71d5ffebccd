#include "encyclopedia.h"

#include "readers/model/readerfile.h"
#include "readers/model/readersearch.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"
#include "common/model/rtfreader.h"
#include "common/model/textutil.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <new>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;

// Starts file on the bytes when they are given, otherwise on the file at path.
TReaderFile::Status startReader(TReaderFile &file, const QString &path, const QByteArray *data, QBuffer &memory)
{
    if (!data)
        return file.open(path);
    memory.setData(*data);
    memory.open(QIODevice::ReadOnly);
    return file.start(&memory);
}
} // namespace

TEncyclopedia::TEncyclopedia() = default;
TEncyclopedia::~TEncyclopedia() = default;

QString TEncyclopedia::sectionsPathOf(const QString &dataPath)
{
    const QFileInfo fi(dataPath);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".ndx");
}

void TEncyclopedia::load(const QString &dataPath, const QString &sectionsPath)
{
    const Source sections{sectionsPath};
    loadFrom(Source{dataPath}, QFileInfo::exists(sectionsPath) ? &sections : nullptr);
}

void TEncyclopedia::loadBytes(const QByteArray &data, const QByteArray *sections)
{
    const Source index{QString(), sections};
    loadFrom(Source{QString(), &data}, sections ? &index : nullptr);
}

void TEncyclopedia::loadFrom(const Source &data, const Source *sections)
{
    m_entries.clear();
    m_stream.reset();
    QStringList names;
    QList<QStringList> lists;
    // What the files make the loader allocate is bounded by their sizes;
    // should that still not fit, the file is reported, never the program ended.
    try {
        if (loadEntries(data, &names) && sections)
            loadSections(*sections, names, &lists);
    } catch (const std::bad_alloc &) {
        m_entries.clear();
        m_stream.reset();
        names.clear();
        lists.clear();
        ShowError(errorCaption(), TReaderFile::outOfMemoryText(TReaderFile::dataKind()));
    }
    m_tree.beginLoad();
    for (int i = 0; i < names.size(); ++i) {
        const int node = m_tree.addNode(-1, names[i], 0, i);
        if (i < lists.size())
            for (const QString &s : std::as_const(lists[i]))
                m_tree.addNode(node, s, 1, i);
    }
    m_tree.endLoad();
}

bool TEncyclopedia::loadEntries(const Source &source, QStringList *names)
{
    {
        TReaderFile file;
        QBuffer memory;
        if (startReader(file, source.path, source.data, memory) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r)) {
                names->append(Cp1251::decode(r.text));
                m_entries.append(EntryOffsets{r.field3, 0});
            }
        }
        if (file.status() != TReaderFile::Status::Ok
            && !(m_stopAtEnd && file.status() == TReaderFile::Status::RecordError)) {
            // The entries read stay, but no article can be shown.
            ShowError(errorCaption(), file.errorText(TReaderFile::dataKind()));
            return false;
        }
    }
    std::unique_ptr<QIODevice> stream;
    if (source.data) {
        auto memory = std::make_unique<QBuffer>();
        memory->setData(*source.data);
        stream = std::move(memory);
    } else {
        stream = std::make_unique<QFile>(source.path);
    }
    if (!stream->open(QIODevice::ReadOnly)) {
        ShowError(QString(), stream->errorString());
        return false;
    }
    m_stream = std::move(stream);
    return true;
}

bool TEncyclopedia::loadSections(const Source &source, const QStringList &names, QList<QStringList> *sections)
{
    QHash<QString, int> firstEntry;
    for (int i = names.size() - 1; i >= 0; --i)
        firstEntry.insert(names[i], i);
    QList<EntryOffsets> offsets = m_entries;
    // The sections record that named each entry, for the error texts.
    QList<int> namedBy(m_entries.size(), 0);
    {
        TReaderFile file;
        QBuffer memory;
        if (startReader(file, source.path, source.data, memory) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r)) {
                const auto it = firstEntry.constFind(Cp1251::decode(r.text));
                if (it != firstEntry.constEnd()) {
                    offsets[*it].sections = r.field3;
                    namedBy[*it] = file.recordNumber() - 1;
                }
            }
        }
        if (file.status() != TReaderFile::Status::Ok
            && !(m_stopAtEnd && file.status() == TReaderFile::Status::RecordError)) {
            ShowError(errorCaption(), file.errorText(TReaderFile::sectionsKind()));
            return false;
        }
    }
    m_entries = offsets;
    QByteArray data;
    if (source.data) {
        data = *source.data;
    } else {
        QFile stream(source.path);
        if (!stream.open(QIODevice::ReadOnly)) {
            ShowError(QString(), stream.errorString());
            return false;
        }
        try {
            data = stream.readAll();
        } catch (const std::bad_alloc &) {
            data.clear();
        }
        if (stream.error() != QFileDevice::NoError || data.size() != stream.size()) {
            ShowError(QString(), stream.error() != QFileDevice::NoError
                                     ? stream.errorString()
                                     : TReaderFile::outOfMemoryText(TReaderFile::sectionsKind()));
            return false;
        }
    }
    // A list is read and split once, however many entries point at it. What
    // all the lists may put into the tree is bounded by the file's size: the
    // text read, and the section nodes (plus one for each entry, as entries
    // no record names share the list at the start of the file). A file past
    // that is damaged: no section list is attached to any entry.
    QHash<qint64, QStringList> lists;
    qint64 textLeft = data.size();
    qint64 nodesLeft = data.size() + m_entries.size();
    QList<QStringList> result;
    result.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        // An entry no record names reads from offset 4, as every other one.
        const qint64 at = qint64(m_entries[i].sections) + 4;
        auto it = lists.constFind(at);
        if (it == lists.constEnd()) {
            QByteArray text;
            if (at >= 4 && at < data.size()) {
                const char *begin = data.constData() + at;
                const qint64 rest = data.size() - at;
                const qint64 look = qMin(rest, textLeft + 1);
                const void *zero = std::memchr(begin, 0, size_t(look));
                const qint64 length = zero ? static_cast<const char *>(zero) - begin : look;
                if (!zero && look < rest) {
                    ShowError(errorCaption(), TReaderFile::recordErrorText(TReaderFile::sectionsKind(), namedBy[i]));
                    return false;
                }
                textLeft -= length;
                text = QByteArray(begin, length);
            }
            it = lists.insert(at, SplitToArray(Cp1251::decode(text), u'|'));
        }
        nodesLeft -= it->size();
        if (nodesLeft < 0) {
            ShowError(errorCaption(), TReaderFile::recordErrorText(TReaderFile::sectionsKind(), namedBy[i]));
            return false;
        }
        result.append(*it);
    }
    *sections = result;
    return true;
}

int TEncyclopedia::entryOfNode(int node) const
{
    if (node < 0 || node >= m_tree.nodeCount())
        return -1;
    const int parent = m_tree.node(node).parent;
    if (parent < 0)
        return m_tree.node(node).data;
    if (m_tree.node(parent).parent < 0)
        return m_tree.node(parent).data;
    return -1;
}

bool TEncyclopedia::readArticle(int entry, QByteArray *rtf, QString *error)
{
    rtf->clear();
    if (!m_stream || entry < 0 || entry >= m_entries.size()) {
        *error = TRtfReader::notRtfText();
        return false;
    }
    // An offset before the articles or past the end of the file is damage
    // in the entry's record: say which one.
    const qint64 at = qint64(m_entries[entry].article) + 4;
    if (m_entries[entry].article < 0 || at > m_stream->size()) {
        *error = TReaderFile::offsetErrorText(TReaderFile::dataKind(), entry);
        return false;
    }
    if (!m_stream->seek(at)) {
        *error = m_stream->errorString();
        return false;
    }
    // The article runs to the end of its first RTF document; read no further.
    // Each byte is looked at once, however long the document goes on.
    TRtfEndScanner scanner;
    qsizetype end = 0;
    for (;;) {
        const QByteArray chunk = m_stream->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        rtf->append(chunk);
        end = scanner.feed(chunk);
        if (end > 0) {
            rtf->truncate(end);
            return true;
        }
        if (end < 0)
            break;
    }
    if (rtf->isEmpty() || end < 0) {
        *error = TRtfReader::notRtfText();
        return false;
    }
    return true;  // cut short by the end of the file: shown as far as it goes
}

int TEncyclopedia::findFirst(const QString &typed) const
{
    if (typed.isEmpty())
        return -1;
    for (int id : m_tree.topLevel())
        if (TReaderTree::captionStartsWith(m_tree.node(id).text, typed))
            return id;
    return -1;
}

int TEncyclopedia::findNext(int selectedNode, const QString &typed) const
{
    const QList<int> &entries = m_tree.topLevel();
    if (entries.isEmpty() || typed.isEmpty())
        return -1;
    int start = 0;
    if (selectedNode >= 0 && selectedNode < m_tree.nodeCount()) {
        int top = selectedNode;
        while (m_tree.node(top).parent >= 0)
            top = m_tree.node(top).parent;
        start = m_tree.node(top).row + 1;
    }
    const int pos = FindNextWithQuestion(int(entries.size()), start, [&](int p) {
        return TReaderTree::captionStartsWith(m_tree.node(entries[p]).text, typed);
    });
    return pos < 0 ? -1 : entries[pos];
}
