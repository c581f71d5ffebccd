#include "handbookdata.h"

#include "common/model/cp1251.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"
#include "common/model/systemerror.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Calls f for every non-empty line; CR LF, a lone CR and a lone LF each end a line.
// The lines are read as bytes: the brackets, dots, "=" and line ends are the
// same in the code page, and only values are decoded.
template<typename F>
void forEachLine(QByteArrayView text, F &&f)
{
    const char *const data = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        const char *at = data + start;
        const char *end = at;
        const char *const stop = data + n;
        while (end < stop && *end != '\n' && *end != '\r')
            ++end;
        if (end > at)
            f(QByteArrayView(at, end - at));
        start = (end - data) + 1;
    }
}

QString decoded(QByteArrayView bytes)
{
    return Cp1251::decode(bytes.data(), bytes.size());
}

// The FORMAT value of section SETTINGS, read with the ini file's own rules
// (sections and keys in any letter case, the first section of the name).
QString formatValue(const QByteArray &plain)
{
    // Only lines that open a section are looked at closely: the catalogue's
    // items are many, its settings a few lines.
    const char *const data = plain.constData();
    const qsizetype n = plain.size();
    qsizetype start = 0, from = -1, to = n;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        qsizetype first = start;
        while (first < end && (data[first] == ' ' || data[first] == '\t'))
            ++first;
        if (first < end && data[first] == '[') {
            if (from >= 0) {
                to = start;
                break;
            }
            const QByteArray line = plain.mid(first, end - first).trimmed();
            const qsizetype close = line.indexOf(']');
            const QString name = Cp1251::decode(line.mid(1, close < 0 ? -1 : close - 1)).trimmed();
            if (Cp1251::equalsNoCase(name, u"SETTINGS"))
                from = start;
        }
        start = end + 1;
    }
    if (from < 0)
        return QString();
    IniFile ini;
    ini.parse(plain.mid(from, to - from));
    return ini.readString(QStringLiteral("SETTINGS"), QStringLiteral("FORMAT"));
}

// Adds the nodes of headers by level: level 1 at the top, level 2 under the
// last level-1 node, level 3 under the last level-2 node; a header whose
// parent level has no node yet in this tree goes to the top level.
struct LevelBuilder
{
    THandbookTree::Node *last1 = nullptr;
    THandbookTree::Node *last2 = nullptr;

    void reset() { last1 = last2 = nullptr; }

    THandbookTree::Node *add(THandbookTree &tree, qsizetype level)
    {
        switch (level) {
        case 1:
            last1 = tree.addNode(nullptr);
            last2 = nullptr;
            return last1;
        case 2: last2 = tree.addNode(last1); return last2;
        case 3: return tree.addNode(last2);
        default: return nullptr;
        }
    }
};

int iconValue(QByteArrayView value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    return ok ? v : -1;
}

// Applies the keys every tree file knows; false for any other key.
bool applyCommonKey(THandbookTree::Node *node, QByteArrayView key, QByteArrayView value)
{
    if (key == "CAPTION")
        node->item.Caption = decoded(value);
    else if (key == "LINK")
        node->item.Link = decoded(value);
    else if (key == "ARTICLE")
        node->item.Article = decoded(value);
    else if (key == "ICON")
        node->icon = iconValue(value);
    else
        return false;
    return true;
}

std::pair<QByteArrayView, QByteArrayView> splitKey(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return {line, QByteArrayView()};
    return {line.first(eq), line.sliced(eq + 1)};
}

// A value written on one line: a line break inside would start a new entry.
QString oneLine(const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

// A file of ours as read: a text editor may have saved it as UTF-8 with the
// byte-order mark; the lines are then parsed in the code page like any other.
QByteArray plainText(const QByteArray &raw)
{
    return Cp1251::hasUtf8Bom(raw) ? Cp1251::encode(Cp1251::decodeText(raw)) : raw;
}

// Why a save was refused: the file on the disk was never read.
QString notReadText()
{
    return QStringLiteral("файл не был прочитан при запуске программы");
}

bool readWhole(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileErrorText(f);
        return false;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = FileErrorText(f);
        return false;
    }
    return true;
}

} // namespace

THandbookData::THandbookData() = default;
THandbookData::~THandbookData() = default;

THandbookTree *THandbookData::tree(int kind)
{
    switch (kind) {
    case HandbookKind::Atlas: return &m_atlas;
    case HandbookKind::MedG: return &m_medg;
    case HandbookKind::MedA: return &m_meda;
    case HandbookKind::Lect: return &m_lect;
    case HandbookKind::Fav: return &m_fav;
    default: return nullptr;
    }
}

