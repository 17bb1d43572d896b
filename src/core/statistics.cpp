/*
 * Builds the request fields of the statistics reports and reads their answers, with AnswerRows,
 * TakeRecordInt and TakeRecordText doing the parsing. ReadStatAnswer fills a TZarnStat from the
 * first answer row, and StatWriteSucceeded judges a report's reply. The builders return name/value
 * pairs in send order; the score-range body takes its values from ScoreRangeValues.
 */
#include "core/statistics.h"

#include "core/answers.h"

#include <algorithm>

bool ReadStatAnswer(std::string_view answer, TZarnStat& stat) {
    const auto rows = AnswerRows(answer);
    if (rows.empty())
        return true;
    const std::vector<std::string>& fields = rows.front();
    if (!TakeRecordInt(fields, 1, stat.Stat1) || !TakeRecordInt(fields, 2, stat.Stat2) ||
        !TakeRecordInt(fields, 3, stat.Stat3))
        return false;
    TakeRecordText(fields, 4, stat.Stat4);
    // StatX takes fields 5 to 16, one per score range, which puts StatY at field 17.
    for (std::size_t i = 0; i < stat.StatX.size(); ++i)
        if (!TakeRecordInt(fields, 5 + i, stat.StatX[i]))
            return false;
    if (!TakeRecordInt(fields, 17, stat.StatY))
        return false;
    TakeRecordText(fields, 18, stat.StatZ);
    return true;
}

bool StatWriteSucceeded(std::string_view answer) {
    // Shorter answers cannot hold a "$" followed by anything.
    if (answer.size() < 2)
        return false;
    // The last "$" that is not the final byte.
    const std::size_t dollar = answer.rfind('$', answer.size() - 2);
    if (dollar == std::string_view::npos)
        return false;
    return answer.substr(dollar + 1).starts_with("ok");
}

std::array<int, ScoreRangeCount> ScoreRangeValues(std::int32_t score) {
    std::array<int, ScoreRangeCount> values{};
    // Entry 11 takes 1000 and more; entry 12 is always 0.
    const int range = std::clamp(score, 0, 1000) / 100;
    values[static_cast<std::size_t>(range)] = 1;
    return values;
}

std::vector<std::string> StatReadFields(std::int32_t game) {
    return {"gid=" + std::to_string(game)};
}

std::vector<std::pair<std::string, std::string>> StatStartupFields(std::int32_t game, bool first) {
    // stat2 is "1" only when first is set.
    return {{"gid", std::to_string(game)}, {"stat1", "1"}, {"stat2", first ? "1" : "0"}};
}

std::vector<std::pair<std::string, std::string>> StatLikeFields(std::int32_t game,
                                                                std::string_view nickCp1251) {
    return {{"gid", std::to_string(game)}, {"stat3", "1"}, {"stat4", std::string(nickCp1251)}};
}

std::vector<std::pair<std::string, std::string>> StatScoreRangeFields(std::int32_t game,
                                                                      std::int32_t score) {
    std::vector<std::pair<std::string, std::string>> fields = {{"gid", std::to_string(game)}};
    const auto values = ScoreRangeValues(score);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string name = std::to_string(i + 1);
        // Names run R1 to R12: the range index plus one.
        name.insert(name.begin(), 'R');
        fields.emplace_back(std::move(name), std::to_string(values[i]));
    }
    return fields;
}
