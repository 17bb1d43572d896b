#include "platform/file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
QString gFolderOverride;
bool gWriteFault = false;
} // namespace

QString ProgramFolder() {
    QString folder =
        gFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : gFolderOverride;
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

void SetProgramFolder(const QString& folder) {
    gFolderOverride = folder;
}

int FileAttributeValue(const QString& path) {
    QFileInfo info(path);
    if (!info.exists())
        return -1;
    int value = 0;
    if (info.isDir()) {
        value |= 16;
    } else {
        value |= 32;
        // Permission bits, not access(): root may write anything, yet the file is read-only.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 &&
            (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            value |= 1;
    }
    if (info.fileName().startsWith('.'))
        value |= 2;
    return value;
}

namespace {

// Temporary files are hidden siblings of the target named after the writing process:
// ".<name>.<pid>-<n>.part". A process killed while writing leaves its file behind; the next
// write of the same target removes those whose process is gone.
QString TempPrefix(const QString& fileName) {
    return QLatin1Char('.') + fileName + QLatin1Char('.');
}

void RemoveOrphanedTemps(const QDir& folder, const QString& fileName) {
    const QString prefix = TempPrefix(fileName);
    // A plain listing: a name filter would build a regular expression at every start.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".part")))
            continue;
        const QString rest = name.mid(prefix.size());
        bool number = false;
        const qint64 pid = rest.left(rest.indexOf(QLatin1Char('-'))).toLongLong(&number);
        if (!number || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Makes the rename itself durable: the folder's entry is on disk once this returns.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool AtomicWriteFile(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    // A link is kept and the file it points to is replaced.
    QString target = path;
    const QFileInfo given(path);
    if (given.isSymLink()) {
        const QString resolved = given.canonicalFilePath();
        target = resolved.isEmpty() ? given.symLinkTarget() : resolved;
    }
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString fileName = info.fileName();
    if (fileName.isEmpty() || !folder.exists())
        return false;
    RemoveOrphanedTemps(folder, fileName);

    static std::atomic<unsigned> counter{0};
    const mode_t createMode = ownerOnly ? 0600 : 0666; // the umask applies to the second
    QString tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath =
            folder.filePath(TempPrefix(fileName) + QString::number(::getpid()) + QLatin1Char('-') +
                            QString::number(counter++) + QStringLiteral(".part"));
        fd = ::open(QFile::encodeName(tempPath).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const QByteArray tempName = QFile::encodeName(tempPath);
    auto fail = [&] {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        return false;
    };

    // A rewritten file keeps the permissions it had.
    struct stat old {};
    if (!ownerOnly && ::stat(QFile::encodeName(target).constData(), &old) == 0 &&
        ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail();
    if (gWriteFault) {
        WriteAll(fd, bytes.constData(), bytes.size() / 2);
        return fail();
    }
    // On disk before the rename, so the name never points at a file still being written.
    if (!WriteAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0)
        return fail();
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0)
        return fail();
    SyncFolder(folder.absolutePath());
    return true;
}

void SetWriteFaultForTests(bool fault) {
    gWriteFault = fault;
}

bool FolderWritable(const QString& folder) {
    static std::atomic<unsigned> counter{0};
    const QByteArray probe = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".write-probe.") + QString::number(::getpid()) +
                              QLatin1Char('-') + QString::number(counter++)));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
