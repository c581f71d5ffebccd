/*
 * Opening loads the zip package, finds the main part through the package relationships, then
 * prunes the package to the parts reached by relationships of kept kinds before the subclass's
 * Load parses it. keepOwnParts walks relationships breadth-first from the package root. When it
 * drops entries it rewrites each relationships part and its source part, then removes unreached
 * parts and cleans "[Content_Types].xml". Save calls the subclass's Store first, turns the
 * template content type back into the document one and zips the package. ReadXml and WriteXml
 * carry every part between its bytes and a pugixml tree; OfficeXml holds small helpers for text,
 * colours and child elements.
 */
#include "officexml.h"

#include <QSet>
#include <QUrl>

#include <cstring>
#include <vector>

namespace {

// Stores the reason only when the caller asked for one, and returns false so that a failing path
// is a single return statement.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Collects pugixml output in a QByteArray; save() may call write several times, and each call
// appends.
struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};

// The attribute value is decoded from UTF-8 before comparing, so the suffix is matched as text.
bool endsWith(const char *text, const QString &suffix)
{
    return QString::fromUtf8(text).endsWith(suffix);
}

// The relationship kinds (the last segment of the type) a document of ours
// is made of; anything else a template carries is dropped.
bool isOwnKind(const char *type)
{
    // Only the part after the last "/" is compared, so the namespace of the relationship type does
    // not matter; a type with no "/" is compared whole, since lastIndexOf gives -1 and mid(0)
    // keeps all of it.
    static const QSet<QString> kinds{
        QStringLiteral("officeDocument"), QStringLiteral("core-properties"), QStringLiteral("extended-properties"),
        QStringLiteral("styles"),         QStringLiteral("stylesWithEffects"), QStringLiteral("settings"),
        QStringLiteral("webSettings"),    QStringLiteral("fontTable"),       QStringLiteral("theme"),
        QStringLiteral("numbering"),      QStringLiteral("footnotes"),       QStringLiteral("endnotes"),
        QStringLiteral("comments"),       QStringLiteral("header"),          QStringLiteral("footer"),
        QStringLiteral("image"),          QStringLiteral("worksheet"),       QStringLiteral("sharedStrings"),
        QStringLiteral("calcChain")};
    const QString t = QString::fromUtf8(type);
    return kinds.contains(t.mid(t.lastIndexOf(u'/') + 1));
}

