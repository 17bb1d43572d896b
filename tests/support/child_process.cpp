/*
 * Runs a program as a child process through posix_spawn, with its standard output and error sent
 * to fresh temporary files, so they can be read while it runs and after it ends. ChildProcess
 * keeps the pid, both file paths and an offset into the output. Start first kills any earlier
 * child and removes its files; ReadLine polls the output file for the next whole line; Stop
 * signals, waits and kills when a deadline passes. RunToEnd combines Start with Stop(0) to wait
 * for the exit. The destructor kills a child still running and deletes both files.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace zentiro::test {

namespace {

// Two random numbers in the name keep concurrent tests from sharing a file.
std::filesystem::path TempFile(const char* what) {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("zentiro-" + std::string(what) + "-" + std::to_string(random()) +
            std::to_string(random()));
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Clearing the path makes Output and Errors answer empty and a second Remove do nothing; removal
// errors are ignored through the error_code.
void Remove(std::filesystem::path& file) {
    std::error_code ec;
    if (!file.empty())
        std::filesystem::remove(file, ec);
    file.clear();
}

// Spawns argv with standard output and standard error into the files; -1 when it failed.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    // posix_spawn takes non-const char pointers, so the strings are copied, and the copies outlive
    // the spawn call.
    std::vector<std::string> args(argv);
    std::vector<char*> argp;
    for (std::string& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);
    std::vector<std::string> env(environment);
    // The inherited entries are appended after the extra ones.
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child, truncated, and readable only by the owner.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // An empty argv yields -1 without spawning; argv[0] must be a path, because posix_spawn does
    // not search PATH.
    if (argp[0] == nullptr ||
        posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int StatusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return StatusCode(status);
}

} // namespace

Finished RunToEnd(const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment) {
    ChildProcess process;
    Finished finished;
    // A failed start leaves code at -1, and out and err are read from whatever files exist.
    if (process.Start(argv, environment))
        finished.code = process.Stop(0); // signal 0 sends nothing: it waits for the end
    finished.out = process.Output();
    finished.err = process.Errors();
    return finished;
}

ChildProcess::~ChildProcess() {
    Stop(SIGKILL);
    Remove(outFile_);
    Remove(errFile_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
    Stop(SIGKILL);
    Remove(outFile_);
    Remove(errFile_);
    outFile_ = TempFile("out");
    errFile_ = TempFile("err");
    lineFrom_ = 0;
    pid_ = Spawn(argv, environment, outFile_, errFile_);
    return pid_ > 0;
}

bool ChildProcess::Ended() {
    int status = 0;
    // WNOHANG returns 0 while the child runs; once it is reaped, pid_ becomes -1, so Running turns
    // false and later Stop calls return -1.
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    pid_ = -1;
    return true;
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Whatever it wrote before it ended is read once more after.
        const bool ended = !Running() || Ended();
        const std::string out = Slurp(outFile_);
        // The whole file is re-read on each poll and searched from lineFrom_; a trailing part
        // without a newline is never returned.
        const std::size_t end = out.find('\n', lineFrom_);
        if (end != std::string::npos) {
            std::string line = out.substr(lineFrom_, end - lineFrom_);
            lineFrom_ = end + 1;
            return line;
        }
        if (ended || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::Stop(int signal, int killAfterMs) {
    if (pid_ <= 0)
        return -1;
    if (signal != 0)
        kill(pid_, signal);
    int code = -1;
    if (killAfterMs < 0) {
        code = Reap(pid_);
    } else {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
        int status = 0;
        pid_t reaped = 0;
        // Polls every 10 ms until the child is reaped or the deadline passes; killAfterMs 500
        // allows about 50 polls before SIGKILL.
        while ((reaped = waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (reaped == pid_) {
            code = StatusCode(status);
        } else {
            kill(pid_, SIGKILL);
            code = Reap(pid_);
        }
    }
    // The pid is forgotten, so the destructor and later calls send nothing to a reused pid.
    pid_ = -1;
    return code;
}

std::string ChildProcess::Output() const {
    return outFile_.empty() ? std::string() : Slurp(outFile_);
}

std::string ChildProcess::Errors() const {
    return errFile_.empty() ? std::string() : Slurp(errFile_);
}

} // namespace zentiro::test
