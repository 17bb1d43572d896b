#include "files/data_folder.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

QString UserDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are invalid and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/zentiro")) + QLatin1Char('/');
}

namespace {

// Makes the folder and any missing parent owner-only; an existing last folder of our own is
// made owner-only too, so a loose umask of an earlier version does not stay.
bool MakePrivateFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    const QByteArray name = QFile::encodeName(clean);
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700);
    return true;
}

} // namespace

QString SettleProgramFolder(const QString& championsFileName) {
    SetProgramFolder(QString());
    const QString executable = ProgramFolder();
    const QString share =
        QDir::cleanPath(executable + QStringLiteral("../share/zentiro")) + QLatin1Char('/');
    const bool installed = !QFileInfo::exists(executable + championsFileName) &&
                           QFileInfo::exists(share + championsFileName);
    if (!installed && FolderWritable(executable))
        return executable;

    const QString data = UserDataFolder();
    if (!MakePrivateFolder(data) || !FolderWritable(data))
        return executable;
    const QString target = data + championsFileName;
    if (!QFileInfo::exists(target)) {
        QFile initial((installed ? share : executable) + championsFileName);
        // Without it the champions check at the first paint says the file is missing.
        if (initial.open(QIODevice::ReadOnly))
            AtomicWriteFile(target, initial.readAll(), true);
    }
    SetProgramFolder(data);
    return data;
}