// Content types no document of ours holds, even as a default.
bool isForeignContentType(const char *type)
{
    // A type counts as foreign when any of the four words occurs anywhere in it, in any case.
    const QString t = QString::fromUtf8(type);
    for (const char *word : {"vba", "macroEnabled", "activeX", "oleObject"})
        if (t.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// Elements that mean something without the reference: a hyperlink keeps its
// text, a page setup its settings, a picture its own data.
bool keepsWithoutReference(const char *element)
{
    // Only the local name counts, so "w:hyperlink" and "hyperlink" both match whatever the prefix.
    const char *colon = std::strchr(element, ':');
    const char *local = colon ? colon + 1 : element;
    for (const char *name : {"hyperlink", "pageSetup", "blip", "imagedata"})
        if (std::strcmp(local, name) == 0)
            return true;
    return false;
}

// Removes the elements that refer to a dropped relationship by a prefixed
// attribute (r:id, r:embed, r:link ...), or only that attribute where the
// element stands without it. Walks without recursion: the XML may be deep.
bool dropReferences(pugi::xml_document &doc, const QSet<QByteArray> &ids)
{
    // Elements to remove are collected and removed after the walk, because removing one during it
    // would lose the node the walk continues from.
    std::vector<pugi::xml_node> doomed;
    bool changed = false;
    for (pugi::xml_node n = doc.first_child(); n;) {
        bool drop = false;
        if (n.type() == pugi::node_element)
            for (pugi::xml_attribute a = n.first_attribute(); a;) {
                // Taken before a possible remove_attribute, after which a no longer leads
                // anywhere.
                const pugi::xml_attribute next = a.next_attribute();
                // Any prefixed attribute whose value is a dropped Id matches, so r:id, r:embed and
                // r:link are all caught; an unprefixed attribute is never taken for a reference.
                if (std::strchr(a.name(), ':') && ids.contains(QByteArray(a.value()))) {
                    if (keepsWithoutReference(n.name())) {
                        n.remove_attribute(a);
                        changed = true;
                    } else {
                        drop = true;
                    }
                }
                a = next;
            }
        // A dropped element is not descended into: its children go with it.
        if (drop)
            doomed.push_back(n);
        else if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling; reaching the document itself
        // ends the walk.
        while (n != doc && !n.next_sibling())
            n = n.parent();
        n = n == doc ? pugi::xml_node() : n.next_sibling();
    }
    for (pugi::xml_node n : doomed)
        n.parent().remove_child(n);
    // True when anything changed, so the caller rewrites the part only then.
    return changed || !doomed.empty();
}

} // namespace

// kept holds lowercased part names so that matching ignores case. A part is queued only the first
// time it is reached, so relationships that refer back to earlier parts cannot loop. The content
// types part is kept from the start because no relationship leads to it.
bool TOfficeFile::keepOwnParts(QString *error)
{
    QSet<QString> kept{QStringLiteral("[content_types].xml")};
    QStringList queue{QString()};  // "" is the package itself
    while (!queue.isEmpty()) {
        const QString source = queue.takeFirst();
        const QString relsName = source.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPartOf(source);
        // A part with no relationships part refers to nothing and needs no work.
        if (!m_package.Has(relsName))
            continue;
        kept.insert(relsName.toLower());
        pugi::xml_document rels;
        // A relationships part that cannot be parsed fails the whole open, with the reason from
        // ReadXml.
        if (!ReadXml(relsName, rels, error))
            return false;
        QSet<QByteArray> dropped;
        std::vector<pugi::xml_node> doomed;
        for (pugi::xml_node r : rels.document_element().children("Relationship")) {
            // External targets and unknown kinds are removed, and their Ids are remembered so that
            // references to them in the source part can be dropped as well.
            if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0 || !isOwnKind(r.attribute("Type").value())) {
                dropped.insert(QByteArray(r.attribute("Id").value()));
                doomed.push_back(r);
                continue;
            }
            const QByteArray target = r.attribute("Target").value();
            // For the package itself the source name "x" has no folder, so targets resolve against
            // the package root; targets are percent-decoded first, so "a%20b.xml" names "a b.xml".
            const QString part = ResolvePartName(source.isEmpty() ? QStringLiteral("x") : source,
                                                 QUrl::fromPercentEncoding(target));
            if (part.isEmpty()) {
                // Above the package root: no part of it.
                dropped.insert(QByteArray(r.attribute("Id").value()));
                doomed.push_back(r);
                continue;
            }
            // A target that names no part of the package stays in the relationships but is not
            // followed.
            if (m_package.Has(part) && !kept.contains(part.toLower())) {
                kept.insert(part.toLower());
                queue << part;
            }
        }
        // When nothing was dropped, the relationships part and its source stay exactly as they
        // were read.
        if (doomed.empty())
            continue;
        for (pugi::xml_node r : doomed)
            rels.document_element().remove_child(r);
        WriteXml(relsName, rels);
        // The part's own references to what went; a part that is no XML
        // (a picture) refers to nothing.
        pugi::xml_document xml;
        // Errors are ignored here: a source that is not XML keeps its bytes unchanged.
        if (!source.isEmpty() && ReadXml(source, xml, nullptr) && dropReferences(xml, dropped))
            WriteXml(source, xml);
    }
    // Every part not reached, ignoring case, is removed; PartNames returns its own list, so
    // removing parts does not disturb the loop.
    for (const QString &name : m_package.PartNames())
        if (!kept.contains(name.toLower()))
            m_package.RemovePart(name);

    pugi::xml_document types;
    if (!ReadXml(QStringLiteral("[Content_Types].xml"), types, error))
        return false;
    const QByteArray templateType = TemplateContentType().toUtf8();
    const QByteArray documentType = DocumentContentType().toUtf8();
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node o : types.document_element().children()) {
        // PartName is absolute ("/word/document.xml"); dropping the leading "/" gives the package
        // part name that kept holds.
        const QString part = QString::fromUtf8(o.attribute("PartName").value()).mid(1);
        if (std::strcmp(o.name(), "Override") == 0) {
            // An override for a removed part goes. The main part's override keeps the document
            // type when it already has it; any other type is replaced by the template type, which
            // Save turns back into the document type.
            if (!kept.contains(part.toLower()))
                doomed.push_back(o);
            else if (part.compare(m_mainPart, Qt::CaseInsensitive) == 0
                     && std::strcmp(o.attribute("ContentType").value(), documentType.constData()) != 0)
                o.attribute("ContentType").set_value(templateType.constData());  // a macro-enabled one, say
        } else if (isForeignContentType(o.attribute("ContentType").value())) {
            // Default entries, and any other element that is not an Override, stay unless their
            // content type is foreign.
            doomed.push_back(o);
        }
    }
    for (pugi::xml_node o : doomed)
        types.document_element().remove_child(o);
    WriteXml(QStringLiteral("[Content_Types].xml"), types);
    return true;
}

bool TOfficeFile::Open(const QString &path, QString *error)
{
    // Open and OpenBytes differ only in how the package is loaded; both then go through afterRead.
    return m_package.Load(path, error) && afterRead(error);
}

bool TOfficeFile::OpenBytes(const QByteArray &bytes, QString *error)
{
    return m_package.LoadBytes(bytes, error) && afterRead(error);
}

