/*
 * Routes parsed requests to the services and web pages, and wraps each one with timing, access
 * logging and metrics. HttpServer gives HttpLoop a lambda that works out the client address, calls
 * Route inside a try block that turns any exception into a 500, then writes a log line and a
 * metrics sample through log_ and metrics_ as they stand at that moment. Route chooses by method
 * and path: POST goes to the club, World Top Ten or statistics service; GET and HEAD go first to
 * the web pages, then to the path list, photos and the information page. Bind, Run and Stop pass
 * straight to the loop.
 */
#include "http_server.h"

#include "access_log.h"
#include "metrics.h"
#include "services.h"
#include "web_pages.h"

#include <chrono>
#include <iostream>
#include <string_view>

namespace zentiro {

namespace {

// Ties the parser's default body bound to the server's published kBodyLimit, so a change to one
// without the other fails to compile.
static_assert(HttpLimits{}.maxBodyBytes == HttpServer::kBodyLimit);

// Service answers from the club, World Top Ten and statistics routes are sent with this
// single-byte code page.
constexpr const char* kAnswerType = "text/plain; charset=windows-1251";

constexpr const char* kInfoPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zentiro</title></head>\n"
    "<body><h1>Zentiro reference services</h1>\n"
    "<p>This local server answers the game's club, World Top Ten and statistics requests "
    "and serves the path list and member photos. Help pages, the web site and payments are "
    "not hosted here; an operator points the game's build settings at real ones.</p>\n"
    "<p>The club's own pages are at <a href=\"/web/\">/web/</a>.</p>\n"
    "</body></html>\n";

HttpResponse Content(std::string body, const char* type, int status = 200) {
    HttpResponse response;
    response.status = status;
    response.contentType = type;
    response.body = std::move(body);
    return response;
}

// Copies the service's refusal into the caller's variable, which the access log records.
HttpResponse Answer(const Reply& reply, Refusal& refusal) {
    HttpResponse response = Content(reply.body, kAnswerType);
    if (!reply.setCookie.empty())
        response.headers.emplace_back("Set-Cookie", reply.setCookie);
    refusal = reply.refusal;
    return response;
}

// The body and content type are left empty.
HttpResponse NotFound() {
    HttpResponse response;
    response.status = 404;
    return response;
}

// "/help", "/site", "/pay", each with anything below it.
bool IsInfoPath(std::string_view path) {
    for (const std::string_view root : {"/help", "/site", "/pay"}) {
        // The check stops at a path boundary: "/help" and "/help/x" match, "/helpdesk" does not.
        if (path.substr(0, root.size()) == root &&
            (path.size() == root.size() || path[root.size()] == '/'))
            return true;
    }
    return false;
}

// "/photos/NICK.jpg" with a non-empty nick and no further folder.
std::string_view PhotoNick(std::string_view path) {
    constexpr std::string_view prefix = "/photos/";
    constexpr std::string_view suffix = ".jpg";
    // "/photos/.jpg" is exactly 12 bytes, not above 8 + 4, so an empty nick is rejected here.
    if (path.size() <= prefix.size() + suffix.size() || path.substr(0, prefix.size()) != prefix ||
        path.substr(path.size() - suffix.size()) != suffix)
        return {};
    const auto nick = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // "/photos/a.jpg" gives "a"; "/photos/x/y.jpg" gives an empty view, and Route then treats the
    // path as not a photo.
    return nick.find('/') == std::string_view::npos ? nick : std::string_view();
}

HttpResponse Route(Services& services, WebPages& web, const HttpRequest& request,
                   const std::string& client, Refusal& refusal) {
    const std::string_view path = request.path;
    if (request.method == "POST") {
        const std::string_view cookie = request.Header("Cookie");
        if (path == "/club")
            return Answer(services.Club(request.body, cookie, client), refusal);
        if (path == "/wtt")
            return Answer(services.WorldTopTen(request.body, cookie, client), refusal);
        if (path == "/stat")
            return Answer(services.Statistics(request.body, client), refusal);
        return NotFound();
    }
    // Any method other than POST, GET and HEAD is answered with 501 and no body.
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse response;
        response.status = 501;
        return response;
    }
    // The web pages get the first chance at every GET or HEAD, so they take precedence over the
    // routes below.
    if (auto page = web.Answer(request))
        return std::move(*page);
    if (path == "/paths.txt") {
        auto text = services.PathList();
        // The service returns an empty optional when there is no path list to serve, and that
        // becomes a 404.
        return text ? Content(std::move(*text), "text/plain; charset=utf-8") : NotFound();
    }
    if (const auto nick = PhotoNick(path); !nick.empty()) {
        auto photo = services.Photo(nick);
        if (!photo)
            return Content("no photo", "text/plain", 404);
        HttpResponse response = Content(std::move(*photo), "image/jpeg");
        response.headers.emplace_back("Cache-Control", "no-cache");
        // A browser never takes a photo for a page or a script.
        response.headers.emplace_back("X-Content-Type-Options", "nosniff");
        return response;
    }
    if (IsInfoPath(path))
        return Content(kInfoPage, "text/html; charset=utf-8");
    return NotFound();
}

HttpOptions WithThreads(int threads) {
    HttpOptions options;
    // Zero or a negative count falls back to 8 threads.
    options.threads = threads > 0 ? threads : 8;
    return options;
}

} // namespace

