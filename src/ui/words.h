/*
 * Holds each text the program shows as a pair of UTF-16 views, English then Russian, fixed at
 * compile time, and turns an entry into a QString for one language. W with one argument takes the
 * language from LanguageIndex(). The two-argument form takes 0 for English, and any other value
 * gives Russian. Each entry is inline constexpr over string literals, so its views point to
 * storage that lives for the whole run, which is what lets W wrap them in a QString without
 * copying. JoinLines puts the same two-character break between message parts that some entries
 * carry inside their own text.
 */
#pragma once
// The word table: every text that changes with the language, English and Russian. Code names
// the entry it needs; the entries are never looked up by number.

#include "state/language_index.h"

#include <QString>

#include <cstdint>
#include <string_view>

// A plain aggregate of two views that can be built at compile time, so every entry below is a
// constant with no start-up work and no order of static initialisation to depend on.
struct Word {
    // Points into a UTF-16 string literal, so it stays valid for the whole run; W relies on this
    // when it shares the storage instead of copying it.
    std::u16string_view en;
    // Returned for language 1 and, by the test below, for every value other than 0.
    std::u16string_view ru;

    // Only 0 and 1 are ever stored as the language, so anything else is not checked for.
    constexpr std::u16string_view operator[](std::uint8_t language) const {
        // Example: language 0 gives en and 1 gives ru; a stray 7 would also give ru, so no value
        // can read outside the pair.
        return language == 0 ? en : ru;
    }
};

// The entry's text in the current language.
QString W(const Word& word);
// The entry's text in the given language (0 or 1).
QString W(const Word& word, std::uint8_t language);

// Two message parts on two lines; the break inside messages is a line feed followed by a
// carriage return.
QString JoinLines(const QString& first, const QString& second);

// Main window and application
inline constexpr Word WTitle{u"ZENTIRO", u"ЗЕНТИРО"};
// The mixed-case form of the name that WTitle holds in capitals.
inline constexpr Word WProductName{u"Zentiro", u"Зентиро"};
inline constexpr Word WNewGame{u"New Game", u"Новая игра"};
inline constexpr Word WChampions{u"Champions", u"Чемпионы"};
inline constexpr Word WOptions{u"Options", u"Настройки"};
inline constexpr Word WAbout{u"About", u"О программе"};

// The release date of this version, as the about window and the intro show it
inline constexpr Word WReleaseDate{u"9 May, 2020", u"9 Мая, 2020"};

// Name entry window
inline constexpr Word WCongratulations{u"Congratulations!", u"Поздравляем!"};
inline constexpr Word WEnterYourName{u"Enter Your name:", u"Введите Ваше имя:"};
inline constexpr Word WIncognito{u"Incognito", u"Инкогнито"};
inline constexpr Word WSelectYourSex{u"Select Your sex:", u"Укажите Ваш пол:"};
// The English and Russian letters look alike but are different code points (Latin M against
// Cyrillic М), so a choice compared by its text matches only in the language it was made in.
inline constexpr Word WSexM{u"M", u"М"};
inline constexpr Word WSexF{u"F", u"Ж"};

// Account window (refill)
inline constexpr Word WAddCommentWhenPay{
    u"Add a comment when you pay, simply by inserting it from the clipboard!",
    u"Добавьте при оплате комментарий, просто вставив его из буфера обмена!"};

// About window
inline constexpr Word WThanksToAuthors{u"The program has been used by many graphics and sound "
                                       u"fragments. Many thanks to their authors.",
                                       u"В  программе  было  использовано много графических и "
                                       u"звуковых фрагментов. Большое спасибо их авторам."};
inline constexpr Word WSpecialThanks{u"Special thanks to:", u"Отдельное спасибо:"};
// Ends in a colon, so a value placed after it reads as the answer to the label.
inline constexpr Word WOfficialSite{u"Official site:", u"Официальный сайт:"};
inline constexpr Word WEMail{u"E-Mail:", u"Электронная почта:"};

// Options window
inline constexpr Word WLanguage{u"Language", u"Язык"};
inline constexpr Word WEnglish{u"English", u"Английский"};
inline constexpr Word WRussian{u"Russian", u"Русский"};

