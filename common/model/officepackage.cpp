/*
 * Holds an Open XML package in memory as an ordered list of (part name, bytes) pairs and converts
 * it to and from zip bytes with libzip. Loading applies limits on file size, number of parts,
 * names and the total size actually unpacked. Part names are looked up without regard to case.
 * Saving writes "[Content_Types].xml" first, with a fixed time stamp, into a memory buffer and
 * returns its bytes. ResolvePartName and RelationshipsPartOf work out the names of the parts that
 * relationships point to.
 */
#include "officepackage.h"
#include "systemerror.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString zipErrorText(zip_error_t *e)
{
    return RussianSystemReason(QString::fromLocal8Bit(zip_error_strerror(e)));
}

struct ZipCloser
{
    // zip_discard frees the archive, and with it its source, without writing anything.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct FileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Small parts compress quickly at any level; the large ones (a card's tables)
// are mostly repeated markup, for which the fastest level loses little.
zip_uint32_t compressionLevel(qint64 size)
{
    // For example, a 2 MiB part is deflated at level 1 and a 500 KiB part at level 6.
    return size > 1024 * 1024 ? 1 : 6;
}

} // namespace

bool TOfficePackage::Load(const QString &path, QString *error)
{
    QFile f(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(error, QStringLiteral("not FileExists(") + path + u')');
    if (info.size() > MaxFileSize)
        return fail(error, QStringLiteral("Файл слишком велик: \"") + path + QStringLiteral("\"."));
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, FileErrorText(f));
    // The file may have grown since it was sized. Reading one byte past the limit shows whether it
    // now exceeds it.
    const QByteArray bytes = f.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return fail(error, QStringLiteral("Файл слишком велик: \"") + path + QStringLiteral("\"."));
    return LoadBytes(bytes, error);
}

bool TOfficePackage::LoadBytes(const QByteArray &bytes, QString *error)
{
    // Cleared before any check, so a call that fails starts from an empty package.
    m_parts.clear();
    if (bytes.size() > MaxFileSize)
        return fail(error, QStringLiteral("Файл слишком велик."));
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (!src) {
        const QString why = zipErrorText(&zerr);
        zip_error_fini(&zerr);
        return fail(error, why);
    }
    // Once the archive opens it owns src, and the closer frees both. Until then src must be freed
    // by hand.
    std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_RDONLY, &zerr));
    if (!za) {
        zip_source_free(src);
        const QString why = zipErrorText(&zerr);
        zip_error_fini(&zerr);
        return fail(error, why);
    }
    zip_error_fini(&zerr);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > MaxParts)
        return fail(error, QStringLiteral("Слишком много частей в архиве."));
    qint64 total = 0;
    // The bound grows with the packed size. A 100 KiB file may unpack to 1 MiB plus UnpackRatio
    // times 100 KiB, but never more than MaxUnpackedSize. The bound counts all parts together.
    const qint64 limit = std::min(MaxUnpackedSize, 1024 * 1024 + UnpackRatio * qint64(bytes.size()));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *rawName = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            return fail(error, RussianSystemReason(QString::fromLocal8Bit(zip_strerror(za.get()))));
        const QString name = QString::fromUtf8(rawName);
        if (name.endsWith(u'/'))
            continue;  // a folder entry
        // An unpacking program would put such an entry outside its folder.
        if (!IsValidPartName(name))
            return fail(error, QStringLiteral("Недопустимое имя части в архиве: \"") + name + QStringLiteral("\"."));
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!file)
            return fail(error, name + QStringLiteral(": ") + RussianSystemReason(QString::fromLocal8Bit(zip_strerror(za.get()))));
        QByteArray data;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0)
                return fail(error, name + QStringLiteral(": ") + RussianSystemReason(QString::fromLocal8Bit(zip_file_strerror(file.get()))));
            if (n == 0)
                break;
            total += n;
            // The stated sizes may lie: the bound holds for what is actually unpacked.
            if (total > limit)
                return fail(error, QStringLiteral("Архив распаковывается в слишком большой объем."));
            data.append(chunk.constData(), qsizetype(n));
        }
        // Of two entries whose names differ only in case, the first one is kept.
        if (!Has(name))
            m_parts.emplace_back(name, std::move(data));
    }
    return true;
}

