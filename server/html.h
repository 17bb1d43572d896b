#pragma once
// Texts for the public pages: the one way a stored text enters a page, links, the choice of
// language and the pages' words in English and Russian.

#include <string>
#include <string_view>

namespace zentiro::web {

enum class HtmlContext {
    Text,      // between tags
    Attribute, // inside a double-quoted attribute value
};

// A stored Windows-1251 text as UTF-8, escaped for where it goes. Control bytes and bytes the
// code page leaves undefined become U+FFFD, so nothing stored can become markup.
std::string StoredHtml(std::string_view cp1251, HtmlContext context);

// An http:// or https:// address (no blanks or control bytes, a host after the scheme) as an
// anchor that passes on neither referrer nor opener; any other text as plain text.
std::string StoredLink(std::string_view cp1251);

// Our own UTF-8 texts (words, numbers, paths we built), escaped the same way.
std::string Escape(std::string_view utf8, HtmlContext context);

enum class Lang { En, Ru };

inline constexpr std::string_view LangCode(Lang lang) {
    return lang == Lang::En ? "en" : "ru";
}

// The one of our languages an Accept-Language header ranks highest (q-values, then order);
// English when it names neither or cannot be read.
Lang LanguageFromHeader(std::string_view acceptLanguage);

struct WebWord {
    std::string_view en;
    std::string_view ru;
    constexpr std::string_view operator[](Lang lang) const { return lang == Lang::En ? en : ru; }
};

// The pages' words. Where the game has the same text, it is the game's.
namespace words {
inline constexpr WebWord ProductName{"Zentiro", "Зентиро"};
inline constexpr WebWord Home{"Home", "Главная"};
inline constexpr WebWord WorldTopTen{"World Top Ten", "World Top Ten"};
inline constexpr WebWord Club{"Club \"ORVANTA\"", "Клуб \"ОРВАНТА\""};
inline constexpr WebWord ClubShort{"Club", "Клуб"};
inline constexpr WebWord Statistics{"Statistics", "Статистика"};
inline constexpr WebWord Language{"Language", "Язык"};
inline constexpr WebWord Sections{"Sections", "Разделы"};
inline constexpr WebWord Intro{
    "The club's public pages: the World Top Ten of every edition, the club's best rated "
    "players and the game's statistics, straight from the club's server.",
    "Открытые страницы клуба: World Top Ten всех изданий, лучшие игроки клуба по рейтингу и "
    "статистика игры, прямо с сервера клуба."};
inline constexpr WebWord Desktop{"Desktop", "Компьютер"};
inline constexpr WebWord Mobile{"Mobile", "Телефон"};
inline constexpr WebWord Edition{"Edition", "Издание"};
inline constexpr WebWord Place{"Place", "Место"};
inline constexpr WebWord Nick{"Nick", "Ник"};
inline constexpr WebWord Country{"Country", "Страна"};
inline constexpr WebWord City{"City", "Город"};
inline constexpr WebWord Sex{"Sex", "Пол"};
inline constexpr WebWord Male{"Male", "Мужской"};
inline constexpr WebWord Female{"Female", "Женский"};
inline constexpr WebWord Score{"Score", "Очки"};
inline constexpr WebWord Version{"Version", "Версия"};
inline constexpr WebWord Rating{"Rating", "Рейтинг"};
inline constexpr WebWord AllGames{"All games:", "Всего игр:"};
inline constexpr WebWord ClubMembers{"Club members:", "Членов клуба:"};
inline constexpr WebWord Top10Rated{"Top 10 best rated players",
                                    "Top 10 лучших игроков по рейтингу"};
inline constexpr WebWord NoEntries{"No results yet.", "Пока нет результатов."};
inline constexpr WebWord NoRatedGames{"No rated games yet.", "Пока нет игр на рейтинг."};
inline constexpr WebWord Leader{"Leader", "Лидер"};
inline constexpr WebWord TheChairman{"The chairman", "Председатель"};
inline constexpr WebWord OpenTable{"Open the table", "Открыть таблицу"};
inline constexpr WebWord OpenClub{"Open the club", "Открыть клуб"};
inline constexpr WebWord OpenStatistics{"Open the statistics", "Открыть статистику"};
inline constexpr WebWord Member{"Club member", "Член клуба"};
inline constexpr WebWord PlayedGames{"Played games", "Сыграно конов"};
inline constexpr WebWord BestScore{"Best score", "Лучший результат"};
inline constexpr WebWord MemberSince{"Member since", "В клубе с"};
inline constexpr WebWord Photo{"Photo", "Фото"};
inline constexpr WebWord NoPhoto{"No photo", "Нет фото"};
inline constexpr WebWord Profile{"About me", "Обо мне"};
inline constexpr WebWord NoProfile{"Nothing filled in yet.", "Пока ничего не заполнено."};
inline constexpr WebWord Name{"Name", "Имя"};
inline constexpr WebWord About{"About", "О себе"};
inline constexpr WebWord WebSite{"Web site", "Сайт"};
inline constexpr WebWord OK{"OK", "OK"};
inline constexpr WebWord VK{"VK", "VK"};
inline constexpr WebWord FaceBook{"Facebook", "Facebook"};
inline constexpr WebWord Twitter{"Twitter", "Twitter"};
inline constexpr WebWord Instagramm{"Instagram", "Instagram"};
inline constexpr WebWord YouTube{"YouTube", "YouTube"};
inline constexpr WebWord NumberOfStarts{"Number of starts", "Число запусков"};
inline constexpr WebWord NumberOfUniqueStarts{"Number of unique starts",
                                              "Число уникальных запусков"};
inline constexpr WebWord Likes{"Likes", "Лайки"};
inline constexpr WebWord LastLike{"Last Like", "Последний Лайк"};
inline constexpr WebWord FinishedGames{"Finished games", "Сыграно игр"};
inline constexpr WebWord ResultsByScore{"Finished games by score", "Сыгранные игры по очкам"};
inline constexpr WebWord GamesWord{"games", "игр"};
inline constexpr WebWord NotFound{"Page not found", "Страница не найдена"};
inline constexpr WebWord NotFoundText{"There is no such page here.", "Такой страницы здесь нет."};
inline constexpr WebWord NoSuchMember{"There is no club member with that nick!",
                                      "Не существует члена клуба с таким ником!"};
inline constexpr WebWord BadRequest{"Bad request", "Неверный запрос"};
inline constexpr WebWord BadRequestText{"This address cannot be read.",
                                        "Этот адрес невозможно прочитать."};
inline constexpr WebWord BackHome{"To the main page", "На главную"};
inline constexpr WebWord Footer{"The club's pages, served by the same server the game talks to.",
                                "Страницы клуба отдаёт тот же сервер, с которым говорит игра."};
} // namespace words

} // namespace zentiro::web
