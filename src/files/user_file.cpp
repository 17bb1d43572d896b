#include "files/user_file.h"

#include "platform/file_system.h"
#include "state/program_state.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char kHeader[] = "Zarn User File";
const char kFileName[] = "ZarnUser.zarn";
// Three short lines; anything longer is not ours, and a huge foreign file is never read whole.
constexpr qint64 kMaxReadBytes = 64 * 1024;

// One line without its CR LF (or a bare LF) end; from moves past it.
std::string NextLine(const QByteArray& bytes, qsizetype& from) {
    if (from >= bytes.size())
        return {};
    qsizetype end = bytes.indexOf('\n', from);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    if (end < 0)
        end = bytes.size();
    if (end > from && bytes[end - 1] == '\r')
        --end;
    std::string line(bytes.constData() + from, static_cast<size_t>(end - from));
    from = next;
    return line;
}

// A symbolic link pointing nowhere is still there to delete.
bool Present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString UserFilePathFor(const QString& programFolder) {
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The previous "/" before the final one ends the parent; in the root there is none.
    const qsizetype cut =
        folder.size() >= 2 ? folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2) : -1;
    const QString parent = cut >= 0 ? folder.left(cut + 1) : folder;
    return parent + QLatin1String(kFileName);
}

QString UserFilePath() {
    return UserFilePathFor(ProgramFolder());
}

bool ReadUserFile(std::string& nick, std::string& pwc) {
    nick.clear();
    pwc.clear();
    const QString path = UserFilePath();
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    // Another game of the club may be rewriting it just now.
    if (!file.open(QIODevice::ReadOnly) && !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kMaxReadBytes);
    qsizetype from = 0;
    if (NextLine(bytes, from) != kHeader)
        return false;
    nick = NextLine(bytes, from);
    pwc = NextLine(bytes, from);
    return true;
}

bool WriteUserFile(ClubValues& club) {
    QByteArray bytes(kHeader);
    bytes += "\r\n";
    bytes += QByteArray::fromStdString(club.ClubUser.Nick);
    bytes += "\r\n";
    bytes += QByteArray::fromStdString(club.ClubUser.PwC);
    bytes += "\r\n";
    // It holds the enciphered password: nobody else may read it.
    if (!AtomicWriteFile(UserFilePath(), bytes, true))
        return false;
    club.UserFileSaved = true;
    return true;
}

bool DeleteUserFile(ClubValues& club) {
    const QString path = UserFilePath();
    if (Present(path))
        QFile::remove(path);
    const bool gone = !Present(path);
    if (gone)
        club.UserFileSaved = false;
    return gone;
}