// Main window hint; champions file checks
inline constexpr Word WAvailableCells{u"Available cells", u"Осталось свободных клеток"};
inline constexpr Word WCantWriteFile{u"Can`t write file!", u"Не могу записать файл!"};
// Has no closing punctuation, unlike WCantWriteFile, so whatever is placed after it follows the
// last word directly.
inline constexpr Word WCantFindFile{u"Can`t find file", u"Не могу найти файл"};
inline constexpr Word WInvalidFile{u"Invalid file", u"Неверный файл"};
inline constexpr Word WFile{u"File", u"Файл"};
// Starts mid-sentence, so it reads as the end of text placed before it. It embeds the same \n\r
// break that JoinLines uses, so its second sentence shows on a line of its own.
inline constexpr Word WInvalidAttributes{
    u"has invalid attributes!\n\rThe work of the programm would be incorrect!",
    u"имеет неверные атрибуты!\n\rРабота программы будет некорректной!"};

// World Top Ten
inline constexpr Word WTopTenUnavailable{u"World Top Ten Tournament is temporarily unavailable",
                                         u"Турнир World Top Ten временно недоступен!"};
// Ends in a colon, so a count can follow it on the same line.
inline constexpr Word WAllGames{u"All games:", u"Всего игр:"};
inline constexpr Word WUnableToWriteResult{u"Unable to write the result of the game!",
                                           u"Не удалось записать результат игры!"};
inline constexpr Word WYourScore{u"Your score:", u"Ваш счёт:"};
inline constexpr Word WYourPlace{u"Your place:", u"Ваше место:"};

// Side icons
inline constexpr Word WOn{u" on ", u" на "};
inline constexpr Word WDownload{u"Download", u"Скачать"};
// Starts in lower case in both languages, so it only reads correctly as the end of a longer
// sentence built before it.
inline constexpr Word WApkUnavailable{u"in Apk are temporarily unavailable!",
                                      u"в формате Apk временно недоступны!"};
// Another sentence tail like WApkUnavailable; it begins with a service name that stays
// untranslated in the Russian text too.
inline constexpr Word WGooglePlayUnavailable{u"Google Play are temporarily unavailable!",
                                             u"Google Play временно недоступны!"};

// End of game
inline constexpr Word WAtLeast100Points{
    u"It is necessary to score at least 100 points to get into the World Top Ten!",
    u"Нужно набрать не менее 100 очков для попадания в World Top Ten!"};

// Side icons
inline constexpr Word WHelp{u"Help", u"Помощь"};

// World Top Ten submit window
inline constexpr Word WNick{u"Nick", u"Ник"};
// Shares its text with WAccCountry further down; the two are separate entries, so changing one
// does not change the other.
inline constexpr Word WCountry{u"Country", u"Страна"};
inline constexpr Word WCity{u"City", u"Город"};
inline constexpr Word WSex{u"Sex", u"Пол"};
inline constexpr Word WEurope{u"Europe", u"Европа"};
inline constexpr Word WAsia{u"Asia", u"Азия"};
inline constexpr Word WNorthAmerica{u"North America", u"Северная Америка"};
inline constexpr Word WSouthAmerica{u"South America", u"Южная Америка"};
inline constexpr Word WOceania{u"Oceania", u"Океания"};
inline constexpr Word WAfrica{u"Africa", u"Африка"};
inline constexpr Word WMale{u"Male", u"Мужской"};
inline constexpr Word WFemale{u"Female", u"Женский"};
inline constexpr Word WSend{u"Send", u"Отправить"};
inline constexpr Word WClose{u"Close", u"Закрыть"};

// Statistics
inline constexpr Word WStatistics{u"Statistics", u"Статистика"};
inline constexpr Word WNumberOfStarts{u"Number of starts", u"Число запусков"};
inline constexpr Word WNumberOfUniqueStarts{u"Number of unique starts",
                                            u"Число уникальных запусков"};
inline constexpr Word WLikes{u"Likes", u"Лайки"};
inline constexpr Word WLastLike{u"Last Like", u"Последний Лайк"};
// The version number is fixed inside the text of both languages rather than inserted when the text
// is shown.
inline constexpr Word WStatisticSince{u"This statistic is maintained since version 1.6",
                                      u"Эта статистика ведется начиная с версии 1.6"};
inline constexpr Word WILikeThisGame{u"I like this game!", u"Мне нравится эта игра!"};

// Connection and rating prompts
inline constexpr Word WCouldNotConnect{u"Could not connect to server!",
                                       u"Не удалось установить связь с сервером!"};
