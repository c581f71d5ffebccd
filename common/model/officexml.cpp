#include "officexml.h"

#include <cstring>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};

bool endsWith(const char *text, const QString &suffix)
{
    return QString::fromUtf8(text).endsWith(suffix);
}

} // namespace

bool TOfficeFile::Open(const QString &path, QString *error)
{
    return m_package.Load(path, error) && afterRead(error);
}

bool TOfficeFile::OpenBytes(const QByteArray &bytes, QString *error)
{
    return m_package.LoadBytes(bytes, error) && afterRead(error);
}

bool TOfficeFile::afterRead(QString *error)
{
    if (!m_package.Has(QStringLiteral("[Content_Types].xml")))
        return fail(error, QStringLiteral("Нет части [Content_Types].xml."));
    m_mainPart = RelatedPart(QString(), QStringLiteral("/officeDocument"));
    if (m_mainPart.isEmpty() || !m_package.Has(m_mainPart))
        return fail(error, QStringLiteral("Нет основной части документа."));
    return Load(error);
}

QByteArray TOfficeFile::Save(QString *error)
{
    Store();
    pugi::xml_document types;
    if (!ReadXml(QStringLiteral("[Content_Types].xml"), types, error))
        return {};
    const QByteArray templateType = TemplateContentType().toUtf8();
    const QByteArray documentType = DocumentContentType().toUtf8();
    for (pugi::xml_node o : types.document_element().children("Override"))
        if (std::strcmp(o.attribute("ContentType").value(), templateType.constData()) == 0)
            o.attribute("ContentType").set_value(documentType.constData());
    WriteXml(QStringLiteral("[Content_Types].xml"), types);
    return m_package.Save(error);
}

bool TOfficeFile::ReadXml(const QString &part, pugi::xml_document &doc, QString *error) const
{
    if (!m_package.Has(part))
        return fail(error, QStringLiteral("Нет части ") + part + u'.');
    const QByteArray bytes = m_package.Part(part);
    // Text that is only blanks matters in a run of Word text.
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                     pugi::parse_default | pugi::parse_declaration
                                                         | pugi::parse_ws_pcdata_single,
                                                     pugi::encoding_utf8);
    if (!r)
        return fail(error, part + QStringLiteral(": ") + QString::fromUtf8(r.description()) + QStringLiteral(", offset ")
                               + QString::number(r.offset));
    if (!doc.document_element())
        return fail(error, part + QStringLiteral(": пустой XML."));
    return true;
}

void TOfficeFile::WriteXml(const QString &part, const pugi::xml_document &doc)
{
    ByteWriter w;
    if (!doc.first_child() || doc.first_child().type() != pugi::node_declaration)
        w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    m_package.SetPart(part, w.out);
}

QString TOfficeFile::RelatedPart(const QString &sourcePart, const QString &typeSuffix) const
{
    const QString relsName =
        sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPartOf(sourcePart);
    pugi::xml_document rels;
    if (!ReadXml(relsName, rels, nullptr))
        return QString();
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
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\r')
            continue;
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
    return QByteArray::number(rgb & 0xFFFFFFu, 16).rightJustified(6, '0').toUpper();
}

} // namespace OfficeXml
