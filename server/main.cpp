// zentiro-server: the reference web services of the game.

#include "access_log.h"
#include "build_settings.h"
#include "core/cipher.h"
#include "core/cp1251.h"
#include "http_server.h"
#include "services.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  zentiro-server [--listen HOST:PORT] --data DIR [--database URI] [--threads N]\n"
    "                 [--access-log FILE|-|none] [limits...]\n"
    "      serve the path list, club, World Top Ten, statistics and photos\n"
    "      (default listen address 127.0.0.1:8028; port 0 picks a free port)\n"
    "      DIR holds the photos, the path list and, without --database, the SQLite file;\n"
    "      --database postgresql://USER@HOST:PORT/DBNAME keeps the data in PostgreSQL,\n"
    "      shared by every server process given the same URI (the password comes from\n"
    "      PGPASSWORD or ~/.pgpass rather than the URI, which others may see)\n"
    "      --access-log: one line per request, to FILE (default DIR/access.log; reopened on\n"
    "      SIGHUP), to standard error (-), or nowhere (none)\n"
    "  zentiro-server photo-intake --data DIR [--database URI] [limits...] --from ADDRESS\n"
    "                 NAME < FILE\n"
    "      take an uploaded photo NAME (NICK.jpg) sent from ADDRESS into the photo store;\n"
    "      exit status 0 accepted, 3 refused (the reason on standard output)\n"
    "  zentiro-server encipher KEY ADDRESS\n"
    "      print ADDRESS enciphered for the path list; KEY is AccPath or club (club key),\n"
    "      WTGamesPatt, StatPath or endpoint (endpoint key)\n"
    "  zentiro-server admin credit --data DIR [--database URI] NICK AMOUNT\n"
    "      book a payment: add AMOUNT Zarns to the member NICK\n"
    "limits (durations: 90, 90s, 15m, 1h, 30d; allowances: BURST/INTERVAL, 0 for none):\n"
    "  --trusted-proxy ADDR          the client address comes from X-Forwarded-For only\n"
    "                                when the peer is ADDR (repeatable; default none)\n"
    "  --behind-tls                  session cookies are Secure (only with https everywhere)\n"
    "  --served-games 28,128         World Top Ten game numbers that take entries\n"
    "  --prizes-per-day 10           World Top Ten prizes of one member in 24 hours\n"
    "  --login-failures-per-nick 10  failed logins of a nick from an address ...\n"
    "  --login-failures-per-address 50  ... and of an address across nicks ...\n"
    "  --login-failure-window 15m    ... within this time lock it\n"
    "  --nick-lockout 5m             first lockout of a nick at an address, doubled on repeat\n"
    "  --longest-nick-lockout 1h     up to this\n"
    "  --address-lockout 15m         lockout of an address\n"
    "  --sessions-per-member 10      live sessions of a member; a login ends the oldest\n"
    "  --session-idle 30d            a session unused this long ends\n"
    "  --world-top-ten-entries 15/1m anonymous World Top Ten entries per address\n"
    "  --accounts 5/15m              new accounts per address\n"
    "  --statistics-writes 20/10s    statistics writes per address\n"
    "  --photo-login-window 15m      an uploaded photo needs its member's login from the\n"
    "                                uploading address within this time\n"
    "  --photo-max-size 1048576      largest photo upload in bytes\n";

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