// In place of what a service could not be asked for; the same in both languages.
inline constexpr Word WNoConnect{u"No Connect", u"No Connect"};
inline constexpr Word WRepeat{u"Repeat?", u"Повторить?"};
// Paired with WReallyStartNewGame below; JoinLines can put the two on separate lines of one
// message.
inline constexpr Word WGameOnRating{u"There is a game on the rating!", u"Идет игра на рейтинг!"};
inline constexpr Word WReallyStartNewGame{u"Do you really want to start a new game?",
                                          u"Вы действительно хотите начать новую игру?"};
inline constexpr Word WGameNotOnRating{u"The game is not on the rating!", u"Игра не на рейтинг!"};
inline constexpr Word WNotLoggedIn{u"You are not logged in to your account!",
                                   u"Вы не вошли в свой аккаунт!"};

// Account window
inline constexpr Word WClubCaption{u"CLUB \"ORVANTA\"", u"КЛУБ \"ОРВАНТА\""};
inline constexpr Word WMyAccount{u"My account", u"Мой аккаунт"};
inline constexpr Word WMyResults{u"My results", u"Мои результаты"};
inline constexpr Word WLoginToAccount{u"Login to account", u"Войти в аккаунт"};
inline constexpr Word WSignOut{u"Sign out", u"Выйти из аккаунта"};
inline constexpr Word WYourAccountInfo{u"Your account information", u"Информация о Вашем аккаунте"};
// Same text as WNick; a separate entry, so the account window's label and the submit window's
// label can change independently.
inline constexpr Word WAccNick{u"Nick", u"Ник"};
inline constexpr Word WAccPassword{u"Password", u"Пароль"};
inline constexpr Word WAccCountry{u"Country", u"Страна"};
inline constexpr Word WAccCity{u"City", u"Город"};
inline constexpr Word WAccSex{u"Sex", u"Пол"};
inline constexpr Word WRegistration{u"Registration", u"Регистрация"};
inline constexpr Word WHidePassword{u"Hide password", u"Скрыть пароль"};
inline constexpr Word WPlayGlobalRating{u"Play global rating", u"Играть на глобальный рейтинг"};
// Ends in a colon and a space, so a member count can be appended directly.
inline constexpr Word WClubMembers{u"Club members: ", u"Членов клуба: "};
inline constexpr Word WAccountCreated{u"Your account has been successfully created!",
                                      u"Ваш аккаунт успешно создан!"};
inline constexpr Word WNickTaken{u"The club already has a player with the same Nick!",
                                 u"В клубе уже есть игрок с таким же Ником!"};
inline constexpr Word WCouldNotCreateAccount{u"Could not create account!",
                                             u"Не удалось создать аккаунт!"};
inline constexpr Word WLoginFailed{u"Login failed!", u"Не удалось войти в аккаунт!"};
inline constexpr Word WInfoAboutGames{u"Information about your games", u"Информация о Ваших играх"};
inline constexpr Word WGame{u"Game", u"Игра"};
inline constexpr Word WPlayer{u"Player", u"Игрок"};
inline constexpr Word WRating{u"Rating", u"Рейтинг"};
inline constexpr Word WPlace{u"Place", u"Место"};
inline constexpr Word WPlayedGames{u"Played games", u"Сыграно конов"};
inline constexpr Word WMyBestScore{u"My best score", u"Мой лучший результат"};
inline constexpr Word WTop10Rated{u"Top 10 best rated players",
                                  u"Top 10 лучших игроков по рейтингу"};
inline constexpr Word WCreateAccount{u"Create an account", u"Создать аккаунт"};
inline constexpr Word WSave{u"Save", u"Сохранить"};
inline constexpr Word WDelete{u"Delete", u"Удалить"};
// Holds only the currency name; the amount is not part of the entry and has to be joined to it.
inline constexpr Word WZarns{u"Zarns", u"Зарнов"};
inline constexpr Word WTransfer{u"Transfer", u"Перевод"};
inline constexpr Word WRefill{u"Refill", u"Пополнение счёта"};
inline constexpr Word WZarnsCredited{
    u"In case of payment, Zarns will be credited to the account within 24 hours.",
    u"В случае оплаты Зарны поступят на счет в течение суток."};
