// The public pages' readers of outside input: the address (path and query), Accept-Language,
// If-None-Match, and the stored texts a page shows. The input's first line is the address, the
// rest the header values and a stored text. Besides not crashing: a stored text never becomes
// markup, a link is one anchor around an http(s) address, and every answer under /web/ has a
// known status, the security policy and no cookie.

#include "core/answers.h"
#include "core/club.h"
#include "core/statistics.h"
#include "fuzz_check.h"
#include "html.h"
#include "scratch_folder.h"
#include "services.h"
#include "web_pages.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace zentiro;
using namespace zentiro::web;

namespace {

std::size_t Count(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

void CheckStoredText(std::string_view stored) {
    const std::string text = StoredHtml(stored, HtmlContext::Text);
    const std::string attribute = StoredHtml(stored, HtmlContext::Attribute);
    for (const std::string* out : {&text, &attribute}) {
        FUZZ_CHECK(out->find_first_of("<>") == std::string::npos);
        FUZZ_CHECK(std::none_of(out->begin(), out->end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        }));
    }
    FUZZ_CHECK(attribute.find_first_of("\"'") == std::string::npos);
    const std::string link = StoredLink(stored);
    if (link != text) {
        FUZZ_CHECK(link.rfind("<a href=\"", 0) == 0);
        FUZZ_CHECK(link.size() > 13 && link.compare(link.size() - 4, 4, "</a>") == 0);
        FUZZ_CHECK(Count(link, '<') == 2 && Count(link, '>') == 2 && Count(link, '"') == 4);
        std::string scheme = link.substr(9, 8);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        FUZZ_CHECK(scheme.rfind("http://", 0) == 0 || scheme == "https://");
    }
    (void)LanguageFromHeader(stored);
}

Services& TheServices() {
    static const std::unique_ptr<Services> services = [] {
        ServiceOptions options;
        options.dataDir = ScratchFolder() / "data";
        options.passwordIterations = 1;
        auto made = std::make_unique<Services>(options);
        // A member with a hostile profile and a rated game, a World Top Ten entry and
        // statistics, so that the pages have something to show.
        TZarnUser user;
        user.Nick = "Bob";
        user.Pw = "secret1";
        user.City = "\xCA\xE0\xE7\xE0\xED\xFC";
        user.EMail = "bob@mail.ru";
        user.DateR = "15.12.2026";
        user.R01 = user.R02 = user.R03 = "xxx";
        made->Club(JoinRawText(CreateAccountFields(user)), {});
        TInfo14 info;
        info.About = "<script>alert(1)</script>";
        info.WebSite = "https://example.org/?a=1&b=\"2\"";
        info.VK = "javascript:alert(1)";
        made->Club(JoinRawText(SaveInfoFields("Bob", "secret1", info)), {});
        made->WorldTopTen("gid=28&nick=Bob&city=Kazan&country=1-001&score=700&R7=M&R8=2.2&R9=%23&"
                          "R10=%23*",
                          {});
        made->Statistics(JoinRawText(StatScoreRangeFields(GameId, 700)));
        return made;
    }();
    return *services;
}

WebPages& ThePages() {
    static WebPages pages(TheServices());
    return pages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = std::min(input.find('\n'), input.size());
    std::string target(input.substr(0, newline));
    const std::string_view rest = newline < input.size() ? input.substr(newline + 1) : "";
    CheckStoredText(rest);

    // The head reader lets through no blank or control byte in a target.
    target.erase(std::remove_if(target.begin(), target.end(),
                                [](char c) {
                                    const auto byte = static_cast<unsigned char>(c);
                                    return byte <= 0x20 || byte == 0x7F;
                                }),
                 target.end());
    if (target.empty() || target.front() != '/')
        target.insert(0, "/web/");
    HttpRequest request;
    request.method = "GET";
    request.target = target;
    request.path = target.substr(0, target.find('?'));
    const std::string header(rest);
    request.headers = {{"Accept-Language", header}, {"If-None-Match", header}};
    const auto answer = ThePages().Answer(request);
    const std::string_view path = request.path;
    FUZZ_CHECK(answer.has_value() ==
               (path == "/" || path == "/web" || path.rfind("/web/", 0) == 0));
    if (!answer)
        return 0;
    const int status = answer->status;
    FUZZ_CHECK(status == 200 || status == 301 || status == 302 || status == 304 || status == 400 ||
               status == 404);
    bool policy = false;
    for (const auto& [name, value] : answer->headers) {
        FUZZ_CHECK(name != "Set-Cookie");
        FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
        policy = policy || (name == "Content-Security-Policy" &&
                            value.find("default-src 'self'") != std::string::npos);
    }
    FUZZ_CHECK(policy);
    if (status == 304)
        FUZZ_CHECK(answer->body.empty());
    if (answer->contentType.rfind("text/html", 0) == 0)
        FUZZ_CHECK(answer->body.find("<script") == std::string::npos);
    return 0;
}