// Parses one limit option; false for an unknown name or a bad value.
bool ParseLimit(const std::string& name, const std::string& value, zentiro::GuardOptions& guard) {
    using namespace zentiro;
    auto count = [&](int& target, long long lowest) {
        long long number = 0;
        if (!ParseInt(value, number) || number < lowest || number > 1000000000)
            return false;
        target = static_cast<int>(number);
        return true;
    };
    auto duration = [&](Milliseconds& target) {
        const auto parsed = ParseDuration(value);
        if (!parsed || parsed->count() <= 0)
            return false;
        target = *parsed;
        return true;
    };
    auto allowance = [&](WriteAllowance& target) {
        if (value == "0") {
            target = {0, Milliseconds(0)};
            return true;
        }
        const auto slash = value.find('/');
        long long burst = 0;
        const auto interval =
            slash == std::string::npos ? std::nullopt : ParseDuration(value.substr(slash + 1));
        if (!interval || interval->count() <= 0 || !ParseInt(value.substr(0, slash), burst) ||
            burst < 1 || burst > 1000000)
            return false;
        target = {static_cast<int>(burst), *interval};
        return true;
    };
    if (name == "--trusted-proxy") {
        const auto address = CanonicalAddress(value);
        if (!address)
            return false;
        guard.trustedProxies.push_back(*address);
        return true;
    }
    if (name == "--served-games") {
        guard.servedGames.clear();
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find(',', start), value.size());
            long long game = 0;
            if (!ParseInt(value.substr(start, end - start), game) || game < 1 || game > 999999)
                return false;
            guard.servedGames.push_back(game);
            start = end + 1;
        }
        return true;
    }
    if (name == "--prizes-per-day")
        return count(guard.prizesPerDay, 0);
    if (name == "--login-failures-per-nick")
        return count(guard.failuresPerNick, 1);
    if (name == "--login-failures-per-address")
        return count(guard.failuresPerAddress, 1);
    if (name == "--login-failure-window")
        return duration(guard.failureWindow);
    if (name == "--nick-lockout")
        return duration(guard.nickLockout);
    if (name == "--longest-nick-lockout")
        return duration(guard.longestNickLockout);
    if (name == "--address-lockout")
        return duration(guard.addressLockout);
    if (name == "--sessions-per-member")
        return count(guard.sessionsPerMember, 1);
    if (name == "--session-idle")
        return duration(guard.sessionIdle);
    if (name == "--world-top-ten-entries")
        return allowance(guard.worldTopTenEntries);
    if (name == "--accounts")
        return allowance(guard.accounts);
    if (name == "--statistics-writes")
        return allowance(guard.statistics);
    if (name == "--photo-login-window")
        return duration(guard.photoLoginWindow);
    if (name == "--photo-max-size") {
        long long bytes = 0;
        if (!ParseInt(value, bytes) || bytes < 1 || bytes > 64 * 1024 * 1024)
            return false;
        guard.photoBytes = static_cast<std::size_t>(bytes);
        return true;
    }
    return false;
}

int Serve(const std::string& listen, const zentiro::ServiceOptions& options, int threads,
          const std::string& accessLog) {
    const auto colon = listen.rfind(':');
    long long port = -1;
    if (colon == std::string::npos || !ParseInt(listen.substr(colon + 1), port) || port < 0 ||
        port > 65535) {
        std::cerr << "zentiro-server: bad listen address " << listen << "\n";
        return 2;
    }
    const std::string host = listen.substr(0, colon);

    // Signals are taken by one thread, which stops the server cleanly or reopens the log.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zentiro::Services services(options);
    std::unique_ptr<zentiro::AccessLog> log;
    if (accessLog != "none") {
        log = std::make_unique<zentiro::AccessLog>(
            accessLog.empty() ? (options.dataDir / "access.log").string() : accessLog);
        if (!log->Ok()) {
            std::cerr << "zentiro-server: cannot write the access log " << log->Target() << "\n";
            return 1;
        }
    }
    zentiro::HttpServer server(services, threads);
    server.SetAccessLog(log.get());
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
              << "  access log     " << (log ? log->Target() : std::string("none")) << "\n"
              << std::flush;

    std::atomic<bool> done = false;
    std::thread signalThread([&server, &log, &done, signals] {
        for (;;) {
            int signal = 0;
            sigwait(&signals, &signal);
            if (signal == SIGHUP && !done.load()) {
                if (log && !log->Reopen())
                    std::cerr << "zentiro-server: cannot reopen the access log\n";
                continue;
            }
            server.Stop();
            return;
        }
    });
    const bool ok = server.Run();
    // Wake the signal thread when the server ended by itself.
    done.store(true);
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    const std::string refused = services.Refusals().Summary();
    std::cout << "zentiro-server stopped" << (refused.empty() ? "" : "; refused: ") << refused
              << "\n";
    return ok ? 0 : 1;
}

