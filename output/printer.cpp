// Printing through the system's print spooler. The printer ports LPT1, LPT2,
// LPT3 and PRN stand for the default printer; a name that the spooler lists
// as a queue prints on that queue. The spooler's commands are started with an
// argument vector (never through a shell) and get the listing on their
// standard input, as text in UTF-8.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/listing.h"
#include "platform/base/base.h"

extern char** environ;

namespace {

constexpr uint16_t kNoError = 0;
constexpr uint16_t kFileNotFound = 2;     // the print command is missing
constexpr uint16_t kGeneralFailure = 31;  // the print command failed
constexpr std::chrono::seconds kQueueListTimeout{10};
constexpr std::chrono::seconds kPrintTimeout{120};  // no progress for this long: the spooler hangs

bool EqualFoldAZ(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool IsDefaultPrinterPort(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);  // "LPT1:" names the port too
    for (std::string_view port : {"LPT1", "LPT2", "LPT3", "PRN"}) {
        if (EqualFoldAZ(name, port)) return true;
    }
    return false;
}

// A queue name is one bare word: no path, no blank, no option.
bool CouldBeQueueName(std::string_view name) {
    if (name.empty() || name.front() == '-' || name.front() == '.') return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte <= ' ' || byte >= 0x7F) return false;
    }
    return true;
}

// SIGPIPE is held back on this thread while writing into a pipe, so that a
// print command that ends early gives EPIPE instead of ending the program.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous_);
    }
    ~PipeSignalGuard() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t previous_;
};

// A child process started from an argument vector, with one end of a pipe as
// its standard input or output and /dev/null for the other.
struct Child {
    pid_t pid = -1;
    int pipeFd = -1;  // our end
    int spawnError = 0;
};

Child StartChild(const std::vector<std::string>& arguments, bool pipeToStdin) {
    Child child;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        child.spawnError = errno;
        return child;
    }
    const int childEnd = pipeToStdin ? fds[0] : fds[1];
    const int ourEnd = pipeToStdin ? fds[1] : fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, pipeToStdin ? STDIN_FILENO : STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, pipeToStdin ? STDOUT_FILENO : STDIN_FILENO, "/dev/null",
                                     pipeToStdin ? O_WRONLY : O_RDONLY, 0);
    // The child starts with the default signal handling and no blocked signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    child.spawnError = posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(childEnd);
    if (child.spawnError != 0) {
        ReportProblem("cannot start the print spooler's " + arguments[0] + ": " + std::strerror(child.spawnError));
        child.pid = -1;
        close(ourEnd);
        return child;
    }
    child.pipeFd = ourEnd;
    return child;
}

// Waits for the child to end; ends it after `timeout`. Returns its exit
// status, or -1 when it did not exit normally.
int WaitChild(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::chrono::milliseconds Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

// The queues the spooler knows ("lpstat -e"); empty when it cannot be asked.
std::vector<std::string> SpoolerQueues() {
    std::vector<std::string> queues;
    Child child = StartChild({"lpstat", "-e"}, false);
    if (child.pid < 0) return queues;
    const auto deadline = std::chrono::steady_clock::now() + kQueueListTimeout;
    std::string output;
    char chunk[4096];
    for (;;) {
        pollfd ready{child.pipeFd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(Remaining(deadline).count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        const ssize_t got = read(child.pipeFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(chunk, static_cast<size_t>(got));
    }
    close(child.pipeFd);
    if (WaitChild(child.pid, Remaining(deadline)) != 0) return queues;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) queues.push_back(std::move(line));
        start = end + 1;
    }
    return queues;
}

// The spooler's print command with the listing on its standard input.
class SpoolerSink : public ListingSink {
public:
    explicit SpoolerSink(Child child) : child_(child) {}
    ~SpoolerSink() override {
        if (child_.pipeFd >= 0) close(child_.pipeFd);
        if (child_.pid > 0) WaitChild(child_.pid, kPrintTimeout);
    }
    void Write(std::string_view bytes) override {
        if (error_ != kNoError) return;
        const std::string text = CodePageToUtf8(bytes);
        std::string_view rest = text;
        PipeSignalGuard guard;
        while (!rest.empty()) {
            pollfd ready{child_.pipeFd, POLLOUT, 0};
            const int polled =
                poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kPrintTimeout).count()));
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) {
                error_ = kGeneralFailure;
                return;
            }
            const ssize_t written = write(child_.pipeFd, rest.data(), rest.size());
            if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (written <= 0) {
                error_ = kGeneralFailure;
                return;
            }
            rest.remove_prefix(static_cast<size_t>(written));
        }
    }
    uint16_t Finish() override {
        close(child_.pipeFd);
        child_.pipeFd = -1;
        const int status = WaitChild(child_.pid, kPrintTimeout);
        child_.pid = -1;
        if (error_ == kNoError && status != 0) {
            ReportProblem(status < 0 ? std::string("lp did not end normally")
                                     : "lp ended with exit status " + std::to_string(status));
        }
        if (error_ != kNoError) return error_;
        return status == 0 ? kNoError : kGeneralFailure;
    }

private:
    Child child_;
    uint16_t error_ = kNoError;
};

}  // namespace

bool IsSpoolerPort(const std::string& name, std::string& queue) {
    queue.clear();
    if (IsDefaultPrinterPort(name)) return true;
    if (!CouldBeQueueName(name)) return false;
    for (const std::string& known : SpoolerQueues()) {
        if (EqualFoldAZ(known, name)) {
            queue = known;
            return true;
        }
    }
    return false;
}

uint16_t OpenSpoolerSink(const std::string& queue, std::unique_ptr<ListingSink>& sink) {
    std::vector<std::string> arguments{"lp"};
    if (!queue.empty()) {
        arguments.push_back("-d");
        arguments.push_back(queue);
    }
    Child child = StartChild(arguments, true);
    if (child.pid < 0) return child.spawnError == ENOENT ? kFileNotFound : kGeneralFailure;
    fcntl(child.pipeFd, F_SETFL, fcntl(child.pipeFd, F_GETFL) | O_NONBLOCK);
    sink = std::make_unique<SpoolerSink>(child);
    return kNoError;
}