bool TOfficeFile::afterRead(QString *error)
{
    // Content types are checked first, because keepOwnParts and Save both need them.
    if (!m_package.Has(QStringLiteral("[Content_Types].xml")))
        return fail(error, QStringLiteral("Нет части [Content_Types].xml."));
    // The main part is the first internal officeDocument relationship of the package; pruning
    // keeps it, because officeDocument is one of the kept kinds.
    m_mainPart = RelatedPart(QString(), QStringLiteral("/officeDocument"));
    if (m_mainPart.isEmpty() || !m_package.Has(m_mainPart))
        return fail(error, QStringLiteral("Нет основной части документа."));
    // Load runs only on the pruned package, so the subclass never sees dropped parts.
    return keepOwnParts(error) && Load(error);
}

QByteArray TOfficeFile::Save(QString *error)
{
    // Store comes first, so that changed parts are in the package before the content types are
    // patched and the zip is written.
    Store();
    pugi::xml_document types;
    if (!ReadXml(QStringLiteral("[Content_Types].xml"), types, error))
        return {};
    const QByteArray templateType = TemplateContentType().toUtf8();
    const QByteArray documentType = DocumentContentType().toUtf8();
    // Every override with the template type gets the document type; on open the main part's
    // override was given the template type unless it already had the document type.
    for (pugi::xml_node o : types.document_element().children("Override"))
        if (std::strcmp(o.attribute("ContentType").value(), templateType.constData()) == 0)
            o.attribute("ContentType").set_value(documentType.constData());
    WriteXml(QStringLiteral("[Content_Types].xml"), types);
    return m_package.Save(error);
}

bool TOfficeFile::ReadXml(const QString &part, pugi::xml_document &doc, QString *error) const
{
    // Fails with a reason that names the missing part; callers for whom a missing or non-XML part
    // is no error pass nullptr.
    if (!m_package.Has(part))
        return fail(error, QStringLiteral("Нет части ") + part + u'.');
    const QByteArray bytes = m_package.Part(part);
    // Text that is only blanks matters in a run of Word text.
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                     pugi::parse_default | pugi::parse_declaration
                                                         | pugi::parse_ws_pcdata_single,
                                                     pugi::encoding_utf8);
    // The reason carries pugixml's description and the byte offset where parsing stopped.
    if (!r)
        return fail(error, part + QStringLiteral(": ") + QString::fromUtf8(r.description()) + QStringLiteral(", offset ")
                               + QString::number(r.offset));
    // A document with no element, such as one holding only a declaration, is refused, so callers
    // can use document_element() directly.
    if (!doc.document_element())
        return fail(error, part + QStringLiteral(": пустой XML."));
    return true;
}

void TOfficeFile::WriteXml(const QString &part, const pugi::xml_document &doc)
{
    ByteWriter w;
    // A declaration is added only when the tree has none; ReadXml keeps a parsed one through
    // parse_declaration, so the two are never doubled.
    if (!doc.first_child() || doc.first_child().type() != pugi::node_declaration)
        w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    // format_raw adds no indentation or line breaks, so whitespace stays as it was parsed.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    // Only the part's bytes in memory change; the zip is produced by Save alone.
    m_package.SetPart(part, w.out);
}

QString TOfficeFile::RelatedPart(const QString &sourcePart, const QString &typeSuffix) const
{
    // Package-level relationships live in "_rels/.rels".
    const QString relsName =
        sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPartOf(sourcePart);
    pugi::xml_document rels;
    // A missing or unreadable relationships part simply means there is no such relationship.
    if (!ReadXml(relsName, rels, nullptr))
        return QString();
    // The first internal relationship whose type ends with typeSuffix wins, and external ones are
    // passed over. Its target is resolved as it stands, without percent decoding.
    for (pugi::xml_node r : rels.document_element().children("Relationship"))
        if (endsWith(r.attribute("Type").value(), typeSuffix)
            && std::strcmp(r.attribute("TargetMode").value(), "External") != 0)
            return ResolvePartName(sourcePart.isEmpty() ? QStringLiteral("x") : sourcePart,
                                   QString::fromUtf8(r.attribute("Target").value()));
    return QString();
}

namespace OfficeXml {

QString SafeText(const QString &text)
{
    // Surrogate pairs are copied as pairs, and every other character XML cannot hold becomes one
    // blank. For example a, CR, LF, b, U+0001 becomes a, LF, b, blank, so only removed carriage
    // returns change the length.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\r')
            continue;
        // A high surrogate followed by a low one is a valid pair and both are kept; a lone
        // surrogate falls through to the blank below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if ((u < 0x20 && u != u'\t' && u != u'\n') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            out += u' ';
        else
            out += c;
    }
    return out;
}

QByteArray Utf8(const QString &text)
{
    return SafeText(text).toUtf8();
}

QByteArray Rgb(unsigned rgb)
{
    // Only the low 24 bits count; the hex is padded to six digits and upper-cased, so 0x0a0b0c
    // gives "0A0B0C" and 0x1FF0000 gives "FF0000".
    return QByteArray::number(rgb & 0xFFFFFFu, 16).rightJustified(6, '0').toUpper();
}

pugi::xml_node ChildOrPrepend(pugi::xml_node parent, const char *name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.prepend_child(name);
}

pugi::xml_node ChildOrAppend(pugi::xml_node parent, const char *name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}

} // namespace OfficeXml