int PhotoIntake(const zentiro::ServiceOptions& options, const std::string& from,
                const std::vector<std::string>& args) {
    if (args.size() != 1 || from.empty() || options.dataDir.empty())
        return Usage();
    const auto address = zentiro::CanonicalAddress(from);
    if (!address) {
        std::cerr << "zentiro-server: --from takes a numeric address\n";
        return 2;
    }
    // One byte more than allowed tells a photo that is too large.
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= options.guard.photoBytes) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    zentiro::Services services(options);
    const auto result = services.PhotoIntake(args[0], bytes, *address);
    if (result.refusal != zentiro::Refusal::None) {
        std::cout << "refused: " << result.reason << "\n";
        return 3;
    }
    std::cout << "accepted\n";
    return 0;
}

int AdminCredit(const zentiro::ServiceOptions& options, const std::vector<std::string>& args) {
    if (args.size() != 4 || args[1] != "credit" || options.dataDir.empty())
        return Usage();
    long long amount = 0;
    if (!ParseInt(args[3], amount)) {
        std::cerr << "zentiro-server: the amount must be a whole number of Zarns, not " << args[3]
                  << "\n";
        return 2;
    }
    zentiro::Services services(options);
    std::int64_t balance = 0;
    switch (services.AdminCreditChecked(Utf8ToCp1251(args[2]), amount, balance)) {
    case zentiro::Services::CreditOutcome::Booked:
        std::cout << args[2] << ": balance " << balance << "\n";
        return 0;
    case zentiro::Services::CreditOutcome::NotPositive:
        std::cerr << "zentiro-server: a payment adds Zarns: the amount must be above 0, not "
                  << amount << "\n";
        return 1;
    case zentiro::Services::CreditOutcome::NoMember:
        std::cerr << "zentiro-server: the club has no member " << args[2] << "\n";
        return 1;
    case zentiro::Services::CreditOutcome::TooLarge:
        std::cerr << "zentiro-server: " << args[2] << "'s balance would exceed 2147483647 Zarns\n";
        return 1;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Everything the server creates (database, photos, uploads, logs) is its user's alone.
    umask(077);
    std::vector<std::string> positional;
    std::string listen = "127.0.0.1:8028";
    std::string accessLog;
    std::string from;
    long long threads = 32;
    zentiro::ServiceOptions options;
    options.passwordIterations = 120000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--behind-tls") {
            options.guard.behindTls = true;
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            if (i + 1 >= argc)
                return Usage();
            const std::string value = argv[++i];
            if (arg == "--listen")
                listen = value;
            else if (arg == "--data")
                options.dataDir = value;
            else if (arg == "--database")
                options.database = value;
            else if (arg == "--access-log")
                accessLog = value;
            else if (arg == "--from")
                from = value;
            else if (arg == "--threads") {
                if (!ParseInt(value, threads) || threads < 1 || threads > 1024)
                    return Usage();
            } else if (!ParseLimit(arg, value, options.guard)) {
                std::cerr << "zentiro-server: bad option " << arg << " " << value << "\n";
                return Usage();
            }
            continue;
        }
        positional.push_back(arg);
    }

    if (!options.database.empty() && !zentiro::IsPostgresLocation(options.database)) {
        std::cerr << "zentiro-server: --database takes a postgresql:// URI\n";
        return 2;
    }
    try {
        if (!positional.empty() && positional[0] == "encipher")
            return Encipher({positional.begin() + 1, positional.end()});
        if (!positional.empty() && positional[0] == "admin")
            return AdminCredit(options, positional);
        if (!positional.empty() && positional[0] == "photo-intake")
            return PhotoIntake(options, from, {positional.begin() + 1, positional.end()});
        if (!positional.empty() || options.dataDir.empty())
            return Usage();
        return Serve(listen, options, static_cast<int>(threads), accessLog);
    } catch (const std::exception& e) {
        std::cerr << "zentiro-server: " << e.what() << "\n";
        return 1;
    }
}
