/*
 * Takes a saved web archive in MIME form apart and serves its parts as web resources. parse checks
 * whether the data starts like a MIME message; if it does not, the whole data is one HTML page.
 * Otherwise parseEntity walks the message recursively through up to MaxNesting levels of
 * multipart. It decodes each leaf's base64 or quoted-printable body into a Part and marks the part
 * whose Content-ID matches "start" as the main page. parse then picks a main page by fallbacks and
 * makes every location absolute against it. resources maps parts to lower-case served paths and
 * rewrites references in HTML and CSS.
 */
#include "mhtarchive.h"

#include <QUrl>


namespace {

// A multipart entity nested deeper than this is not split; it is kept as one part with its raw
// body.
constexpr int MaxNesting = 4;

struct Header
{
    QByteArray value;                     // the value before the first ";"
    QHash<QByteArray, QByteArray> params;  // lower-case names
};

// Splits "type/sub; a=b; c="d"" into its value and parameters.
Header parseHeaderValue(const QByteArray &raw)
{
    Header h;
    QList<QByteArray> pieces;
    QByteArray cur;
    bool quoted = false;
    // Quote marks toggle a quoted span and are dropped, so a ";" inside quotes does not split:
    // boundary="a;b" yields a;b.
    for (char c : raw) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == ';' && !quoted) {
            pieces.append(cur.trimmed());
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    pieces.append(cur.trimmed());
    h.value = pieces.isEmpty() ? QByteArray() : pieces.takeFirst();
    for (const QByteArray &p : std::as_const(pieces)) {
        const qsizetype eq = p.indexOf('=');
        // A piece with no "=", or with "=" first, is skipped. Names are lower-cased so lookups
        // such as "boundary" match any case; values keep their case.
        if (eq > 0)
            h.params.insert(p.left(eq).trimmed().toLower(), p.mid(eq + 1).trimmed());
    }
    return h;
}

// Where the header block ends and the body starts; -1 without a blank line.
qsizetype headerEnd(const QByteArray &entity, qsizetype *bodyStart)
{
    qsizetype pos = 0;
    while (pos < entity.size()) {
        qsizetype eol = entity.indexOf('\n', pos);
        if (eol < 0)
            eol = entity.size();
        QByteArrayView line(entity.constData() + pos, eol - pos);
        // Lines may end in CR LF or a bare LF; the first empty line ends the headers.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            *bodyStart = qMin(eol + 1, entity.size());
            return pos;
        }
        pos = eol + 1;
    }
    return -1;
}

// Header lines with their continuations joined; names lower case.
QHash<QByteArray, QByteArray> parseHeaders(QByteArrayView block)
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray name;
    for (QByteArrayView line : QByteArray(block.toByteArray()).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line starting with a blank or tab continues the previous header and is joined with one
        // space. Such a line before any header is dropped.
        if ((line[0] == ' ' || line[0] == '\t') && !name.isEmpty()) {
            headers[name] += ' ' + line.trimmed().toByteArray();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        name = line.first(colon).trimmed().toByteArray().toLower();
        // A repeated header name keeps its last value, because insert replaces the earlier one.
        headers.insert(name, line.sliced(colon + 1).trimmed().toByteArray());
    }
    return headers;
}

