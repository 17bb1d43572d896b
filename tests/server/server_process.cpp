/*
 * Runs the server binary as a child process. Output goes to temporary files, and callers read
 * those files back to learn what happened. RunServerCommand spawns the binary and waits for it to
 * exit, then returns its exit code and both captured streams. ServerProcess::Start spawns it
 * listening on loopback and polls the output file until the first line reports the chosen port.
 * Stop, or failing that the destructor, sends a signal and reaps the child. Each Start replaces
 * the previous pair of temporary files.
 */
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

// Used to pass this process's environment on to the child.
extern char** environ;

namespace zentiro::test {

namespace {

// Two random numbers in the name make it unlikely that parallel tests pick the same path.
std::filesystem::path TempFile(const char* what) {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("zentiro-" + std::string(what) + "-" + std::to_string(random()) +
            std::to_string(random()));
}

// Reads the whole file as bytes. The server writes its first line into this file, so Start polls
// it repeatedly.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Spawns the server with standard output to outFd and standard error to errFile.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            int outFd, int closeFd, const std::filesystem::path& errFile) {
    std::vector<std::string> full = {ZENTIRO_SERVER_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    // These pointers point into full, which stays alive until after posix_spawn has copied them.
    std::vector<char*> argv;
    for (std::string& arg : full)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The caller's extra entries come before the inherited environment.
    std::vector<std::string> envStrings(environment);
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the caller's descriptor. The parent can close its own
    // copy right after spawning.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // On a spawn failure pid is -1, and callers must not wait on it.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Reap(pid_t pid) {
    int status = 0;
    // Waits again when a signal interrupts the wait, so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports -1, not a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

Finished RunServerCommand(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment) {
    const auto outFile = TempFile("out");
    const auto errFile = TempFile("err");
    const int outFd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Finished finished;
    const pid_t pid = Spawn(args, environment, outFd, -1, errFile);
    // The child holds its own duplicate, so the parent closes its copy.
    close(outFd);
    // When the spawn failed, code keeps the default -1 from Finished.
    if (pid > 0)
        finished.code = Reap(pid);
    finished.out = Slurp(outFile);
    finished.err = Slurp(errFile);
    std::error_code ec;
    std::filesystem::remove(outFile, ec);
    std::filesystem::remove(errFile, ec);
    return finished;
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0)
        Stop(SIGKILL);
    std::error_code ec;
    if (!errFile_.empty())
        std::filesystem::remove(errFile_, ec);
    if (!outFile_.empty())
        std::filesystem::remove(outFile_, ec);
}

bool ServerProcess::Start(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment) {
    std::error_code ec;
    // Removes the files left from an earlier Start on this object.
    for (const auto* file : {&errFile_, &outFile_}) {
        if (!file->empty())
            std::filesystem::remove(*file, ec);
    }
    errFile_ = TempFile("server-err");
    outFile_ = TempFile("server-out");
    // Port 0 lets the system choose a free port. The server reports the port it got on its first
    // output line.
    std::vector<std::string> full = {"--listen", "127.0.0.1:0"};
    full.insert(full.end(), args.begin(), args.end());
    const int outFd = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = Spawn(full, environment, outFd, -1, errFile_);
    close(outFd);
    // The first line names the address; a server that gives up ends instead.
    const std::string prefix = "zentiro-server serving http://127.0.0.1:";
    // Checks up to 1000 times with a 10 ms sleep between checks, so it gives up after about 10
    // seconds plus the time spent reading.
    for (int i = 0; pid_ > 0 && i < 1000; ++i) {
        const std::string out = Slurp(outFile_);
        if (out.find('\n') != std::string::npos) {
            if (out.rfind(prefix, 0) != 0)
                break;
            port_ = std::stoi(out.substr(prefix.size()));
            return true;
        }
        int status = 0;
        // A child that already exited is reaped here, so it is not killed below.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        usleep(10000);
    }
    // Kills the child when it timed out or its first line lacked the prefix.
    Stop(SIGKILL);
    return false;
}

int ServerProcess::Stop(int signal) {
    if (pid_ <= 0)
        return -1;
    kill(pid_, signal);
    const int code = Reap(pid_);
    pid_ = -1;
    return code;
}

std::string ServerProcess::Errors() const {
    return Slurp(errFile_);
}

std::string ServerProcess::Output() const {
    return Slurp(outFile_);
}

} // namespace zentiro::test
