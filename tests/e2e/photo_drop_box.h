#pragma once
// The club's FTP photo upload (server/photo_upload.py) as the operator runs it beside the
// reference server: uploads go to the server's drop box and are taken into its photo store
// only for a member logged in from the uploading address.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

class PhotoDropBox {
public:
    ~PhotoDropBox() { Stop(); }

    // Starts it for the server's data folder with the upload account; "127.0.0.1:PORT", or
    // empty when it did not come up.
    QString Start(const QString& dataFolder, const QString& user, const QString& password) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZENTIRO_FTP_PASSWORD"), password);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(ZENTIRO_SOURCE_DIR "/server/photo_upload.py"), "--listen",
                        "127.0.0.1:0", "--data", dataFolder, "--server",
                        QStringLiteral(ZENTIRO_SERVER_BINARY), "--user", user, "--log",
                        dataFolder + QStringLiteral("/photo-upload.log")});
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(10000))
            return {};
        // "photo upload serving ftp://127.0.0.1:PORT (...)"
        const QString line = QString::fromUtf8(process_.readLine());
        const qsizetype at = line.indexOf(QStringLiteral("127.0.0.1:"));
        if (at < 0)
            return {};
        return QStringLiteral("127.0.0.1:") + line.mid(at + 10).section(QLatin1Char(' '), 0, 0);
    }

    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }

private:
    QProcess process_;
};
