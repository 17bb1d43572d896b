#pragma once
// The club's public, read-only web pages under /web/: the World Top Ten of each edition, the
// club's top ten, members, the usage statistics, and the pictures they show. Pages are made
// from the database once and kept in memory until a write changes what they show.

#include "http_loop.h"

#include <memory>
#include <optional>

namespace zentiro {

class Services;

class WebPages {
public:
    explicit WebPages(Services& services);
    ~WebPages();
    WebPages(const WebPages&) = delete;
    WebPages& operator=(const WebPages&) = delete;

    // The answer to a GET or HEAD of "/", "/web" or anything below "/web/"; nothing for other
    // paths.
    std::optional<HttpResponse> Answer(const HttpRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zentiro
