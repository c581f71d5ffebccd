#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A key-value file with the semantics of Windows profile files: Windows-1251,
// CR LF, "[section]" headers and "key=value" lines, sections and keys matched
// without regard to case, the first of duplicates wins, the value is everything
// after the first "=" with surrounding blanks trimmed. Lines it does not
// understand are kept as they were when the file is written back. Values are
// kept whole, however long.
class IniFile
{
public:
    // A larger file is not a settings or card file: it reads as damaged.
    static constexpr qint64 MaxFileSize = 4 << 20;

    IniFile() = default;
    // Reads the file; a missing, unreadable or oversized file gives an empty one.
    explicit IniFile(const QString &path);

    // Re-reads the file. False when it exists but cannot be read, or is
    // larger than MaxFileSize.
    bool load();
    // Parses text already read (Windows-1251 bytes, or UTF-8 after a byte-order mark).
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;
    // Writes the file atomically. False when it is write-protected or the write fails.
    bool save() const;

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInt(const QString &section, const QString &key, int defaultValue) const;
    // Changes the value in memory: the first matching line, or a new line at
    // the end of the section, or a new section at the end of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    QStringList sections() const;
    // Keys of a section in file order (the first of duplicates only).
    QStringList keys(const QString &section) const;

private:
    struct Line
    {
        QString text;     // the line as read (or as written by us)
        QString section;  // set for a section header
        QString key;      // set for a key line
        QString value;
    };
    int findSection(const QString &section) const;
    int sectionEnd(int header) const;
    int findKey(int header, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
};

// Reads one value; a file name without a folder means the data directory.
// The default when the file or the key is missing.
QString IniReadText(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
// Writes one value and saves the file at once (creating it when missing).
// False when the file cannot be read, created or written.
bool IniWriteText(const QString &file, const QString &section, const QString &key, const QString &value);