// Whether the data begins like a MIME message: its first line is a header.
bool looksLikeMime(const QByteArray &data)
{
    qsizetype eol = data.indexOf('\n');
    // Only the first line counts. Its text before the first ":" must be letters, digits and "-":
    // "MIME-Version: 1.0" passes, "<html>" fails.
    const QByteArray first = data.left(eol < 0 ? data.size() : eol).trimmed();
    const qsizetype colon = first.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char c = first[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

QByteArray stripAngles(QByteArray id)
{
    id = id.trimmed();
    if (id.startsWith('<'))
        id.remove(0, 1);
    if (id.endsWith('>'))
        id.chop(1);
    return id;
}

// The bodies between "--boundary" lines.
QList<QByteArray> splitMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<QByteArray> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = 0;
    qsizetype partStart = -1;
    // Using <= lets a final line without a LF, even an empty one, be examined once.
    while (pos <= body.size()) {
        qsizetype eol = body.indexOf('\n', pos);
        const bool last = eol < 0;
        if (last)
            eol = body.size();
        QByteArrayView line(body.constData() + pos, eol - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        // startsWith rather than equality, so the closing "--boundary--" and trailing blanks also
        // match.
        if (line.startsWith(delimiter)) {
            const QByteArrayView rest = line.sliced(delimiter.size()).trimmed();
            if (partStart >= 0) {
                // The line break before the delimiter belongs to it.
                qsizetype end = pos;
                if (end > partStart && body[end - 1] == '\n')
                    --end;
                if (end > partStart && body[end - 1] == '\r')
                    --end;
                parts.append(body.mid(partStart, end - partStart));
            }
            // The closing delimiter ends the list, and text after it is dropped.
            if (rest.startsWith("--"))
                return parts;
            // A part starts after the delimiter line. Text before the first delimiter (the
            // preamble) is never kept, since partStart was -1.
            partStart = eol + 1;
        }
        if (last)
            break;
        pos = eol + 1;
    }
    if (partStart >= 0 && partStart < body.size())
        parts.append(body.mid(partStart));  // archive cut short: keep the last part
    return parts;
}

// Replaces the references a text makes to other parts by their served
// paths, in one pass: a reference is a whole token (up to a quote, bracket,
// blank or angle bracket), possibly after "name=" of an unquoted attribute
// and before a "#" or "?" tail. Replacing every address in turn over the
// whole text would take the square of the archive's size.
QByteArray rewriteReferences(const QByteArray &text, const QHash<QByteArray, QByteArray> &rewrites)
{
    auto delimiter = [](char c) {
        return c == '"' || c == '\'' || c == '(' || c == ')' || c == '<' || c == '>' || c == ' ' || c == '\t'
            || c == '\r' || c == '\n';
    };
    auto lookup = [&](QByteArrayView token) {
        // fromRawData wraps the token's bytes without copying them for the lookup.
        return rewrites.constFind(QByteArray::fromRawData(token.data(), token.size()));
    };
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Delimiters are copied straight through and never belong to a reference.
        if (delimiter(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < n && !delimiter(text[end]))
            ++end;
        const QByteArrayView token(text.constData() + i, end - i);
        i = end;
        // Where the address may start: the token, or after "name=" when no
        // ":" comes before the "=".
        qsizetype from = 0;
        const qsizetype eq = token.indexOf('=');
        const qsizetype colon = token.indexOf(':');
        bool done = false;
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            if (attempt == 1) {
                if (eq < 0 || (colon >= 0 && colon < eq))
                    break;
                from = eq + 1;
            }
            const QByteArrayView address = token.sliced(from);
            qsizetype tail = address.size();
            for (qsizetype k = 0; k < address.size(); ++k)
                if (address[k] == '#' || address[k] == '?') {
                    tail = k;
                    break;
                }
            // Each address is tried whole, then without its "#" or "?" tail, which is copied after
            // the replacement. "page.htm#top", with "page.htm" mapped to "/x/page.htm", becomes
            // "/x/page.htm#top".
            for (const qsizetype len : {address.size(), tail}) {
                const auto it = lookup(address.first(len));
                if (it != rewrites.constEnd()) {
                    out += token.first(from);
                    out += it.value();
                    out += address.sliced(len);
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out += token;
    }
    return out;
}

} // namespace

QByteArray DecodeQuotedPrintable(QByteArrayView data)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        // Soft line break: "=" at the end of a line, blanks allowed before it.
        qsizetype j = i + 1;
        // Blanks before the line break are skipped, so "=  \r\n" is still a soft break.
        while (j < data.size() && (data[j] == ' ' || data[j] == '\t'))
            ++j;
        if (j < data.size() && (data[j] == '\r' || data[j] == '\n')) {
            if (data[j] == '\r' && j + 1 < data.size() && data[j + 1] == '\n')
                ++j;
            i = j;
            continue;
        }
        // A "=" at the very end, with only blanks after it, is dropped.
        if (j >= data.size()) {
            i = j;
            continue;
        }
        // Two hex digits after "=" give one byte, in either case: "=3D" gives "=".
        if (i + 2 < data.size() && hex(data[i + 1]) >= 0 && hex(data[i + 2]) >= 0) {
            out.append(char(hex(data[i + 1]) * 16 + hex(data[i + 2])));
            i += 2;
            continue;
        }
        out.append(c);  // a stray "=" stays as it is
    }
    return out;
}

void TMhtArchive::parse(const QByteArray &data)
{
    m_parts.clear();
    m_main = -1;
    // Data that does not start like a MIME header, such as a plain HTML file, becomes one
    // text/html part that is also the main page.
    if (!looksLikeMime(data)) {
        Part p;
        p.mimeType = "text/html";
        p.data = data;
        m_parts.append(p);
        m_main = 0;
    } else {
        qsizetype bodyStart = 0;
        const qsizetype end = headerEnd(data, &bodyStart);
        const auto headers = parseHeaders(QByteArrayView(data).first(end < 0 ? data.size() : end));
        const Header type = parseHeaderValue(headers.value("content-type"));
        const QByteArray startId = stripAngles(type.params.value("start"));
        // The whole data, headers included, goes to parseEntity, which reads the top-level headers
        // again to find the multipart boundary.
        parseEntity(data, 0, startId);
        // The archive's own location names its page when "start" does not.
        const QString topLocation = QString::fromUtf8(headers.value("content-location"));
        if (m_main < 0 && !topLocation.isEmpty())
            for (int i = 0; i < m_parts.size() && m_main < 0; ++i)
                if (m_parts[i].location == topLocation)
                    m_main = i;
    }
    // The fallbacks run in order: the "start" part, then the part at the archive's own
    // Content-Location, then the first text/html part, then the first part of any type.
    if (m_main < 0)
        for (int i = 0; i < m_parts.size() && m_main < 0; ++i)
            if (m_parts[i].mimeType == "text/html")
                m_main = i;
    if (m_main < 0 && !m_parts.isEmpty())
        m_main = 0;

    // Locations relative to the page resolve against the page's own.
    const QUrl base = m_main >= 0 && !m_parts[m_main].location.isEmpty() ? QUrl(m_parts[m_main].location)
                                                                         : QUrl(QStringLiteral("file:///page.htm"));
    const QUrl absBase = base.isRelative() ? QUrl(QStringLiteral("file:///")).resolved(base) : base;
    for (Part &p : m_parts)
        if (!p.location.isEmpty())
            p.location = absBase.resolved(QUrl(p.location)).toString();
    if (m_main >= 0 && m_parts[m_main].location.isEmpty())
        m_parts[m_main].location = absBase.toString();
}

void TMhtArchive::parseEntity(const QByteArray &entity, int depth, const QByteArray &startId)
{
    qsizetype bodyStart = 0;
    const qsizetype end = headerEnd(entity, &bodyStart);
    const auto headers = parseHeaders(QByteArrayView(entity).first(end < 0 ? entity.size() : end));
    // Without a blank line the entity has headers only and an empty body.
    const QByteArray body = end < 0 ? QByteArray() : entity.mid(bodyStart);
    const Header type = parseHeaderValue(headers.value("content-type"));
    const QByteArray mime = type.value.toLower();

    // A multipart with no boundary parameter, or one nested too deep, falls through and is kept as
    // a single part.
    if (mime.startsWith("multipart/") && depth < MaxNesting) {
        const QByteArray boundary = type.params.value("boundary");
        if (!boundary.isEmpty()) {
            for (const QByteArray &sub : splitMultipart(body, boundary))
                parseEntity(sub, depth + 1, startId);
            return;
        }
    }

    Part p;
    // A missing Content-Type reads as text/plain. The charset is lower-cased and is empty when
    // absent.
    p.mimeType = mime.isEmpty() ? QByteArray("text/plain") : mime;
    p.charset = type.params.value("charset").toLower();
    p.location = QString::fromUtf8(headers.value("content-location")).trimmed();
    p.contentId = QString::fromUtf8(stripAngles(headers.value("content-id")));
    const QByteArray encoding = headers.value("content-transfer-encoding").trimmed().toLower();
    // Any other transfer encoding leaves the body as it is.
    if (encoding == "base64")
        p.data = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
        p.data = DecodeQuotedPrintable(body);
    else
        p.data = body;
    // Only the first part whose Content-ID equals startId becomes the main page. The size before
    // the append is the index this part is about to get.
    if (m_main < 0 && !startId.isEmpty() && p.contentId.toUtf8() == startId)
        m_main = int(m_parts.size());
    m_parts.append(p);
}

QString TMhtArchive::servedPath(const QString &location)
{
    const QUrl url(location);
    QString path = url.path(QUrl::FullyDecoded);
    if (!url.host().isEmpty())
        path = u'/' + url.host() + (path.startsWith(u'/') ? path : u'/' + path);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return path.toLower();
}

QHash<QString, TWebResource> TMhtArchive::resources(QString *mainPath) const
{
    QHash<QString, TWebResource> out;
    // Absolute and "cid:" references in the text parts become served paths.
    QHash<QByteArray, QByteArray> rewrites;
    QList<QString> paths;
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part &p = m_parts[i];
        // The served path is the location's path when there is one, otherwise "/cid/" plus the
        // lower-case Content-ID, otherwise "/part/" plus the index: the third anonymous part gets
        // "/part/2".
        QString path = p.location.isEmpty() ? QStringLiteral("/cid/") + p.contentId.toLower() : servedPath(p.location);
        if (p.location.isEmpty() && p.contentId.isEmpty())
            path = QStringLiteral("/part/") + QString::number(i);
        paths.append(path);
        // The path is percent-encoded, since the rewritten text carries it as a URL.
        const QByteArray encoded = QUrl(path).toEncoded(QUrl::FullyEncoded);
        // The first part of an address keeps it.
        if (!p.location.isEmpty() && !rewrites.contains(p.location.toUtf8()))
            rewrites.insert(p.location.toUtf8(), encoded);
        if (!p.contentId.isEmpty() && !rewrites.contains("cid:" + p.contentId.toUtf8()))
            rewrites.insert("cid:" + p.contentId.toUtf8(), encoded);
    }
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part &p = m_parts[i];
        TWebResource r;
        r.mimeType = p.mimeType;
        if (p.mimeType.startsWith("text/")) {
            // Text parts get a charset in their type, defaultCharset() when none was given. Only
            // HTML and CSS are rewritten.
            r.mimeType += "; charset=" + (p.charset.isEmpty() ? defaultCharset() : p.charset);
            if ((p.mimeType == "text/html" || p.mimeType == "text/css") && !rewrites.isEmpty())
                r.data = rewriteReferences(p.data, rewrites);
        }
        if (r.data.isNull())
            r.data = p.data;
        // When two parts share a served path, the first keeps it and the later one is not served.
        if (!out.contains(paths[i]))
            out.insert(paths[i], r);
    }
    if (mainPath)
        *mainPath = m_main >= 0 ? paths[m_main] : QString();
    return out;
}