// Has no closing question mark and stops before the nick, so the sentence stays open for text
// appended after it.
inline constexpr Word WReallyTransfer{u"Do you really want to transfer to a club member",
                                      u"Вы действительно хотите перевести члену клуба"};
inline constexpr Word WTransferSuccessful{u"Transfer is successful!", u"Перевод успешен!"};
inline constexpr Word WNotEnoughZarns{u"You do not have enough Zarns to transfer!",
                                      u"У Вас недостаточно Зарнов для перевода!"};
inline constexpr Word WEmptyTransfer{u"I can not make an empty transfer!",
                                     u"Не могу совершить пустой перевод!"};
inline constexpr Word WNoSuchMember{u"There is no club member with that nick!",
                                    u"Не существует члена клуба с таким ником!"};

// End of game (currency earned)
inline constexpr Word WYouGet{u"You get", u"Вы заработали"};

// Account window
inline constexpr Word WAddZarns{u"Add Zarns to Your account", u"Пополнить свой счёт"};
inline constexpr Word WTransferZarns{u"Transfer Zarns", u"Перевести Зарны"};
inline constexpr Word WTransferAmount{u"Transfer amount", u"Сумма перевода"};
inline constexpr Word WTransferToNick{u"Nick of the club member you want to transfer to",
                                      u"Ник члена клуба, которому Вы хотите совершить перевод"};
inline constexpr Word WAboutMe{u"About me", u"Обо мне"};
inline constexpr Word WTheChairman{u"The chairman", u"Председатель"};
inline constexpr Word WRefresh{u"Refresh", u"Обновить"};
inline constexpr Word WCopiedToClipboard{u"Copied to clipboard!", u"Скопировано в буфер обмена!"};
// Ends mid-phrase in both languages, so the text that follows completes it.
inline constexpr Word WChairmanLine{u"Chairman of the club \"ORVANTA\" on the game",
                                    u"Председатель клуба \"ОРВАНТА\" по игре"};

// Profile window
inline constexpr Word WYourName{u"Your name", u"Ваше имя"};
inline constexpr Word WYourLastName{u"Your last name", u"Ваша Фамилия"};
inline constexpr Word WBriefInfo{u"Brief information about you", u"Краткая информация о Вас"};
inline constexpr Word WYourPhone{u"Your phone number", u"Ваш телефон"};
inline constexpr Word WYourEmail{u"Your e-mail", u"Ваш E-Mail"};
inline constexpr Word WYourWebSite{u"Your web site", u"Ваш Web Site"};
inline constexpr Word WYourSkype{u"Your skype", u"Ваш Skype"};
inline constexpr Word WYourOK{u"Your OK", u"Ваш страничка в одноклассниках"};
inline constexpr Word WYourVK{u"Your VK", u"Ваш страничка в контакте"};
inline constexpr Word WYourTelegram{u"Your Telegram", u"Ваш Telegram"};
inline constexpr Word WYourFacebook{u"Your Facebook", u"Ваш страничка в FaceBook`е"};
inline constexpr Word WYourTwitter{u"Your Twitter", u"Ваш Twitter"};
inline constexpr Word WYourInstagramm{u"Your Instagramm", u"Ваш Instagramm"};
inline constexpr Word WYourYouTube{u"Your YouTube", u"Ваш канал на YouTube"};
// The size and format appear only as text here; nothing in this entry checks a photo against them.
inline constexpr Word WPhotoFormat{
    u"The photo must be in jpg format 200x250 pixels in size!",
    u"Фотография должна быть в формате jpg размером 200x250 пикселей!"};
inline constexpr Word WPhotoUploadFailed{u"Failed to upload photo to server!",
                                         u"Не удалось загрузить фото на сервер!"};
// The Russian sentence has no closing full stop, unlike the English one, so the two texts do not
// end alike.
inline constexpr Word WInfoMayBeVisible{u"This information may be visible to other club members.",
                                        u"Эта информация может быть видна другим членам клуба"};
inline constexpr Word WUpdateInfo{u"Update info", u"Обновить информацию"};
// Next to WUpdateInfo and WRefresh, this is a separate entry for the photo, with its own text in
// each language.
inline constexpr Word WRefreshPhoto{u"Refresh photo", u"Обновить фото"};

// Account window: the saved login could not be removed
inline constexpr Word WCantDeleteFile{u"Can`t delete file!", u"Не могу удалить файл!"};
