#pragma once

#include "officepackage.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// What the Word document and the Excel workbook share: the package, its main
// part found through the package relationships, and the XML of its parts.
class TOfficeFile
{
public:
    virtual ~TOfficeFile() = default;

    // Opens a template or a document from a file or from bytes. False, with
    // the reason, when it is no package of the expected kind. Only what a
    // document of ours is made of is kept: the parts reached from the package
    // through relationships of the kinds we use (text, styles, settings,
    // fonts, theme, numbering, notes, headers and footers, pictures, sheets,
    // properties). External relationships, macros, ActiveX controls,
    // embedded objects and every other part are dropped, with the elements
    // that referred to them.
    bool Open(const QString &path, QString *error);
    bool OpenBytes(const QByteArray &bytes, QString *error);
    // The finished document: the template's content type becomes the
    // document's, every changed part is written back. Empty on failure.
    QByteArray Save(QString *error);

    const TOfficePackage &Package() const { return m_package; }
    QString MainPart() const { return m_mainPart; }

protected:
    // The main part's content types as template and as document.
    virtual QString TemplateContentType() const = 0;
    virtual QString DocumentContentType() const = 0;
    // Parses what the main part needs; called once the package is read.
    virtual bool Load(QString *error) = 0;
    // Puts the changed parts back into the package before it is written.
    virtual void Store() = 0;

    bool ReadXml(const QString &part, pugi::xml_document &doc, QString *error) const;
    void WriteXml(const QString &part, const pugi::xml_document &doc);
    // The target of the first relationship of a type in a part's relationships
    // ("" for the package's own), resolved to a part name; empty when none.
    QString RelatedPart(const QString &sourcePart, const QString &typeSuffix) const;

    TOfficePackage m_package;
    QString m_mainPart;

private:
    bool afterRead(QString *error);
    bool keepOwnParts(QString *error);
};

namespace OfficeXml {
// Text as XML 1.0 may carry it: characters it cannot hold (control
// characters but tab and line feed, unpaired surrogates, U+FFFE, U+FFFF)
// become blanks, carriage returns are dropped.
QString SafeText(const QString &text);
QByteArray Utf8(const QString &text);
// A colour as "RRGGBB".
QByteArray Rgb(unsigned rgb);
// The first child named name; when there is none, a new one made as the
// parent's first (the properties elements come first) or last child.
pugi::xml_node ChildOrPrepend(pugi::xml_node parent, const char *name);
pugi::xml_node ChildOrAppend(pugi::xml_node parent, const char *name);
} // namespace OfficeXml
