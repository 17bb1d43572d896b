// zentiro-server: the reference web services of the game.

#include "build_settings.h"
#include "core/cipher.h"
#include "core/cp1251.h"
#include "http_server.h"
#include "services.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  zentiro-server [--listen HOST:PORT] --data DIR [--database URI] [--threads N]\n"
    "      serve the path list, club, World Top Ten, statistics and photos\n"
    "      (default listen address 127.0.0.1:8028; port 0 picks a free port)\n"
    "      DIR holds the photos, the path list and, without --database, the SQLite file;\n"
    "      --database postgresql://USER@HOST:PORT/DBNAME keeps the data in PostgreSQL,\n"
    "      shared by every server process given the same URI (the password comes from\n"
    "      PGPASSWORD or ~/.pgpass rather than the URI, which others may see)\n"
    "  zentiro-server encipher KEY ADDRESS\n"
    "      print ADDRESS enciphered for the path list; KEY is AccPath or club (club key),\n"
    "      WTGamesPatt, StatPath or endpoint (endpoint key)\n"
    "  zentiro-server admin credit --data DIR [--database URI] NICK AMOUNT\n"
    "      book a payment: add AMOUNT Zarns to the member NICK\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

bool ParseInt(const std::string& text, long long& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

int Encipher(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage();
    const std::string& key = args[0];
    std::uint16_t keyValue = 0;
    bool entry = false;
    if (key == "AccPath" || key == "club") {
        keyValue = kClubKey;
        entry = key != "club";
    } else if (key == "WTGamesPatt" || key == "StatPath" || key == "endpoint") {
        keyValue = kEndpointKey;
        entry = key != "endpoint";
    } else {
        return Usage();
    }
    // The program deciphers to its ANSI code page.
    const std::string text = CipherEncode(Utf8ToCp1251(args[1]), keyValue);
    if (entry)
        std::cout << key << "=" << text << "#\n";
    else
        std::cout << text << "\n";
    return 0;
}

int Serve(const std::string& listen, const zentiro::ServiceOptions& options, int threads) {
    const auto colon = listen.rfind(':');
    long long port = -1;
    if (colon == std::string::npos || !ParseInt(listen.substr(colon + 1), port) || port < 0 ||
        port > 65535) {
        std::cerr << "zentiro-server: bad listen address " << listen << "\n";
        return 2;
    }
    const std::string host = listen.substr(0, colon);

    // Signals are taken by one thread, which stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zentiro::Services services(options);
    zentiro::HttpServer server(services, threads);
    const int bound = server.Bind(host, static_cast<int>(port));
    if (bound < 0) {
        std::cerr << "zentiro-server: cannot listen on " << listen << "\n";
        return 1;
    }
    const std::string base = "http://" + host + ":" + std::to_string(bound);
    std::cout << "zentiro-server serving " << base << "\n"
              << "  path list      " << base << "/paths.txt (file "
              << services.PathListFile().string() << ")\n"
              << "  club           " << base << "/club\n"
              << "  World Top Ten  " << base << "/wtt\n"
              << "  statistics     " << base << "/stat\n"
              << "  photos         " << base << "/photos/NICK.jpg (folder "
              << services.PhotoFolder().string() << ")\n"
              << "  web pages      " << base << "/web/\n"
              << "  database       " << services.Store().Describe() << "\n"
              << std::flush;

    std::thread signalThread([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.Stop();
    });
    const bool ok = server.Run();
    // Wake the signal thread when the server ended by itself.
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    std::cout << "zentiro-server stopped\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string listen = "127.0.0.1:8028";
    std::string dataDir;
    std::string database;
    long long threads = 32;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((arg == "--listen" || arg == "--data" || arg == "--database" || arg == "--threads") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--listen")
                listen = value;
            else if (arg == "--data")
                dataDir = value;
            else if (arg == "--database")
                database = value;
            else if (!ParseInt(value, threads) || threads < 1 || threads > 1024)
                return Usage();
            continue;
        }
        if (arg.rfind("--", 0) == 0)
            return Usage();
        positional.push_back(arg);
    }

    if (!database.empty() && !zentiro::IsPostgresLocation(database)) {
        std::cerr << "zentiro-server: --database takes a postgresql:// URI\n";
        return 2;
    }
    const zentiro::ServiceOptions options{dataDir, 120000, database};
    try {
        if (!positional.empty() && positional[0] == "encipher")
            return Encipher({positional.begin() + 1, positional.end()});
        if (!positional.empty() && positional[0] == "admin") {
            long long amount = 0;
            if (positional.size() != 4 || positional[1] != "credit" || dataDir.empty() ||
                !ParseInt(positional[3], amount))
                return Usage();
            zentiro::Services services(options);
            const std::string nick = Utf8ToCp1251(positional[2]);
            const auto balance = services.AdminCredit(nick, amount);
            if (!balance) {
                std::cerr << "zentiro-server: no member " << positional[2]
                          << ", or the amount is not a positive number that fits\n";
                return 1;
            }
            std::cout << positional[2] << ": balance " << *balance << "\n";
            return 0;
        }
        if (!positional.empty() || dataDir.empty())
            return Usage();
        return Serve(listen, options, static_cast<int>(threads));
    } catch (const std::exception& e) {
        std::cerr << "zentiro-server: " << e.what() << "\n";
        return 1;
    }
}
