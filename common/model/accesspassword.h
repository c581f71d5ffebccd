#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The access password of rubrica and kalvor. The file holds only a salted,
// deliberately slow one-way hash (Argon2id), so the password cannot be
// computed back from it. An empty password is stored and compared as a
// single tab character.
class TAccessPassword
{
public:
    // The edit fields accept at most this many characters.
    static constexpr int MaxLength = 20;

    TAccessPassword() = default;
    explicit TAccessPassword(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }

    // Reads the file. False (and nothing held) when it is missing, unreadable
    // or does not hold a hash this program wrote.
    bool load();
    // The same from the file's bytes in memory.
    bool loadBytes(QByteArrayView bytes);
    bool isRead() const { return m_read; }

    // True when text (empty meaning the tab character) is the stored password.
    bool CheckPassword(const QString &text) const;
    // Hashes text (empty meaning the tab character) and rewrites the file
    // atomically; the new password holds at once. False when it cannot be written.
    bool SetPassword(const QString &text);

    // The stored form of a password, and whether a stored form is one we accept.
    static QByteArray HashPassword(const QString &text);
    static bool IsValidHash(const QByteArray &stored);
    // Writes a password file from scratch (for the administrator's tool).
    static bool WritePasswordFile(const QString &path, const QString &text);

private:
    QString m_path;
    QByteArray m_hash;
    bool m_read = false;
};
