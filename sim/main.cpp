// kv_simserver: the simulated trading server as a program.
//
//   kv_simserver [--port N] [--data file.json]
//
// Listens on 127.0.0.1 (port 0 or none: the system chooses), writes the port
// in use as one line on standard output once it accepts connections, and runs
// until SIGINT or SIGTERM. Without --data it serves the built-in data set.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <pthread.h>

#include "sim/SimData.h"
#include "sim/SimServer.h"

namespace {

int usage(const char* program) {
    std::cerr << "usage: " << program << " [--port N] [--data file.json]" << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string dataPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "--data") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--data") {
                dataPath = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > 65535) {
                std::cerr << "kv_simserver: bad port \"" << value << "\"" << std::endl;
                return 2;
            }
            port = static_cast<int>(n);
        } else if (arg == "--help" || arg == "-h") {
            usage(argv[0]);
            return 0;
        } else {
            return usage(argv[0]);
        }
    }

    sim::SimData data = sim::defaultSimData();
    if (!dataPath.empty()) {
        std::string error;
        if (!sim::loadSimData(dataPath, data, error)) {
            std::cerr << "kv_simserver: " << error << std::endl;
            return 1;
        }
    }

    // The signals are taken by sigwait below; every thread started later
    // inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        sim::SimServer server(data);
        const unsigned short bound = server.start(static_cast<unsigned short>(port));
        std::cout << bound << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        std::cerr << "kv_simserver: stopping on signal " << received << std::endl;
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "kv_simserver: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