THandbookData::LoadResult THandbookData::LoadHandbookData(const QString &dataDir)
{
    // The seminar cards load here once they exist; until then their list stays empty.
    const QString catalogue = dataDir + QStringLiteral("/settings.dat");
    if (!QFileInfo::exists(catalogue))
        return LoadResult::NoCatalogue;
    QByteArray plain;
    if (!UnscrambleToMemory(catalogue, plain)) {
        ShowWarning(HandbookText::ProtectedDisk());
        return LoadResult::Unreadable;
    }
    LoadCatalogue(plain);
    plain.fill('\0');  // the plain catalogue stays in memory no longer than needed
    plain.clear();
    QString error;
    const QString fav = dataDir + QStringLiteral("/settings2.ini");
    if (!LoadFavourites(fav, &error))
        ShowError(QString(), HandbookText::FavouritesUnreadable(fav, error));
    const QString marks = dataDir + QStringLiteral("/settings3.ini");
    if (!LoadBookmarks(marks, &error))
        ShowError(QString(), HandbookText::BookmarksUnreadable(marks, error));
    PruneExcludedNodes();
    return LoadResult::Loaded;
}

bool THandbookData::LoadCatalogue(const QByteArray &plain)
{
    THandbookTree *const trees[] = {&m_atlas, &m_medg, &m_meda, &m_lect};
    for (THandbookTree *t : trees)
        t->beginLoad();
    const bool formatted = !formatValue(plain).isEmpty();
    if (!formatted) {
        for (THandbookTree *t : trees)
            t->endLoad();
        ShowWarning(HandbookText::OldFormat());
        return false;
    }
    THandbookTree *section = nullptr;  // nullptr: settings, or before any section line
    THandbookTree::Node *current = nullptr;
    LevelBuilder levels;
    forEachLine(plain, [&](QByteArrayView line) {
        if (line[0] == '[') {
            THandbookTree *next = nullptr;
            bool isSection = true;
            if (line == "[SETTINGS]")
                next = nullptr;
            else if (line == "[ATLAS]")
                next = &m_atlas;
            else if (line == "[MED]")
                next = &m_medg;
            else if (line == "[MEDA]")
                next = &m_meda;
            else if (line == "[LECT]")
                next = &m_lect;
            else
                isSection = false;
            if (isSection) {
                // A new section starts its levels afresh: its first nodes
                // never hang under the last nodes of another tree.
                section = next;
                levels.reset();
                current = nullptr;
                return;
            }
            current = section ? levels.add(*section, line.count('.')) : nullptr;
            return;
        }
        if (!current)
            return;
        const auto [key, value] = splitKey(line);
        if (applyCommonKey(current, key, value))
            return;
        if (key == "CD")
            current->item.CD = decoded(value);
        else if (key == "SOUND")
            current->item.Sound = decoded(value);
        else if (key == "UNUSED")
            current->item.Excluded = decoded(value);
    });
    for (THandbookTree *t : trees)
        t->endLoad();
    return true;
}

void THandbookData::PruneExcludedNodes()
{
    for (THandbookTree *t : {&m_atlas, &m_medg, &m_meda, &m_lect})
        t->pruneExcluded();
}

bool THandbookData::LoadFavourites(const QString &path, QString *error)
{
    m_favWritable = true;
    if (!QFileInfo::exists(path)) {
        ParseFavourites(QByteArray());
        return true;
    }
    QByteArray bytes;
    if (!readWhole(path, &bytes, error)) {
        ParseFavourites(QByteArray());
        m_favWritable = false;
        return false;
    }
    if (!ParseFavourites(bytes)) {
        m_favWritable = false;
        if (error)
            *error = QStringLiteral("это не файл избранного (нет строки \"[FAV]\")");
        return false;
    }
    return true;
}

bool THandbookData::ParseFavourites(const QByteArray &raw)
{
    const QByteArray bytes = plainText(raw);
    m_fav.beginLoad();
    bool inFavourites = false;
    bool anyLine = false;
    THandbookTree::Node *current = nullptr;
    LevelBuilder levels;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (!anyLine && !line.trimmed().isEmpty())
            anyLine = true;
        if (line == "[FAV]") {
            inFavourites = true;
            return;
        }
        if (line[0] == '[') {
            current = inFavourites ? levels.add(m_fav, line.count('.')) : nullptr;
            return;
        }
        if (current) {
            const auto [key, value] = splitKey(line);
            applyCommonKey(current, key, value);
        }
    });
    m_fav.endLoad();
    return inFavourites || !anyLine;
}

