/*
 * Reads, edits and writes Windows-style profile files line by line. load reads the file under a
 * size cap. parse splits the decoded text into Line records that keep the original text and mark
 * section headers and key lines. Every lookup walks that list, and a section runs from its header
 * to the next header. Edits change the list in memory only; save writes it back through
 * WriteFileAtomic as Windows-1251 with CR LF. IniReadText and IniWriteText each wrap one read, or
 * one load-edit-save cycle, and resolve bare file names against the data directory.
 */
#include "inifile.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/safewrite.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString trimmed(QStringView s)
{
    // Trims only spaces and tabs, unlike QString::trimmed, which also strips other white space.
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

QString resolve(const QString &file)
{
    // Any slash or backslash means the caller named a folder. A bare name such as "settings.ini"
    // becomes dataDir + "/settings.ini".
    if (file.contains(u'/') || file.contains(u'\\'))
        return file;
    return GlobalVar().dataDir() + u'/' + file;
}

// The whole file, or limit + 1 bytes of a longer one. Room is made for the
// file as it is: a read of limit + 1 bytes would take that much memory for
// each of the thousands of cards a folder lists.
QByteArray readUpTo(QFile &f, qint64 limit)
{
    const qint64 size = qMin(f.size(), limit);
    // Asks for one byte past the reported size: getting that byte shows the file grew after size()
    // was taken.
    QByteArray bytes = f.read(size + 1);
    // More than its size said: the file grows meanwhile; read on to the limit.
    while (bytes.size() > size && bytes.size() <= limit) {
        // Reads in chunks of at most 64 KiB and never past limit + 1 bytes in total, so a growing
        // file stops one byte over the limit, which load rejects.
        const QByteArray more = f.read(qMin<qint64>(64 << 10, limit + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    load();
}

bool IniFile::load()
{
    m_lines.clear();
    QFile f(m_path);
    // A missing file counts as an empty, valid one, so IniWriteText can create it.
    if (!f.exists())
        return true;
    // A settings or card file far beyond any real one is damaged: reading it
    // whole could take the machine's memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize)
        return false;
    const QByteArray bytes = readUpTo(f, MaxFileSize);
    // The check after reading catches a file that grew past the limit while it was being read.
    if (f.error() != QFileDevice::NoError || bytes.size() > MaxFileSize)
        return false;
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray &bytes)
{
    m_lines.clear();
    const QString text = Cp1251::decodeText(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        // Scans to the next CR or LF. Text after the last line break still forms a final line.
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        Line line;
        line.text = text.mid(start, end - start);
        const QString t = trimmed(line.text);
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // Without "]" the name runs to the end of the line; with it, anything after "]" is
            // ignored. For example, "[ Main ] x" gives "Main".
            line.section = trimmed(QStringView(t).mid(1, close < 0 ? t.size() - 1 : close - 1));
            if (line.section.isEmpty())
                line.section = QStringLiteral(" ");  // "[]" still opens a section nobody can name
        } else if (!t.isEmpty() && t[0] != u';') {
            // Only non-blank, non-";" lines get here. A line with no "=", or with "=" first such
            // as "=x", gets no key and is kept only as text.
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.key = trimmed(QStringView(t).left(eq));
                // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
                line.value = trimmed(QStringView(t).mid(eq + 1));
            }
        }
        // Every line is stored, understood or not, so serialize can reproduce it.
        m_lines.append(std::move(line));
        // CR LF, a lone CR or a lone LF each end one line.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QByteArray IniFile::serialize() const
{
    QString out;
    for (const Line &l : m_lines) {
        // Each line's stored text is written back, not its parsed key and value, so comments and
        // unknown lines survive. Every line ends with CR LF, the last one included.
        out += l.text;
        out += QStringLiteral("\r\n");
    }
    return Cp1251::encode(out);
}

bool IniFile::save() const
{
    return WriteFileAtomic(m_path, serialize());
}

int IniFile::findSection(const QString &section) const
{
    // The first matching header wins. A later header with the same name is never reached by
    // lookups, though sections() still lists it.
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].section.isEmpty() && Cp1251::equalsNoCase(m_lines[i].section, section))
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    // A section ends at the next header or at the end of the list.
    while (i < m_lines.size() && m_lines[i].section.isEmpty())
        ++i;
    return i;
}

int IniFile::findKey(int header, const QString &key) const
{
    // The search covers only the first section of that name, and the first matching key in it
    // wins.
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (!m_lines[i].key.isEmpty() && Cp1251::equalsNoCase(m_lines[i].key, key))
            return i;
    return -1;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int h = findSection(section);
    if (h < 0)
        return defaultValue;
    const int k = findKey(h, key);
    return k < 0 ? defaultValue : m_lines[k].value;
}

int IniFile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as empty, which toInt rejects, so both a missing key and a non-number
    // give defaultValue.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Line line;
    // Trims key and value the way parse does, so the value reads back the same after a reload.
    line.key = trimmed(key);
    line.value = trimmed(value);
    line.text = line.key + u'=' + line.value;
    int h = findSection(section);
    if (h < 0) {
        Line header;
        header.section = section;
        header.text = u'[' + section + u']';
        // A new section goes at the very end of the file, after any trailing blank lines, and
        // holds just this key.
        m_lines.append(header);
        m_lines.append(line);
        return;
    }
    const int k = findKey(h, key);
    if (k >= 0) {
        line.key = m_lines[k].key;  // keep the spelling the file had
        line.text = line.key + u'=' + line.value;
        m_lines[k] = line;
        return;
    }
    // After the last non-blank line of the section.
    int at = sectionEnd(h);
    // Steps back over blank lines so the key joins the section's last entry rather than following
    // the gap. Example: header at 0, keys at 1–2, a blank at 3 and the next header at 4.
    // sectionEnd gives 4, the loop stops at 3, and the key is inserted at 3.
    while (at > h + 1 && trimmed(m_lines[at - 1].text).isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int h = findSection(section);
    if (h < 0)
        return;
    const int k = findKey(h, key);
    // Only the first matching line is removed; a duplicate further down then becomes the one that
    // is read.
    if (k >= 0)
        m_lines.removeAt(k);
}

void IniFile::eraseSection(const QString &section)
{
    const int h = findSection(section);
    if (h >= 0)
        m_lines.remove(h, sectionEnd(h) - h);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (!l.section.isEmpty())
            out << l.section;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int h = findSection(section);
    if (h < 0)
        return out;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        const QString &k = m_lines[i].key;
        if (k.isEmpty())
            continue;
        // Duplicates are matched without regard to case, and the first spelling is kept, in line
        // with the first-wins rule of readString.
        bool seen = false;
        for (const QString &o : out)
            if (Cp1251::equalsNoCase(o, k)) {
                seen = true;
                break;
            }
        if (!seen)
            out << k;
    }
    return out;
}

QString IniReadText(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString path = resolve(file);
    // An absent file gives the default without building an IniFile. A present but unreadable or
    // oversized file reads as empty and also gives the default.
    if (!QFileInfo::exists(path))
        return defaultValue;
    return IniFile(path).readString(section, key, defaultValue);
}

bool IniWriteText(const QString &file, const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    // Uses setPath and load rather than the path constructor, because only load reports a failed
    // read.
    ini.setPath(resolve(file));
    // A file that cannot be read whole is never replaced by one holding this key only.
    if (!ini.load())
        return false;
    ini.writeString(section, key, value);
    return ini.save();
}
