// Programs of the build run as their own processes by a test: the station
// service (to be killed like a crashed one) and corvid-log. A process still
// running when its object goes is killed and reaped.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace station_testing {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Kill(SIGKILL); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` of the build's bin directory; its standard output comes
    // to us (Line), its standard input from us (Write, CloseInput).
    bool Start(const std::string& program, const std::vector<std::string>& arguments) {
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string path = std::string(CORVID_BIN_DIR) + "/" + program;
        std::vector<std::string> words{path};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        output_ = fdopen(out[0], "r");
        input_ = in[1];
        if (spawned != 0) pid_ = -1;
        return spawned == 0;
    }
    // The next line of its output ("" at the end).
    std::string Line() {
        char line[512];
        if (!output_ || !fgets(line, sizeof line, output_)) return {};
        return line;
    }
    bool Write(const std::string& text) {
        return input_ >= 0 && write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void CloseInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }
    // Waits for the process to end; its exit status, or -1.
    int Wait() {
        CloseInput();
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        if (output_) fclose(output_);
        output_ = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
            Wait();
        }
        CloseInput();
        if (output_) fclose(output_);
        output_ = nullptr;
    }
    pid_t pid() const { return pid_; }
    // Its peak resident memory in KiB, from /proc.
    long PeakResidentKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        while (status >> key) {
            long value = 0;
            if (key == "VmHWM:" && status >> value) return value;
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    int input_ = -1;
};

// corvid-stationd serving `stationDirs`, on 127.0.0.1 at `port` (0: any), with a
// local socket when `socket` is given. The port in use, or 0 when it did not start.
inline int StartServiceProcess(ChildProcess& process, const std::vector<std::string>& stationDirs,
                               const std::string& tlsDir, const std::string& certificate, int port,
                               const std::string& socket = {}) {
    std::vector<std::string> arguments;
    for (const auto& dir : stationDirs) arguments.insert(arguments.end(), {"--station", dir});
    arguments.insert(arguments.end(), {"--listen", "127.0.0.1:" + std::to_string(port), "--authority",
                                       tlsDir + "/authority.pem", "--certificate", tlsDir + "/" + certificate + ".pem",
                                       "--key", tlsDir + "/" + certificate + ".key"});
    if (!socket.empty()) arguments.insert(arguments.end(), {"--socket", socket});
    if (!process.Start("corvid-stationd", arguments)) return 0;
    std::string line = process.Line();
    size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) return 0;
    return std::atoi(line.c_str() + colon + 1);
}

}  // namespace station_testing
