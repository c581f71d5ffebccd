/*
 * Keeps an access password as a libsodium Argon2id hash string in a small file. load and loadBytes
 * validate the stored string and set m_read only on success; CheckPassword refuses until then.
 * SetPassword hashes, writes atomically, and only then holds the new hash. sodium_init runs once,
 * on first use, through sodiumReady; every entry point returns false or empty when libsodium
 * fails.
 */
#include "accesspassword.h"

#include "safewrite.h"

#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // A static local is initialised once, thread-safely; sodium_init returns 0 or 1 on success and
    // -1 on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray passwordBytes(const QString &text)
{
    // A password that is a single tab therefore checks equal to the empty one.
    return (text.isEmpty() ? QStringLiteral("\t") : text).toUtf8();
}

// A hash file is a few dozen bytes; anything much larger is not ours.
constexpr qint64 kMaxFileSize = 1024;

} // namespace

QByteArray TAccessPassword::HashPassword(const QString &text)
{
    if (!sodiumReady())
        return {};
    const QByteArray pw = passwordBytes(text);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // crypto_pwhash_str writes a NUL-terminated string, and this constructor stops at the NUL.
    return QByteArray(out);
}

bool TAccessPassword::IsValidHash(const QByteArray &stored)
{
    // A valid string plus its terminating NUL fits in crypto_pwhash_STRBYTES, so anything that
    // long is rejected.
    if (!sodiumReady() || stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The cost is taken from the file: refuse costs far beyond ours, so a
    // doctored file cannot make the check eat the machine's memory or hang it.
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,7}),t=(\\d{1,2}),p=1\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    const auto m = form.match(QString::fromLatin1(stored));
    if (!m.hasMatch())
        return false;
    const qint64 memKiB = m.captured(1).toLongLong();
    const int ops = m.captured(2).toInt();
    // Memory may be at most four times the interactive limit in KiB, and passes between 1 and 10.
    if (memKiB > 4 * qint64(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) || ops < 1 || ops > 10)
        return false;
    // needs_rehash gives -1 for an unparsable string and 0 or 1 otherwise, so hashes with other
    // in-range costs are still accepted.
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

bool TAccessPassword::load()
{
    // Cleared first, so any failed load leaves nothing held.
    m_hash.clear();
    m_read = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize)
        return false;
    const QByteArray bytes = f.read(kMaxFileSize);
    return f.error() == QFileDevice::NoError && loadBytes(bytes);
}

bool TAccessPassword::loadBytes(QByteArrayView bytes)
{
    m_hash.clear();
    m_read = false;
    // Only loadBytes can be handed oversized input directly; load already caps the read.
    if (bytes.size() > kMaxFileSize)
        return false;
    // Trimming drops the "\r\n" that SetPassword appends.
    const QByteArray stored = bytes.trimmed().toByteArray();
    if (!IsValidHash(stored))
        return false;
    m_hash = stored;
    m_read = true;
    return true;
}

bool TAccessPassword::CheckPassword(const QString &text) const
{
    if (!m_read || !sodiumReady())
        return false;
    const QByteArray pw = passwordBytes(text);
    return crypto_pwhash_str_verify(m_hash.constData(), pw.constData(), quint64(pw.size())) == 0;
}

bool TAccessPassword::SetPassword(const QString &text)
{
    const QByteArray hash = HashPassword(text);
    // On a failed write, m_hash and m_read keep the previous password.
    if (hash.isEmpty() || !WriteFileAtomic(m_path, hash + "\r\n"))
        return false;
    m_hash = hash;
    m_read = true;
    return true;
}

bool TAccessPassword::WritePasswordFile(const QString &path, const QString &text)
{
    TAccessPassword pw(path);
    return pw.SetPassword(text);
}
