/*
 * Mounts a size-limited tmpfs over a fresh temporary folder so that tests can hit a real
 * out-of-space error, and unmounts it on destruction. Each failed setup step leaves a reason text
 * instead. fill() writes a filler file until the file system refuses more, then trims it to leave
 * room. release() deletes the filler to give the space back.
 */
#include "fulldisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const QString kFiller = QStringLiteral(".filler");
}

FullDisk::FullDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_reason = "no temporary folder for the mount point";
        return;
    }
    if (::geteuid() != 0) {
        m_reason = "mounting a small file system to fill needs root";
        return;
    }
    // The size and a 0700 mode go to tmpfs as its option string; bytes 262144 gives
    // "size=262144,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                options.constData())
        != 0) {
        m_reason = QByteArray("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // MNT_DETACH unmounts lazily, so the call does not fail when a file inside the mount is still
    // open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::fill(qint64 leave)
{
    if (!m_mounted)
        return false;
    const QByteArray name = QFile::encodeName(filePath(kFiller));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    static const QByteArray chunk(4096, 'F');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n <= 0)
            break;
        size += n;
    }
    const bool full = errno == ENOSPC;
    // Whole pages back, so that exactly that much can still be written.
    const qint64 keep = qMax<qint64>(0, size - (leave + 4095) / 4096 * 4096);
    const bool ok = full && ::ftruncate(fd, keep) == 0;
    ::close(fd);
    return ok;
}

void FullDisk::release()
{
    QFile::remove(filePath(kFiller));
}