QByteArray THandbookData::SerializeFavourites() const
{
    QString out = QStringLiteral("[FAV]\r\n");
    // Pre-order: a node, then its children; the path is the rows joined by ".".
    struct Walk
    {
        QString &out;
        void node(const THandbookTree::Node &n, const QString &path)
        {
            out += QStringLiteral("[FAV") + path + QStringLiteral("]\r\nCAPTION=") + oneLine(n.item.Caption)
                + QStringLiteral("\r\nARTICLE=") + oneLine(n.item.Article) + QStringLiteral("\r\nLINK=")
                + oneLine(n.item.Link) + QStringLiteral("\r\nICON=") + QString::number(n.icon)
                + QStringLiteral("\r\n");
            for (const auto &c : n.children)
                node(*c, path + QString::number(c->row) + u'.');
        }
    } walk{out};
    for (const auto &r : m_fav.topLevel())
        walk.node(*r, QString::number(r->row) + u'.');
    return Cp1251::encode(out);
}

bool THandbookData::SaveFavourites(const QString &path, QString *error) const
{
    if (!m_favWritable) {
        if (error)
            *error = notReadText();
        return false;
    }
    return WriteFileAtomic(path, SerializeFavourites(), error);
}

bool THandbookData::LoadBookmarks(const QString &path, QString *error)
{
    m_bookmarksWritable = true;
    if (!QFileInfo::exists(path)) {
        m_bookmarks.clear();
        return true;
    }
    QByteArray bytes;
    if (!readWhole(path, &bytes, error)) {
        m_bookmarks.clear();
        m_bookmarksWritable = false;
        return false;
    }
    if (!ParseBookmarks(bytes)) {
        m_bookmarksWritable = false;
        if (error)
            *error = QStringLiteral("это не файл закладок (нет строки \"[BOOKMARK]\")");
        return false;
    }
    return true;
}

bool THandbookData::ParseBookmarks(const QByteArray &raw)
{
    const QByteArray bytes = plainText(raw);
    m_bookmarks.clear();
    TBookmark *current = nullptr;
    bool marker = false;
    bool anyLine = false;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (!anyLine && !line.trimmed().isEmpty())
            anyLine = true;
        if (line == "[BOOKMARK]") {
            marker = true;
            return;
        }
        if (line[0] == '[') {
            m_bookmarks.append(TBookmark());
            current = &m_bookmarks.last();
            return;
        }
        if (!current)
            return;
        const auto [key, value] = splitKey(line);
        if (key == "CAPTION")
            current->Caption = decoded(value);
        else if (key == "ARTICLE")
            current->Path = decoded(value);
        else if (key == "LINK")
            current->Position = decoded(value);
    });
    return marker || !m_bookmarks.isEmpty() || !anyLine;
}

QByteArray THandbookData::SerializeBookmarks() const
{
    QString out = QStringLiteral("[BOOKMARK]\r\n");
    for (int i = 0; i < m_bookmarks.size(); ++i) {
        const TBookmark &b = m_bookmarks[i];
        out += QStringLiteral("[BOOKMARK") + QString::number(i) + QStringLiteral(".]\r\nCAPTION=") + oneLine(b.Caption)
            + QStringLiteral("\r\nARTICLE=") + oneLine(b.Path) + QStringLiteral("\r\nLINK=") + oneLine(b.Position)
            + QStringLiteral("\r\n");
    }
    return Cp1251::encode(out);
}

bool THandbookData::SaveBookmarks(const QString &path, QString *error) const
{
    if (!m_bookmarksWritable) {
        if (error)
            *error = notReadText();
        return false;
    }
    return WriteFileAtomic(path, SerializeBookmarks(), error);
}

namespace HandbookText {

QString FavouritesUnreadable(const QString &path, const QString &reason)
{
    return QStringLiteral("Ошибка чтения файла \"") + path + QStringLiteral("\": ") + reason
        + QStringLiteral(".\rИзбранное не загружено; до следующего запуска программы файл не изменяется.");
}

QString BookmarksUnreadable(const QString &path, const QString &reason)
{
    return QStringLiteral("Ошибка чтения файла \"") + path + QStringLiteral("\": ") + reason
        + QStringLiteral(".\rЗакладки не загружены; до следующего запуска программы файл не изменяется.");
}

} // namespace HandbookText
