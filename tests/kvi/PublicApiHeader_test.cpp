// A host compiles against the public headers alone: a folder holding only kvi/KvTraderApi.h,
// kvi/KvStructs.h, kvi/KvError.h and kvi/KvEnums.h, the standard library and nothing else of
// this project, under strict warnings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/kvi-public-api-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) {
            fs::remove_all(path, ec);
        }
    }
};

// The generated struct header lives in the build tree; the tests run with KV_TEST_TMP set to
// <build>/tests/tmp.
fs::path generatedStructHeader() {
    const char* tmp = std::getenv("KV_TEST_TMP");
    if (tmp == nullptr || *tmp == '\0') {
        return {};
    }
    const fs::path candidate =
        fs::path(tmp).parent_path().parent_path() / "generated" / "kvi" / "KvStructs.h";
    std::error_code ec;
    return fs::exists(candidate, ec) ? candidate : fs::path();
}

// Runs a program without a shell; its exit code, or -1 when it could not run.
int run(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

const char* kHost = R"(#include "kvi/KvTraderApi.h"

#include <cstdio>

namespace {

class Host : public kvi::KvTraderApiCallback {
  public:
    void onConnected(bool connected, const char* errorMsg) override {
        std::printf("%d %s\n", connected ? 1 : 0, errorMsg);
    }
    void onReqAccountDetailWithAccKey(const char* accountID, int nRequestId,
                                      const char* accountKey, const kvi::CAccountDetail* pRecord,
                                      bool isLast, const kvi::KvError& error) override {
        std::printf("%s %d %s %d %d %s\n", accountID, nRequestId, accountKey,
                    pRecord != nullptr ? 1 : 0, isLast ? 1 : 0, error.errorMsg());
    }
    void onRtnPriceData(const kvi::CPriceData& price) override { (void)price; }
    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus status, int brokerType,
                          const char* errorMsg) override {
        std::printf("%s %d %d %s\n", accountID, static_cast<int>(status), brokerType, errorMsg);
    }
};

void hook(int typeId, const char* bsonData, kvi::KvTraderApiCallback* callback) {
    (void)typeId;
    (void)bsonData;
    (void)callback;
}

}  // namespace

int main() {
    Host host;
    kvi::KvTraderApi* (*factory)(const char*) = &kvi::KvTraderApi::createKvTraderApi;
    kvi::OnRawBsonDataFunc* (*registration)(kvi::OnRawBsonDataFunc) = &registerOnRawBsonDataFunc;
    int (*raw)(kvi::KvTraderApi*, const char*, const char*, int) = &createRawCommand;
    kvi::OnRawBsonDataFunc h = &hook;
    (void)factory;
    (void)registration;
    (void)raw;
    (void)h;
    kvi::KvTraderApiCallback* cb = &host;
    cb->onConnected(false, "");
    return 0;
}
)";

TEST(PublicApiHeader, CompilesWithThePublicHeadersAlone) {
    const fs::path structs = generatedStructHeader();
    if (structs.empty()) {
        GTEST_SKIP() << "generated struct header not found beside the test tree";
    }
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path include = dir.path / "include";
    fs::create_directories(include / "kvi");
    const fs::path source(KV_SOURCE_DIR);
    for (const char* name : {"KvTraderApi.h", "KvError.h", "KvEnums.h"}) {
        fs::copy_file(source / "kvi" / name, include / "kvi" / name);
    }
    fs::copy_file(structs, include / "kvi" / "KvStructs.h");
    const fs::path host = dir.path / "host.cpp";
    std::ofstream(host) << kHost;
    const fs::path log = dir.path / "compiler.txt";

    const int rc = run({"c++", "-std=c++17", "-Wall", "-Wextra", "-Werror", "-pedantic",
                        "-fsyntax-only", "-I", include.string(), host.string()},
                       log);
    if (rc == -1 || rc == 127) {
        GTEST_SKIP() << "no C++ compiler on the path";
    }
    std::ifstream in(log);
    const std::string diagnostics((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << diagnostics;
    EXPECT_EQ(diagnostics, "");
}

}  // namespace
