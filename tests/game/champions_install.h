#pragma once
// A valid champions file in a test's program folder.

#include "build_settings.h"
#include "files/champions_file.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// Ten rows Player1..Player10 with firstScore, firstScore - 10, ... firstScore - 90.
inline void InstallChampions(const QString& folder, int firstScore) {
    ChampionsLines lines;
    for (int i = 0; i < ChampionsRowCount; ++i)
        lines[size_t(i)] = ChampionRow("Player" + std::to_string(i + 1), firstScore - 10 * i);
    lines[10] = std::string{char(kChampionsSignature1), char(kChampionsSignature2)};
    lines[11] = "0000000000";
    StampChampionsChecksum(lines);
    QFile file(folder + "/" + ChampionsFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(JoinChampionsLines(lines)));
}