QByteArray TOfficePackage::Save(QString *error) const
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!src) {
        fail(error, zipErrorText(&zerr));
        zip_error_fini(&zerr);
        return {};
    }
    zip_t *za = zip_open_from_source(src, ZIP_TRUNCATE, &zerr);
    if (!za) {
        zip_source_free(src);
        fail(error, zipErrorText(&zerr));
        zip_error_fini(&zerr);
        return {};
    }
    zip_error_fini(&zerr);
    // The archive writes into src on close; keep it for reading back.
    zip_source_keep(src);

    // Pointers into m_parts are enough, since this const method does not change the list before
    // the archive is closed.
    std::vector<const std::pair<QString, QByteArray> *> order;
    for (const auto &p : m_parts)
        if (p.first == QLatin1String("[Content_Types].xml"))
            order.push_back(&p);
    for (const auto &p : m_parts)
        if (p.first != QLatin1String("[Content_Types].xml"))
            order.push_back(&p);
    bool ok = true;
    QString why;
    for (const auto *p : order) {
        // The buffer source refers to the part's bytes without copying them, so they must stay
        // alive until zip_close has written them.
        zip_source_t *s = zip_source_buffer(za, p->second.constData(), zip_uint64_t(p->second.size()), 0);
        const QByteArray name = p->first.toUtf8();
        const zip_int64_t index = s ? zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            why = RussianSystemReason(QString::fromLocal8Bit(zip_strerror(za)));
            ok = false;
            break;
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, compressionLevel(p->second.size()));
        // No time stamp from the clock: the same content gives the same bytes.
        zip_file_set_mtime(za, zip_uint64_t(index), 315532800 + 86400, 0);
    }
    if (!ok) {
        zip_discard(za);
        zip_source_free(src);
        fail(error, why);
        return {};
    }
    // A failed close leaves the archive open, so it is discarded here and src is freed.
    if (zip_close(za) != 0) {
        fail(error, RussianSystemReason(QString::fromLocal8Bit(zip_strerror(za))));
        zip_discard(za);
        zip_source_free(src);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size comes from stat, and a short read is treated as a failure with empty bytes.
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(src) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(src, out.data(), st.size);
        zip_source_close(src);
        if (n != zip_int64_t(st.size)) {
            out.clear();
            fail(error, QStringLiteral("zip_source_read"));
        }
    } else {
        fail(error, QStringLiteral("zip_source_stat"));
    }
    zip_source_free(src);
    return out;
}

bool TOfficePackage::Has(const QString &name) const
{
    for (const auto &p : m_parts)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray TOfficePackage::Part(const QString &name) const
{
    // An empty result does not tell a missing part from an empty one; Has does.
    for (const auto &p : m_parts)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

void TOfficePackage::SetPart(const QString &name, const QByteArray &data)
{
    // Replacing a part keeps its place in the list and its existing spelling of the name.
    for (auto &p : m_parts)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = data;
            return;
        }
    m_parts.emplace_back(name, data);
}

void TOfficePackage::RemovePart(const QString &name)
{
    std::erase_if(m_parts, [&](const auto &p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool TOfficePackage::IsValidPartName(const QString &name)
{
    // The content-types name is accepted at once, before the general checks.
    if (name == QLatin1String("[Content_Types].xml"))
        return true;
    if (name.isEmpty() || name.size() > 1024)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"\\:%?#*\"<>|").contains(c))
            return false;
    // "word//a.xml", "/word/a.xml" and "word/../a.xml" all fail here, because each has an empty
    // segment or one ending in a dot.
    for (const QStringView segment : QStringView(name).split(u'/'))
        if (segment.isEmpty() || segment.endsWith(u'.'))
            return false;  // also "", ".", ".." and a leading "/"
    return true;
}

QStringList TOfficePackage::PartNames() const
{
    QStringList names;
    for (const auto &p : m_parts)
        names << p.first;
    return names;
}

QString ResolvePartName(const QString &sourcePart, const QString &target)
{
    QStringList parts;
    // A relative target starts from the source part's folder: "media/image1.png" from
    // "word/document.xml" gives "word/media/image1.png". An absolute target starts from the root.
    if (!target.startsWith(u'/')) {
        parts = sourcePart.split(u'/');
        parts.removeLast();
    }
    for (const QString &piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." that climbs above the root, such as "../../x" from "word/document.xml", gives
            // an empty name.
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << piece;
    }
    return parts.join(u'/');
}

QString RelationshipsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // "word/document.xml" gives "word/_rels/document.xml.rels". An empty name has no slash (-1),
    // so it gives "_rels/.rels", the package's own relationships.
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}
