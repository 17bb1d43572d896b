// zentiro-server: the reference web services of the game.

#include "access_log.h"
#include "backup.h"
#include "build_settings.h"
#include "config.h"
#include "core/cipher.h"
#include "core/cp1251.h"
#include "http_server.h"
#include "metrics.h"
#include "services.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef ZENTIRO_VERSION
// The version string used when the build defines none.
#define ZENTIRO_VERSION "unknown"
#endif

namespace {

// Printed to standard error on a misuse, through Usage, and to standard output when help is asked
// for.
constexpr const char* kUsage =
    "usage:\n"
    "  zentiro-server [--config FILE] [--listen HOST:PORT] --data DIR [--database URI]\n"
    "                 [--admin-listen HOST:PORT] [--threads N] [--access-log FILE|-|none]\n"
    "                 [limits...]\n"
    "      serve the path list, club, World Top Ten, statistics and photos\n"
    "      (default listen address 127.0.0.1:8028; port 0 picks a free port)\n"
    "      DIR holds the photos, the path list and, without --database, the SQLite file;\n"
    "      --database postgresql://USER@HOST:PORT/DBNAME keeps the data in PostgreSQL,\n"
    "      shared by every server process given the same URI (the password comes from\n"
    "      PGPASSWORD or ~/.pgpass rather than the URI, which others may see)\n"
    "      --admin-listen: serve GET /metrics (Prometheus text) on this address only\n"
    "      (a bare PORT is on 127.0.0.1; default none)\n"
    "      --access-log: one line per request, to FILE (default DIR/access.log, or standard\n"
    "      error when that is the systemd journal; reopened on SIGHUP), to standard error\n"
    "      (-), or nowhere (none)\n"
    "      --config FILE: \"name = value\" lines of these options without \"--\" (\"#\" starts\n"
    "      a comment; behind-tls = yes); an option on the command line wins\n"
    "  zentiro-server backup DEST [--config FILE | --data DIR [--database URI]]\n"
    "      copy the database, the photos and the path list into the new folder DEST while\n"
    "      the server runs (with PostgreSQL: the photos and the path list, and the pg_dump\n"
    "      command for the database)\n"
    "  zentiro-server restore SRC [--config FILE | --data DIR [--database URI]]\n"
    "      put a backup back into the data folder; the server must be stopped\n"
    "  zentiro-server photo-intake --data DIR [--database URI] [limits...] --from ADDRESS\n"
    "                 NAME < FILE\n"
    "      take an uploaded photo NAME (NICK.jpg) sent from ADDRESS into the photo store;\n"
    "      exit status 0 accepted, 3 refused (the reason on standard output)\n"
    "  zentiro-server encipher KEY ADDRESS\n"
    "      print ADDRESS enciphered for the path list; KEY is AccPath or club (club key),\n"
    "      WTGamesPatt, StatPath or endpoint (endpoint key)\n"
    "  zentiro-server admin credit --data DIR [--database URI] NICK AMOUNT\n"
    "      book a payment: add AMOUNT Zarns to the member NICK\n"
    "  zentiro-server --version\n"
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

// Exit status 2 marks a misuse; the commands below return it for wrong arguments.
int Usage() {
    std::cerr << kUsage;
    return 2;
}

// The whole string must be a number: "12x" and "" fail. from_chars takes no leading '+', but "-5"
// parses, and AdminCreditChecked then reports it as not positive.
bool ParseInt(const std::string& text, long long& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// True when standard error is the journal's stream (systemd says so in JOURNAL_STREAM).
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    struct stat info {};
    // Standard error counts as the journal only when it has the exact device and inode given in
    // JOURNAL_STREAM; an unset variable or another stream gives false.
    return stream && std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 &&
           fstat(STDERR_FILENO, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

std::string Url(const zentiro::ListenAddress& address, int port) {
    const bool v6 = address.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(port);
}

// The data folder is held shared by every process that uses it, so that a restore finds
// out; a folder that does not exist yet is locked once the services have made it.
class FolderUse {
public:
    // The shared lock lasts as long as this object, so in Serve it is held until the server
    // returns. A failure to take it throws, and main turns that into exit status 1.
    explicit FolderUse(const std::filesystem::path& folder) : folder_(folder) {
        if (std::filesystem::is_directory(folder_))
            Lock();
    }
    // Called once the services have opened the folder; it locks only when the constructor found no
    // folder.
    void AfterOpening() {
        if (!lock_)
            Lock();
    }

private:
    void Lock() {
        std::string error;
        lock_ =
            zentiro::DataFolderLock::Take(folder_, zentiro::DataFolderLock::Mode::Shared, error);
        if (!lock_)
            throw std::runtime_error(error);
    }
    std::filesystem::path folder_;
    std::unique_ptr<zentiro::DataFolderLock> lock_;
};

int Encipher(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage();
    const std::string& key = args[0];
    std::uint16_t keyValue = 0;
    bool entry = false;
    // The entry names print a "NAME=value#" line; "club" and "endpoint" print the enciphered text
    // alone.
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

int Serve(const zentiro::ServerSettings& settings) {
    const zentiro::ServiceOptions& options = settings.service;
    const auto listen = zentiro::ParseListenAddress(settings.listen);
    const auto admin = settings.adminListen.empty()
                           ? std::nullopt
                           : zentiro::ParseListenAddress(settings.adminListen, true);
    // The check for a listen address must pass first, since *listen is used below without another
    // test.
    if (!listen || (!settings.adminListen.empty() && !admin))
        return Usage(); // checked when the settings were read

    // Signals are taken by one thread, which stops the server cleanly or reopens the log.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocking these signals before any thread starts means every thread inherits the mask, so
    // none of them gets the default action that would end the process, and only sigwait in the
    // signal thread receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Locks an existing folder before the services open it; the services may make a missing one,
    // which AfterOpening then locks.
    FolderUse folder(options.dataDir);
    zentiro::Services services(options);
    folder.AfterOpening();
    std::unique_ptr<zentiro::AccessLog> log;
    std::string accessLog = settings.accessLog;
    if (accessLog.empty())
        accessLog = StderrIsJournal() ? "-" : (options.dataDir / "access.log").string();
    if (accessLog != "none") {
        log = std::make_unique<zentiro::AccessLog>(accessLog);
        // A log that cannot be written stops the start before any socket is bound.
        if (!log->Ok()) {
            std::cerr << "zentiro-server: cannot write the access log " << log->Target() << "\n";
            return 1;
        }
    }
    zentiro::Metrics metrics;
    // The thread count goes through WithThreads, so a value of 0 or below serves on 8 threads.
    zentiro::HttpServer server(services, settings.threads);
    server.SetAccessLog(log.get());
    server.SetMetrics(&metrics);
    // With port 0 the bound port is the one chosen, and the printed URLs use it rather than the
    // requested port.
    const int bound = server.Bind(listen->host, listen->port);
    if (bound < 0) {
        std::cerr << "zentiro-server: cannot listen on " << settings.listen << "\n";
        return 1;
    }
    std::unique_ptr<zentiro::AdminServer> adminServer;
    int adminPort = 0;
    if (admin) {
        adminServer = std::make_unique<zentiro::AdminServer>(metrics, services, server);
        adminPort = adminServer->Bind(admin->host, admin->port);
        if (adminPort < 0) {
            std::cerr << "zentiro-server: cannot listen on the admin address "
                      << settings.adminListen << "\n";
            return 1;
        }
    }
    const std::string base = Url(*listen, bound);
    std::cout << "zentiro-server serving " << base << "\n"
              << "  path list      " << base << "/paths.txt (file "
              << services.PathListFile().string() << ")\n"
              << "  club           " << base << "/club\n"
              << "  World Top Ten  " << base << "/wtt\n"
              << "  statistics     " << base << "/stat\n"
              << "  photos         " << base << "/photos/NICK.jpg (folder "
              << services.PhotoFolder().string() << ")\n"
              << "  web pages      " << base << "/web/\n"
              << "  metrics        "
              << (admin ? Url(*admin, adminPort) + "/metrics" : std::string("none")) << "\n"
              << "  database       " << services.Store().Describe() << "\n"
              << "  access log     " << (log ? log->Target() : std::string("none")) << "\n"
              << std::flush;

    // Tells the signal thread whether a signal is a real request or the wake-up sent after Run
    // returns by itself.
    std::atomic<bool> done = false;
    std::thread signalThread([&server, &adminServer, &log, &done, signals] {
        for (;;) {
            int signal = 0;
            sigwait(&signals, &signal);
            // A SIGHUP only reopens the log and the thread keeps waiting; once done is set, any
            // signal ends the thread.
            if (signal == SIGHUP && !done.load()) {
                if (log && !log->Reopen())
                    std::cerr << "zentiro-server: cannot reopen the access log\n";
                continue;
            }
            // The stopping notice is sent only for a real signal, not for the wake-up after the
            // server has already ended.
            if (!done.load())
                sd_notify(0, "STOPPING=1\nSTATUS=Finishing the requests in hand");
            if (adminServer)
                adminServer->Stop();
            // Stop makes server.Run return on the main thread, which then continues below.
            server.Stop();
            return;
        }
    });
    std::thread adminThread;
    if (adminServer)
        adminThread = std::thread([&adminServer] { adminServer->Run(); });
    // The sockets listen already: connections wait in the kernel until the threads take them.
    sd_notifyf(0, "READY=1\nSTATUS=Serving %s", base.c_str());
    // Blocks until Stop is called or the loop ends by itself.
    const bool ok = server.Run();
    // Wake the signal thread when the server ended by itself.
    done.store(true);
    // SIGTERM is blocked in every thread, so it stays pending until the signal thread's sigwait
    // takes it.
    pthread_kill(signalThread.native_handle(), SIGTERM);
    // Both threads are joined before services and the server go out of scope, since the threads
    // hold references to them.
    signalThread.join();
    if (adminThread.joinable())
        adminThread.join();
    // Printed after serving has stopped, so the summary covers the whole run.
    const std::string refused = services.Refusals().Summary();
    std::cout << "zentiro-server stopped" << (refused.empty() ? "" : "; refused: ") << refused
              << "\n";
    return ok ? 0 : 1;
}

int PhotoIntake(const zentiro::ServiceOptions& options, const std::string& from,
                const std::vector<std::string>& args) {
    // Exactly one name after the options, plus --from and a data folder, are required.
    if (args.size() != 1 || from.empty() || options.dataDir.empty())
        return Usage();
    FolderUse folder(options.dataDir);
    // The sender must be a numeric address; the canonical form is what the services store and
    // compare.
    const auto address = zentiro::CanonicalAddress(from);
    if (!address) {
        std::cerr << "zentiro-server: --from takes a numeric address\n";
        return 2;
    }
    // One byte more than allowed tells a photo that is too large.
    std::string bytes;
    char buffer[64 * 1024];
    // Reading stops as soon as more than photoBytes are held, so an endless input is cut after at
    // most one more 64 KiB buffer.
    while (bytes.size() <= options.guard.photoBytes) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    // The services and the database are opened only after standard input has been read.
    zentiro::Services services(options);
    folder.AfterOpening();
    const auto result = services.PhotoIntake(args[0], bytes, *address);
    if (result.refusal != zentiro::Refusal::None) {
        std::cout << "refused: " << result.reason << "\n";
        // Status 3 keeps a refusal apart from a misuse (2) and from other errors (1).
        return 3;
    }
    std::cout << "accepted\n";
    return 0;
}

int AdminCredit(const zentiro::ServiceOptions& options, const std::vector<std::string>& args) {
    // Gets the full positional list, so args[0] is "admin", args[1] "credit", args[2] the nick and
    // args[3] the amount.
    if (args.size() != 4 || args[1] != "credit" || options.dataDir.empty())
        return Usage();
    long long amount = 0;
    if (!ParseInt(args[3], amount)) {
        std::cerr << "zentiro-server: the amount must be a whole number of Zarns, not " << args[3]
                  << "\n";
        return 2;
    }
    FolderUse folder(options.dataDir);
    zentiro::Services services(options);
    folder.AfterOpening();
    std::int64_t balance = 0;
    // The nick is converted to code page 1251 before the lookup; the messages below print it as
    // given.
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
    // Reached only for an outcome that none of the cases above names.
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Everything the server creates (database, photos, uploads, logs) is its user's alone.
    umask(077);
    zentiro::CommandLine command;
    // Set before the command line is parsed, as the starting value of the password iterations.
    command.settings.service.passwordIterations = 120000;
    bool usage = false;
    // Every setting is checked here, before anything is opened or written.
    if (const auto reason = zentiro::ParseCommandLine({argv + 1, argv + argc}, command, usage)) {
        std::cerr << "zentiro-server: " << *reason << "\n";
        if (usage)
            std::cerr << kUsage;
        return 2;
    }
    if (command.help) {
        std::cout << kUsage;
        return 0;
    }
    const std::vector<std::string>& positional = command.positional;
    const zentiro::ServerSettings& settings = command.settings;
    const zentiro::ServiceOptions& options = settings.service;
    // The first positional word picks the command, and rest holds the words after it.
    const std::string verb = positional.empty() ? std::string() : positional[0];
    const std::vector<std::string> rest =
        positional.empty() ? std::vector<std::string>()
                           : std::vector<std::string>(positional.begin() + 1, positional.end());
    // An exception from any command, such as a failed folder lock, is reported and gives exit
    // status 1.
    try {
        if (verb == "version") {
            std::cout << "zentiro-server " << ZENTIRO_VERSION << "\n";
            return 0;
        }
        if (verb == "encipher")
            return Encipher(rest);
        if (verb == "admin")
            return AdminCredit(options, positional);
        if (verb == "photo-intake")
            return PhotoIntake(options, command.from, rest);
        if (verb == "backup" || verb == "restore") {
            if (rest.size() != 1)
                return Usage();
            return verb == "backup" ? zentiro::BackupData(options, rest[0], std::cout, std::cerr)
                                    : zentiro::RestoreData(options, rest[0], std::cout, std::cerr);
        }
        // Serving takes no positional words and requires a data folder.
        if (!positional.empty() || options.dataDir.empty())
            return Usage();
        return Serve(settings);
    } catch (const std::exception& e) {
        std::cerr << "zentiro-server: " << e.what() << "\n";
        return 1;
    }
}
