// A listener on loopback that accepts connections and never answers: a
// station that hangs. It counts the connections and closes them at the end.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace station_testing {

class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0 from the initialisation, so the system picks a free one and getsockname
        // reads it back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 256) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            // No thread runs after a failure and port() stays 0; the destructor copes with both.
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (true) {
                int connection = accept(fd_, nullptr, nullptr);
                // A connection that arrives while stopping is closed here and not counted.
                if (connection < 0 || stopping_) {
                    if (connection >= 0) close(connection);
                    break;
                }
                ++accepted_;
                // Only the thread touches the list until it is joined, so it needs no lock.
                held_.push_back(connection);
            }
        });
    }
    ~SilentListener() {
        stopping_ = true;
        // Shutting the socket down wakes the blocked accept. The descriptor is closed only after
        // the join, so its number cannot be reused while the thread still accepts on it.
        shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        for (int connection : held_) close(connection);
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }
    int accepted() const { return accepted_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace station_testing
