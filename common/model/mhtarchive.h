#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// One file a web view is given to show: its MIME type (with the charset of a
// text) and its bytes.
struct TWebResource
{
    QByteArray mimeType;
    QByteArray data;
};

// A web archive (MHT): a MIME message whose parts are a page and the files it
// uses, each encoded quoted-printable, base64 or as it is. The programs show
// such archives by unpacking them into resources that a web view serves
// under a private address.
class TMhtArchive
{
public:
    struct Part
    {
        QByteArray mimeType;  // lower case, without parameters
        QByteArray charset;   // lower case; empty when the part names none
        QString location;     // Content-Location, absolute after parsing
        QString contentId;    // Content-ID without the angle brackets
        QByteArray data;      // decoded
    };

    // Reads an archive. Data that is not a MIME message is taken as one HTML
    // page. Never fails: damaged archives give what could be read.
    void parse(const QByteArray &data);

    const QList<Part> &parts() const { return m_parts; }
    int mainIndex() const { return m_main; }
    const Part *mainPart() const { return m_main >= 0 ? &m_parts[m_main] : nullptr; }

    // Pages of the archives are in the Windows Cyrillic code page unless
    // they say otherwise.
    static QByteArray defaultCharset() { return QByteArrayLiteral("windows-1251"); }

    // The resources to serve: keys are lower-case paths ("/c:/book/page.htm"),
    // the main page's key goes to *mainPath. Text parts refer to the others
    // by these paths: their absolute and "cid:" references are rewritten.
    QHash<QString, TWebResource> resources(QString *mainPath) const;

    // The path a resource is served under for an absolute address.
    static QString servedPath(const QString &location);

private:
    void parseEntity(const QByteArray &entity, int depth, const QByteArray &startId);

    QList<Part> m_parts;
    int m_main = -1;
};

// Decoders of the two transfer encodings (lenient: damaged input decodes as
// far as it goes).
QByteArray DecodeQuotedPrintable(QByteArrayView data);
