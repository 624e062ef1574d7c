// Sample host of libKvTraderApi: connects to the trading server named in "traderApi.ini"
// (key "address" of section [client_trade]), logs in, places a stock buy that fills and a
// second one that it cancels, prints every callback as it arrives and shuts down.
//
//   kv_demo [path of traderApi.ini] [account id]
//
// The user and password come from KV_DEMO_USER and KV_DEMO_PASSWORD (default demo/demo,
// the simulated server's user). Exit status: 0 success, 1 unusable settings, 2 no
// connection, 3 login refused, 4 an order or a cancel refused (or left unanswered).
#include <cstdlib>
#include <iostream>
#include <string>

#include "samples/kv_demo.h"

int main(int argc, char** argv) {
    if (argc > 3 ||
        (argc > 1 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: kv_demo [path of traderApi.ini] [account id]" << std::endl;
        return argc > 3 ? kvdemo::DEMO_BAD_CONFIG : kvdemo::DEMO_OK;
    }
    kvdemo::DemoOptions options;
    std::string error;
    if (!kvdemo::optionsFromIniPath(argc > 1 ? argv[1] : "traderApi.ini", options, error)) {
        std::cerr << "kv_demo: " << error << std::endl;
        return kvdemo::DEMO_BAD_CONFIG;
    }
    if (argc > 2) {
        options.accountId = argv[2];
    }
    if (const char* user = std::getenv("KV_DEMO_USER")) {
        options.user = user;
    }
    if (const char* password = std::getenv("KV_DEMO_PASSWORD")) {
        options.password = password;
    }
    return kvdemo::runDemo(options, std::cout, std::cerr);
}
