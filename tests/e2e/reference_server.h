#pragma once
// The reference server started as its own process on a loopback port, with a fresh data
// folder, for the end-to-end tests.

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

inline std::string Enciphered(const QString& address, std::uint16_t key) {
    return CipherEncode(ToAnsi(address), key);
}

class ReferenceServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        Start(QStringLiteral("127.0.0.1:0"));
    }

    // Starts the server on listen ("host:port", port 0 for a free one) and sets base.
    void Start(const QString& listen) {
        Stop();
        process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(ZENTIRO_SERVER_BINARY));
        process->setArguments({"--listen", listen, "--data", data.path()});
        process->start();
        ASSERT_TRUE(process->waitForStarted(5000));
        // The first line names the address it serves.
        QByteArray out;
        while (!out.contains('\n') && process->waitForReadyRead(5000))
            out += process->readAllStandardOutput();
        auto m = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"))
                     .match(QString::fromUtf8(out));
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        base = QStringLiteral("http://127.0.0.1:") + m.captured(1);
    }

    void TearDown() override { Stop(); }

    void Stop() {
        if (!process)
            return;
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        process.reset();
    }

    // Up again with the same data, after Stop (on a new port: the old one may linger).
    void Restart() { Start(QStringLiteral("127.0.0.1:0")); }

    void WritePathList(const QByteArray& utf8) {
        QFile f(data.filePath(QStringLiteral("paths.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(utf8);
    }

    std::string PathListAddress() const {
        return Enciphered(base + QStringLiteral("/paths.txt"), kEndpointKey);
    }

    // One entry as the operator makes it with the server's own encipher command.
    QByteArray EncipherEntry(const QString& key, const QString& address) {
        QProcess tool;
        tool.start(QStringLiteral(ZENTIRO_SERVER_BINARY), {"encipher", key, address});
        EXPECT_TRUE(tool.waitForFinished(5000));
        return tool.readAllStandardOutput().trimmed();
    }

    QTemporaryDir data;
    std::unique_ptr<QProcess> process;
    QString base;
};
