#pragma once
// The reference server started as its own process on a loopback port, with a fresh data
// folder, for the end-to-end tests.

#include "build_settings.h"
#include "online/service_session.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/server_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

class ReferenceServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        Start();
    }

    // Starts the server on a free loopback port and sets base.
    void Start() {
        Stop();
        process = std::make_unique<zentiro::test::ServerProcess>();
        ASSERT_TRUE(process->Start({"--data", DataFolder()})) << process->Errors();
        base = QStringLiteral("http://127.0.0.1:") + QString::number(process->Port());
    }

    void TearDown() override { Stop(); }

    void Stop() {
        if (!process)
            return;
        process->Stop(SIGTERM, 5000);
        process.reset();
    }

    // Up again with the same data, after Stop (on a new port: the old one may linger).
    void Restart() { Start(); }

    void WritePathList(const QByteArray& utf8) {
        QFile f(data.filePath(QStringLiteral("paths.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(utf8);
    }

    std::string PathListAddress() const {
        return Enciphered(base + QStringLiteral("/paths.txt"), kEndpointKey);
    }

    // The path list moves the club to this server, as an operator would.
    void MoveClubHere() {
        WritePathList(EncipherEntry("AccPath", base + QStringLiteral("/club")) + "\n");
    }

    // A session of the state that has read this server's path list.
    std::unique_ptr<ServiceSession> MakeSession(ProgramState& state) const {
        auto made = std::make_unique<ServiceSession>(state, PathListAddress());
        made->ConsultPathList();
        return made;
    }

    // One entry as the operator makes it with the server's own encipher command.
    QByteArray EncipherEntry(const QString& key, const QString& address) {
        const zentiro::test::Finished made =
            zentiro::test::RunServerCommand({"encipher", key.toStdString(), address.toStdString()});
        EXPECT_EQ(made.code, 0) << made.err;
        return QByteArray::fromStdString(made.out).trimmed();
    }

    // The operator books a payment of Zarns for a member with the server's own command.
    zentiro::test::Finished AdminCredit(const std::string& nick, int amount) const {
        return zentiro::test::RunServerCommand(
            {"admin", "credit", "--data", DataFolder(), nick, std::to_string(amount)});
    }

    std::string DataFolder() const { return QFile::encodeName(data.path()).toStdString(); }

    QTemporaryDir data;
    std::unique_ptr<zentiro::test::ServerProcess> process;
    QString base;
};
