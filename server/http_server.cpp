#include "http_server.h"

#include "services.h"

#include <httplib.h>

#include <iostream>

namespace zentiro {

namespace {

constexpr const char* kAnswerType = "text/plain; charset=windows-1251";

constexpr const char* kInfoPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zentiro</title></head>\n"
    "<body><h1>Zentiro reference services</h1>\n"
    "<p>This local server answers the game's club, World Top Ten and statistics requests "
    "and serves the path list and member photos. Help pages, the web site and payments are "
    "not hosted here; an operator points the game's build settings at real ones.</p>\n"
    "</body></html>\n";

void SendReply(httplib::Response& res, const Reply& reply) {
    if (!reply.setCookie.empty())
        res.set_header("Set-Cookie", reply.setCookie);
    res.set_content(reply.body, kAnswerType);
}

} // namespace

struct HttpServer::Impl {
    Services& services;
    httplib::Server server;
    explicit Impl(Services& s) : services(s) {}
};

HttpServer::HttpServer(Services& services, int threads) : impl_(std::make_unique<Impl>(services)) {
    httplib::Server& server = impl_->server;
    const std::size_t poolSize = threads > 0 ? static_cast<std::size_t>(threads) : 8;
    server.new_task_queue = [poolSize] { return new httplib::ThreadPool(poolSize); };
    server.set_payload_max_length(kBodyLimit);
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(10);
    server.set_write_timeout(10);
    server.set_tcp_nodelay(true);
    // Address reuse for quick restarts, but never two servers sharing one port.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const std::exception& e) {
                // Never the request body: it may hold a password.
                std::cerr << "zentiro-server: request failed: " << e.what() << "\n";
            } catch (...) {
                std::cerr << "zentiro-server: request failed\n";
            }
            res.status = 500;
            res.set_content("error", "text/plain");
        });

    Services* s = &services;
    auto cookie = [](const httplib::Request& req) { return req.get_header_value("Cookie"); };
    server.Post("/club", [s, cookie](const httplib::Request& req, httplib::Response& res) {
        SendReply(res, s->Club(req.body, cookie(req)));
    });
    server.Post("/wtt", [s, cookie](const httplib::Request& req, httplib::Response& res) {
        SendReply(res, s->WorldTopTen(req.body, cookie(req)));
    });
    server.Post("/stat", [s](const httplib::Request& req, httplib::Response& res) {
        SendReply(res, s->Statistics(req.body));
    });
    server.Get("/paths.txt", [s](const httplib::Request&, httplib::Response& res) {
        const auto text = s->PathList();
        if (!text) {
            res.status = 404;
            return;
        }
        res.set_content(*text, "text/plain; charset=utf-8");
    });
    server.Get(R"(/photos/([^/]+)\.jpg)", [s](const httplib::Request& req, httplib::Response& res) {
        const auto photo = s->Photo(req.matches[1].str());
        if (!photo) {
            res.status = 404;
            res.set_content("no photo", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(*photo, "image/jpeg");
    });
    auto info = [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kInfoPage, "text/html; charset=utf-8");
    };
    server.Get("/", info);
    server.Get(R"(/(help|site|pay)(/.*)?)", info);
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& host, int port) {
    if (port == 0)
        return impl_->server.bind_to_any_port(host);
    return impl_->server.bind_to_port(host, port) ? port : -1;
}

bool HttpServer::Run() {
    return impl_->server.listen_after_bind();
}

void HttpServer::Stop() {
    impl_->server.stop();
}

} // namespace zentiro
