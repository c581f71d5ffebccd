#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The zip package of an Office Open XML file (.docx, .dotx, .xlsx, .xltx):
// its parts by name, held in memory. Templates come from outside, so reading
// is bounded: a damaged or hostile archive is refused with a reason, never
// unpacked without limit.
class TOfficePackage
{
public:
    // Bounds of what a package may hold once unpacked: at most
    // MaxUnpackedSize, and at most 1 MiB plus UnpackRatio times the
    // archive's own size (our XML packs about ten to one).
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    static constexpr qint64 MaxUnpackedSize = 64 * 1024 * 1024;
    static constexpr qint64 UnpackRatio = 100;
    static constexpr int MaxParts = 4096;

    bool Load(const QString &path, QString *error);
    bool LoadBytes(const QByteArray &bytes, QString *error);
    // The zip bytes; "[Content_Types].xml" comes first. Empty on failure.
    QByteArray Save(QString *error) const;

    bool Has(const QString &name) const;
    QByteArray Part(const QString &name) const;
    void SetPart(const QString &name, const QByteArray &data);
    void RemovePart(const QString &name);
    QStringList PartNames() const;

    // Whether an entry name is a package part name a reader may take as it
    // stands: relative, segments separated by "/", none empty, "." or ".."
    // or ending in a dot, no backslash, colon, percent escape or control
    // character. "[Content_Types].xml" is the one other name allowed.
    // Loading refuses a package with any other entry.
    static bool IsValidPartName(const QString &name);

private:
    std::vector<std::pair<QString, QByteArray>> m_parts;  // archive order
};

// Resolves a relationship target against the part that names it:
// "sheet1.xml" from "xl/workbook.xml" is "xl/worksheets/sheet1.xml" when
// target is "worksheets/sheet1.xml"; a target starting with "/" is absolute.
// Empty when the target climbs above the package root.
QString ResolvePartName(const QString &sourcePart, const QString &target);
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString RelationshipsPartOf(const QString &part);
