// What a stored text becomes on the public pages: hostile texts stay text, in either place a
// page puts them; links only for real web addresses; the page language from the browser's.
#include "html.h"

#include <gtest/gtest.h>

#include <string>

namespace zentiro::web {
namespace {

// Checks the HTML helpers from html.h against tables of inputs and exact expected outputs.
// StoredHtml must turn stored Windows-1251 bytes into UTF-8 that is escaped for an element body or
// for an attribute value. StoredLink must wrap only real web addresses in an anchor and give every
// other text back escaped. LanguageFromHeader must pick Russian or English from an Accept-Language
// list. Each row is checked on its own and tagged with its input, so a failure names its row.
struct Escaped {
    // Label streamed into the failure message so a failing row can be told apart.
    const char* what;
    std::string stored; // Windows-1251 bytes
    // Expected output for HtmlContext::Text: only &, < and > are escaped there, so quotes pass
    // through unchanged, as the break-out rows show.
    std::string text;
    // Expected output for HtmlContext::Attribute: it escapes the same characters and also turns a
    // double quote into &quot; and a single quote into &#39;.
    std::string attribute;
};

TEST(WebHtml, HostileStoredTextsStayText) {
    // 5000 characters with no break point, to show that length alone neither truncates nor splits
    // the text.
    const std::string longWord(5000, 'W');
    // Per these rows, an undefined code-page byte and each control byte, tab included, becomes one
    // U+FFFD (EF BF BD), so "a\x01\x1B\x7F\tz" yields four of them. Existing entities are escaped
    // again so they show literally, and a javascript: text stays unchanged because as text it is
    // inert.
    const Escaped cases[] = {
        {"script element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
         "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"attribute break-out", "\"><img src=x onerror=alert(1)>",
         "\"&gt;&lt;img src=x onerror=alert(1)&gt;",
         "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"single-quoted break-out", "' onmouseover='alert(1)", "' onmouseover='alert(1)",
         "&#39; onmouseover=&#39;alert(1)"},
        {"entity stays literal", "&lt;b&gt; &amp;", "&amp;lt;b&amp;gt; &amp;amp;",
         "&amp;lt;b&amp;gt; &amp;amp;"},
        {"comment and CDATA", "<!-- --><![CDATA[x]]>", "&lt;!-- --&gt;&lt;![CDATA[x]]&gt;",
         "&lt;!-- --&gt;&lt;![CDATA[x]]&gt;"},
        {"javascript: address", "javascript:alert(1)", "javascript:alert(1)",
         "javascript:alert(1)"},
        {"Cyrillic city", "\xCA\xE0\xE7\xE0\xED\xFC", "Казань", "Казань"},
        {"Yo, both cases", "\xA8\xB8", "Ёё", "Ёё"},
        {"byte the code page leaves undefined", "a\x98z", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
        {"control bytes", "a\x01\x1B\x7F\tz", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz",
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"typographic quotes are not markup", "\x84\x93\x94\xAB\xBB\x8B\x9B", "„“”«»‹›", "„“”«»‹›"},
        {"no-break space and soft hyphen",
         "a\xA0"
         "b\xAD"
         "c",
         "a\xC2\xA0"
         "b\xC2\xAD"
         "c",
         "a\xC2\xA0"
         "b\xC2\xAD"
         "c"},
        {"very long word", longWord, longWord, longWord},
        {"empty", "", "", ""},
    };
    // Every row is checked in both contexts, so a case cannot pass in one place and slip through
    // the other.
    for (const Escaped& c : cases) {
        EXPECT_EQ(StoredHtml(c.stored, HtmlContext::Text), c.text) << c.what;
        EXPECT_EQ(StoredHtml(c.stored, HtmlContext::Attribute), c.attribute) << c.what;
    }
}

// One StoredLink input and the exact HTML it must return, whether that is an anchor or plain
// escaped text.
struct Linked {
    std::string stored;
    std::string html;
};

TEST(WebHtml, OnlyWebAddressesBecomeLinks) {
    // Rows expect a link only for an http or https scheme in any letter case with a non-empty
    // host. Blanks around the address are trimmed. Inside href the address gets attribute escaping
    // (&amp;, &#39;) and non-ASCII bytes become percent-encoded UTF-8. Scheme-relative, www-only,
    // ftp, backslash and blank-containing texts stay plain, and so do texts with a quote or angle
    // bracket.
    const Linked cases[] = {
        {"https://example.org/me",
         "<a href=\"https://example.org/me\" rel=\"nofollow noopener\">https://example.org/me</a>"},
        {"HTTP://Example.org",
         "<a href=\"HTTP://Example.org\" rel=\"nofollow noopener\">HTTP://Example.org</a>"},
        {"http://example.org/a?b=1&c='2'",
         "<a href=\"http://example.org/a?b=1&amp;c=&#39;2&#39;\" rel=\"nofollow noopener\">"
         "http://example.org/a?b=1&amp;c='2'</a>"},
        {"  https://example.org  ",
         "<a href=\"https://example.org\" rel=\"nofollow noopener\">https://example.org</a>"},
        // Letters beyond ASCII: percent-encoded UTF-8 in the address, readable in the text.
        {"https://\xEF\xF0\xE8\xEC\xE5\xF0.\xF0\xF4/\xFF",
         "<a href=\"https://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/%D1%8F\" "
         "rel=\"nofollow noopener\">https://пример.рф/я</a>"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"JavaScript:alert(document.cookie)", "JavaScript:alert(document.cookie)"},
        {" javascript:alert(1)", " javascript:alert(1)"},
        {"data:text/html,<script>alert(1)</script>",
         "data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"vbscript:msgbox", "vbscript:msgbox"},
        {"//evil.example", "//evil.example"},
        {"www.example.org", "www.example.org"},
        {"ftp://example.org", "ftp://example.org"},
        {"http://", "http://"},
        {"https:///path", "https:///path"},
        {"http:\\\\evil.example", "http:\\\\evil.example"},
        {"https://exa mple.org", "https://exa mple.org"},
        {"https://example.org/\"onmouseover=\"alert(1)",
         "https://example.org/\"onmouseover=\"alert(1)"},
        {"https://example.org/<script>", "https://example.org/&lt;script&gt;"},
        {"https://example.org/\x01", "https://example.org/\xEF\xBF\xBD"},
        {"@nick", "@nick"},
    };
    // The stored text is the failure label, since it identifies the row.
    for (const Linked& c : cases)
        EXPECT_EQ(StoredLink(c.stored), c.html) << c.stored;
}

// Lang has only the two values seen here; English is the answer whenever Russian is not clearly
// preferred.
TEST(WebHtml, LanguageFromTheBrowsersList) {
    // Rows expect these rules. The higher q among ru and en wins, and equal q keeps the earlier
    // entry. q=0 rules a language out, and a wildcard ranked above ru yields English. Tags match
    // ru in any case but not "rus". A q above 1, with four decimals or not a number leaves ru
    // unchosen, and empty list items are skipped.
    const struct {
        const char* header;
        Lang lang;
    } cases[] = {
        {"", Lang::En},
        {"ru", Lang::Ru},
        {"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7", Lang::Ru},
        {"en-GB,en;q=0.9,ru;q=0.8", Lang::En},
        {"de-DE,de;q=0.9,ru;q=0.5,en;q=0.3", Lang::Ru},
        {"de-DE,fr;q=0.9", Lang::En},
        {"en;q=0.4, ru;q=0.6", Lang::Ru},
        {"ru;q=0.5, en;q=0.5", Lang::Ru}, // equal rank: the first named
        {"ru;q=0, en;q=0.1", Lang::En},   // q=0: not wanted at all
        {"*;q=0.9, ru;q=0.8", Lang::En},
        {"RU-ru", Lang::Ru},
        {"rus", Lang::En},
        {"ru;q=2", Lang::En},
        {"ru;q=0.5555", Lang::En},
        {"ru;q=abc", Lang::En},
        {",,;;=,ru", Lang::Ru},
    };
    // The header text labels a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromHeader(c.header), c.lang) << c.header;
}

} // namespace
} // namespace zentiro::web