HttpServer::HttpServer(Services& services, int threads)
    : HttpServer(services, WithThreads(threads)) {}

// web_ is declared before loop_, so it exists before the loop can call the lambda; in reverse
// order, the loop is destroyed before web_.
HttpServer::HttpServer(Services& services, HttpOptions options)
    : web_(std::make_unique<WebPages>(services)),
      loop_(std::move(options), [this, &services](const HttpRequest& request) {
          const auto start = std::chrono::steady_clock::now();
          // Computed from the peer, the X-Forwarded-For header and the configured trusted proxies;
          // this one value is what the routes, the log and the metrics see.
          const std::string client = ClientAddress(request.peer, request.Header("X-Forwarded-For"),
                                                   services.Options().guard.trustedProxies);
          Refusal refusal = Refusal::None;
          HttpResponse response;
          try {
              response = Route(services, *web_, request, client, refusal);
          } catch (const DatabaseError& e) {
              std::cerr << "zentiro-server: request failed: " << e.what() << "\n";
              response = Content("error", "text/plain", 500);
              // metrics_ is read once into a local, so the null test and the call use the same
              // pointer.
              if (Metrics* metrics = metrics_)
                  metrics->DatabaseError();
          } catch (const std::exception& e) {
              // Never the request body: it may hold a password.
              std::cerr << "zentiro-server: request failed: " << e.what() << "\n";
              response = Content("error", "text/plain", 500);
          } catch (...) {
              std::cerr << "zentiro-server: request failed\n";
              response = Content("error", "text/plain", 500);
          }
          // The time covers routing and any error handling, but not reading the request or sending
          // the answer.
          const auto taken = std::chrono::duration_cast<std::chrono::microseconds>(
              std::chrono::steady_clock::now() - start);
          // A HEAD request is logged with 0 bytes, since its body is not sent.
          if (AccessLog* log = log_)
              log->Write(client, request.method, request.path, response.status,
                         request.method == "HEAD" ? 0 : response.body.size(), taken, refusal);
          if (Metrics* metrics = metrics_)
              metrics->Request(Metrics::RouteOf(request.method, request.path), response.status,
                               taken);
          return response;
      }) {}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& host, int port) {
    return loop_.Bind(host, port);
}

bool HttpServer::Run() {
    return loop_.Run();
}

void HttpServer::Stop() {
    loop_.Stop();
}

} // namespace zentiro
