#include "encyclopedia.h"

#include "readers/model/readerfile.h"
#include "readers/model/readersearch.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"
#include "common/model/rtfreader.h"
#include "common/model/textutil.h"

#include <QFileInfo>
#include <QHash>

#include <cstring>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;
}

TEncyclopedia::TEncyclopedia() = default;
TEncyclopedia::~TEncyclopedia() = default;

QString TEncyclopedia::sectionsPathOf(const QString &dataPath)
{
    const QFileInfo fi(dataPath);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".ndx");
}

void TEncyclopedia::load(const QString &dataPath, const QString &sectionsPath)
{
    m_entries.clear();
    m_stream.reset();
    QStringList names;
    QList<QStringList> sections;
    if (loadEntries(dataPath, &names) && QFileInfo::exists(sectionsPath))
        loadSections(sectionsPath, names, &sections);
    m_tree.beginLoad();
    for (int i = 0; i < names.size(); ++i) {
        const int node = m_tree.addNode(-1, names[i], 0, i);
        if (i < sections.size())
            for (const QString &s : std::as_const(sections[i]))
                m_tree.addNode(node, s, 1, i);
    }
    m_tree.endLoad();
}

bool TEncyclopedia::loadEntries(const QString &path, QStringList *names)
{
    {
        TReaderFile file;
        if (file.open(path) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r)) {
                names->append(Cp1251::decode(r.text));
                m_entries.append(EntryOffsets{r.field3, 0});
            }
        }
        if (file.status() != TReaderFile::Status::Ok) {
            // The entries read stay, but no article can be shown.
            ShowError(errorCaption(), file.errorText(TReaderFile::dataKind()));
            return false;
        }
    }
    auto stream = std::make_unique<QFile>(path);
    if (!stream->open(QIODevice::ReadOnly)) {
        ShowError(QString(), stream->errorString());
        return false;
    }
    m_stream = std::move(stream);
    return true;
}

bool TEncyclopedia::loadSections(const QString &path, const QStringList &names, QList<QStringList> *sections)
{
    QHash<QString, int> firstEntry;
    for (int i = names.size() - 1; i >= 0; --i)
        firstEntry.insert(names[i], i);
    QList<EntryOffsets> offsets = m_entries;
    {
        TReaderFile file;
        if (file.open(path) == TReaderFile::Status::Ok) {
            TReaderRecord r;
            while (file.next(r)) {
                const auto it = firstEntry.constFind(Cp1251::decode(r.text));
                if (it != firstEntry.constEnd())
                    offsets[*it].sections = r.field3;
            }
        }
        if (file.status() != TReaderFile::Status::Ok) {
            ShowError(errorCaption(), file.errorText(TReaderFile::sectionsKind()));
            return false;
        }
    }
    m_entries = offsets;
    QFile stream(path);
    if (!stream.open(QIODevice::ReadOnly)) {
        ShowError(QString(), stream.errorString());
        return false;
    }
    for (const EntryOffsets &e : std::as_const(m_entries)) {
        // An entry no record names reads from offset 4, as every other one.
        QByteArray text;
        if (stream.seek(qint64(e.sections) + 4)) {
            char buf[4096];
            for (;;) {
                const qint64 got = stream.read(buf, sizeof buf);
                if (got <= 0)
                    break;
                const auto *zero = static_cast<const char *>(std::memchr(buf, 0, size_t(got)));
                if (zero) {
                    text.append(buf, zero - buf);
                    break;
                }
                text.append(buf, got);
            }
        }
        sections->append(SplitToArray(Cp1251::decode(text), u'|'));
    }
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
    const qint64 at = qint64(m_entries[entry].article) + 4;
    if (at < 4 || !m_stream->seek(at)) {
        *error = m_stream->errorString();
        return false;
    }
    // The article runs to the end of its first RTF document; read no further.
    for (;;) {
        const QByteArray chunk = m_stream->read(ChunkSize);
        rtf->append(chunk);
        const qsizetype end = TRtfReader::documentEnd(*rtf);
        if (end > 0) {
            rtf->truncate(end);
            return true;
        }
        if (end < 0 || chunk.isEmpty())
            break;
    }
    if (rtf->isEmpty() || TRtfReader::documentEnd(*rtf) < 0) {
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
