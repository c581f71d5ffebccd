#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (tmpfs), mounted for one test and filled up on
// request, so that writes meet a real "no space left on device". Mounting needs
// root (CI runs the tests as root); elsewhere isMounted() is false and
// skipReason() says why. Unmounted and removed when destroyed.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = 256 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    const char *skipReason() const { return m_reason.constData(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes all free space but about `leave` bytes (whole pages) with a filler
    // file. False when the file system could not be filled.
    bool fill(qint64 leave = 0);
    // Gives the space back.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QByteArray m_reason;
};

// Skips the calling test function when no full disk can be had here.
#define REQUIRE_FULL_DISK(disk)                                                                                         \
    do {                                                                                                                \
        if (!(disk).isMounted())                                                                                        \
            QSKIP((disk).skipReason());                                                                                 \
    } while (false)
