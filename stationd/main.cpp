// corvid-stationd: serves the stations of this machine to the viewers of the
// domain (gRPC over TLS with client certificates) and to local programs
// (appends over a local socket). See corvid-stationd(8).
#include <signal.h>
#include <systemd/sd-daemon.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "stationd/service.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: corvid-stationd --station DIR [--station DIR ...] [--listen HOST:PORT]\n"
                 "                       [--authority FILE --certificate FILE --key FILE]\n"
                 "                       [--socket PATH] [--socket-mode OCTAL]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    stationd::ServiceOptions options;
    std::string authorityFile, certificateFile, keyFile;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // There are no options without a value, so a last argument standing alone is a usage
        // error.
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (argument == "--station")
            options.stationDirs.push_back(value);
        else if (argument == "--listen")
            options.listenAddress = value;
        else if (argument == "--authority")
            authorityFile = value;
        else if (argument == "--certificate")
            certificateFile = value;
        else if (argument == "--key")
            keyFile = value;
        else if (argument == "--socket")
            options.localSocket = value;
        else if (argument == "--socket-mode") {
            char* end = nullptr;
            unsigned long mode = std::strtoul(value.c_str(), &end, 8);
            // The digits are octal: "660" gives 0660, "680" stops at the 8 and is refused, and
            // "1000" is above 0777. A negative number wraps to a huge value and fails the same
            // test.
            if (value.empty() || *end || mode > 0777) return Usage();
            options.localSocketMode = static_cast<unsigned>(mode);
        } else
            return Usage();
    }
    std::string problem;
    for (auto [file, pem] : {std::pair{&authorityFile, &options.authorityPem},
                             std::pair{&certificateFile, &options.certificatePem}, std::pair{&keyFile, &options.keyPem}}) {
        // A file that was not named leaves its PEM text empty; Start refuses that only when there
        // is an address to listen on.
        if (!file->empty() && !stationd::ReadPemFile(*file, *pem, problem)) {
            std::fprintf(stderr, "corvid-stationd: %s\n", problem.c_str());
            return 1;
        }
    }
    // The signals that end the service are taken by sigwait below, in no thread at random.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before Start, because threads inherit the mask of the thread that creates them. A
    // thread started earlier could still take SIGTERM and end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection whose peer has gone would otherwise end the process.
    signal(SIGPIPE, SIG_IGN);

    stationd::StationServer server;
    if (!server.Start(options, problem)) {
        std::fprintf(stderr, "corvid-stationd: %s\n", problem.c_str());
        return 1;
    }
    if (!options.listenAddress.empty()) {
        // Cuts at the last colon, so "[::1]:0" keeps its address "[::1]"; the port printed is the
        // one really in use.
        std::string address = options.listenAddress.substr(0, options.listenAddress.rfind(':'));
        std::printf("corvid-stationd: listening on %s:%d\n", address.c_str(), server.port());
    }
    if (!options.localSocket.empty()) std::printf("corvid-stationd: local socket %s\n", options.localSocket.c_str());
    // Output to a pipe or file is buffered in full, and the lines would otherwise appear only at
    // exit.
    std::fflush(stdout);
    // Sent only once Start has succeeded, so units ordered after this one find it listening. The 0
    // keeps the notification variable in the environment for the second message below.
    sd_notify(0, "READY=1");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    sd_notify(0, "STOPPING=1");
    // The destructor calls Stop again, which then finds no server and does nothing.
    server.Stop();
    return 0;
}
