/*
 * Locates the program's folder, gives a Windows-style attribute value for a path, and writes files
 * through QSaveFile, which writes a temporary file and renames it over the target on commit.
 */
#include "platform/files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {
// Empty means the executable's folder is used.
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
    // Example: a read-only plain file named ".cfg" gives 32 | 1 | 2 = 35, and a directory of that
    // name gives 16 | 2 = 18.
    if (info.fileName().startsWith('.'))
        value |= 2;
    return value;
}

bool AtomicWriteFile(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // cancelWriting makes the following commit discard the temporary file, so the target keeps its
    // old content and the call returns false.
    if (gWriteFault) {
        file.write(bytes.left(bytes.size() / 2));
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

void SetWriteFaultForTests(bool fault) {
    gWriteFault = fault;
}
