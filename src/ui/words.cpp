#include "ui/words.h"

QString W(const Word& word) {
    return W(word, LanguageIndex());
}

QString W(const Word& word, std::uint8_t language) {
    const std::u16string_view text = word[language];
    // The table lives for the whole run, so the string can share its storage.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                qsizetype(text.size()));
}

QString JoinLines(const QString& first, const QString& second) {
    return first + QStringLiteral("\n\r") + second;
}
