// How an RPC client's connection attempt fails, as the host sees it: what a
// proxy answered, why a certificate was not accepted, which TLS file could not
// be read; server names through SOCKS proxies; and settings changed while an
// attempt is being made. Everything on loopback against the test peers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <openssl/x509.h>

#include <boost/make_shared.hpp>

#include "libs/base/src/net/ProxyHelper.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"
#include "tests/support/TestCert.h"
#include "tests/support/TestProxy.h"
#include "tests/support/TestRpcServer.h"
#include "utils/qzLog.h"

using testsupport::RpcCall;
using testsupport::RpcReply;
using testsupport::TestRpcServer;
using testsupport::waitFor;

namespace {

const testsupport::TestCert& certs() {
    static testsupport::TestCert material;
    return material;
}

unsigned short closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

// The answer to one "connect" pseudo-request.
struct Outcome {
    bool answered = false;
    bson::BSONObj error;
    int errorId() const { return error.hasField("errorID") ? error["errorID"].numberInt() : -1; }
    std::string text() const { return error.hasField("error") ? error["error"].String() : ""; }
};

class RPCClientConnectTest : public ::testing::Test {
  protected:
    template <typename Client = net::RPCClient>
    boost::shared_ptr<Client> makeClient(const net::RPCClientConfig& config) {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto client = boost::make_shared<Client>(netStrand, dispatchStrand, "127.0.0.1", 1);
        client->setConfig(config);
        clients.push_back(client);
        return client;
    }

    static net::RPCClientConfig baseConfig(const std::string& address) {
        net::RPCClientConfig config;
        config.address = address;
        config.timeoutSecond = 5;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = 5;
        config.reconnectSecond = -1;
        return config;
    }

    static net::RPCClientConfig tlsConfig(const std::string& address, const std::string& ca) {
        net::RPCClientConfig config = baseConfig(address);
        config.isUseSSL = true;
        config.sslCaPath = ca;
        return config;
    }

    Outcome connect(const boost::shared_ptr<net::RPCClient>& client) {
        auto state = std::make_shared<std::pair<std::mutex, Outcome>>();
        client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(),
                            [state](const bson::BSONObj&, const bson::BSONObj& e, const bool&) {
                                std::lock_guard<std::mutex> lock(state->first);
                                if (!state->second.answered) {
                                    state->second.answered = true;
                                    state->second.error = e.getOwned();
                                }
                            });
        const bool answered = waitFor([&] {
            std::lock_guard<std::mutex> lock(state->first);
            return state->second.answered;
        });
        EXPECT_TRUE(answered);
        std::lock_guard<std::mutex> lock(state->first);
        return state->second;
    }

    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
            c->stop();
        }
        clients.clear();
    }

    testsupport::IoRunner runner;
    std::vector<boost::shared_ptr<net::RPCClient>> clients;
};

void answerName(TestRpcServer& server, const std::string& name) {
    server.on("who", [name](const RpcCall&) { return RpcReply::result(BSON("name" << name)); });
}

// The name the connected server answers with, or the error the request got.
std::string askName(const boost::shared_ptr<net::RPCClient>& client) {
    try {
        return client->request("who", bson::BSONObj())["name"].String();
    } catch (const bson::BSONObj& error) {
        return "error " + error.jsonString();
    }
}

// ---- proxies ----

TEST_F(RPCClientConnectTest, HostSeesWhatTheProxySaid) {
    TestRpcServer server;
    answerName(server, "server");
    server.start();
    struct Case {
        testsupport::ProxyKind kind;
        int type;
        unsigned char code;
        std::string httpRefusal;
        int errorId;
        std::string text;
    };
    const Case cases[] = {
        {testsupport::ProxyKind::Socks5, net::ProxyInfo::SOCKS5, 0x02, "", 31826,
         "SOCKS5 proxy refused the connect request: reply 0x02, connection not allowed by "
         "ruleset"},
        {testsupport::ProxyKind::Socks4, net::ProxyInfo::SOCKS4, 0x5B, "", 31825,
         "SOCKS4 proxy refused the connect request: reply 0x5B, request rejected or failed"},
        {testsupport::ProxyKind::Http, net::ProxyInfo::HTTP, 0,
         "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", 11130,
         "HTTP proxy refused CONNECT: HTTP/1.1 407 Proxy Authentication Required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::ProxyOptions options;
        options.kind = c.kind;
        options.mode = testsupport::ProxyMode::Refuse;
        options.refuseCode = c.code;
        if (!c.httpRefusal.empty()) {
            options.httpRefusal = c.httpRefusal;
        }
        testsupport::TestProxy proxy(options);
        net::RPCClientConfig config = baseConfig(server.address());
        config.proxy.proxyType = c.type;
        config.proxy.proxyIp = "127.0.0.1";
        config.proxy.proxyPort = proxy.port();
        auto client = makeClient(config);
        const Outcome refused = connect(client);
        EXPECT_TRUE(net::isNetError(refused.error));
        EXPECT_EQ(c.errorId, refused.errorId());
        EXPECT_EQ(c.text, refused.text());

        // The same proxy gone: the socket's own error, naming the proxy.
        proxy.stop();
        const Outcome down = connect(client);
        EXPECT_EQ(ECONNREFUSED, down.errorId());
        EXPECT_NE(std::string::npos, down.text().find("cannot reach the")) << down.text();
        client->stop();
    }
}

TEST_F(RPCClientConnectTest, ServerNamedByHostNameThroughSocksProxies) {
    TestRpcServer server;
    answerName(server, "by name");
    server.start();
    const std::string byName = "localhost:" + std::to_string(server.port());
    const std::pair<testsupport::ProxyKind, int> kinds[] = {
        {testsupport::ProxyKind::Socks5, net::ProxyInfo::SOCKS5},
        {testsupport::ProxyKind::Socks4, net::ProxyInfo::SOCKS4},
        {testsupport::ProxyKind::Http, net::ProxyInfo::HTTP}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.second);
        testsupport::ProxyOptions options;
        options.kind = kind.first;
        testsupport::TestProxy proxy(options);
        net::RPCClientConfig config = baseConfig(byName);
        config.proxy.proxyType = kind.second;
        config.proxy.proxyIp = "127.0.0.1";
        config.proxy.proxyPort = proxy.port();
        auto client = makeClient(config);
        const Outcome outcome = connect(client);
        ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toString();
        EXPECT_EQ("by name", askName(client));
        // The proxy was asked for the name, not for an address.
        EXPECT_EQ(std::vector<std::string>{byName}, proxy.targets());
        client->stop();
    }
}

// ---- TLS ----

// Captures the process logger's lines into a file for one test.
class LogCapture {
  public:
    LogCapture() : m_saved(g_QZStdLogger) {
        m_dir = testsupport::makeTempDir("tls_log");
        m_file = m_dir + "/net.log";
        log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("RPCClientConnectLogCapture");
        logger->removeAllAppenders();
        logger->setAdditivity(false);
        logger->setLevel(log4cxx::Level::getInfo());
        logger->addAppender(std::make_shared<log4cxx::FileAppender>(
            std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n")), m_file, false));
        g_QZStdLogger = logger;
    }
    ~LogCapture() {
        g_QZStdLogger = m_saved;
        ::unlink(m_file.c_str());
        ::rmdir(m_dir.c_str());
    }
    bool contains(const std::string& text) const {
        std::ifstream in(m_file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str().find(text) != std::string::npos;
    }

  private:
    log4cxx::LoggerPtr m_saved;
    std::string m_dir;
    std::string m_file;
};

TEST_F(RPCClientConnectTest, HostAndLogSeeWhyTheCertificateWasRefused) {
    LogCapture log;
    struct Case {
        std::string cert, key, ca, host;
        std::string reason;
    };
    const Case cases[] = {
        {certs().expiredCertFile(), certs().expiredKeyFile(), certs().caFile(), "127.0.0.1",
         "certificate has expired"},
        {certs().selfSignedCertFile(), certs().selfSignedKeyFile(), certs().caFile(), "127.0.0.1",
         X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        {certs().certFile(), certs().keyFile(), certs().otherCaFile(), "127.0.0.1",
         X509_verify_cert_error_string(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)},
        {certs().wrongHostCertFile(), certs().wrongHostKeyFile(), certs().caFile(), "localhost",
         "hostname mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        testsupport::RpcServerOptions options;
        options.tls = true;
        options.certFile = c.cert;
        options.keyFile = c.key;
        options.dhFile = certs().dhFile();
        TestRpcServer server(options);
        answerName(server, "tls");
        server.start();
        auto client = makeClient(tlsConfig(c.host + ":" + std::to_string(server.port()), c.ca));
        const Outcome outcome = connect(client);
        EXPECT_TRUE(net::isNetError(outcome.error));
        EXPECT_NE(0, outcome.errorId());
        const std::string expected = "TLS handshake with " + c.host + ":" +
                                     std::to_string(server.port()) +
                                     " failed: certificate verify failed: " + c.reason;
        EXPECT_EQ(0u, outcome.text().rfind(expected, 0)) << outcome.text();
        EXPECT_TRUE(waitFor([&] { return log.contains(expected); })) << expected;
        EXPECT_TRUE(log.contains("certificate not accepted at depth 0: " + c.reason));
        client->stop();
    }
}

TEST_F(RPCClientConnectTest, UnloadableCaFileIsNamed) {
    const std::string dir = testsupport::makeTempDir("ca_file");
    ASSERT_FALSE(dir.empty());
    const std::string junk = dir + "/junk.pem";
    std::ofstream(junk) << "not a certificate\n";
    const std::string unreadable = dir + "/unreadable.pem";
    std::ofstream(unreadable) << "x\n";
    ::chmod(unreadable.c_str(), 0);
    struct Case {
        std::string path;
        std::string cause;  // empty: any
    };
    std::vector<Case> cases = {
        {dir + "/missing.pem", "No such file or directory"}, {junk, ""}, {"", "no file given"}};
    if (::geteuid() != 0) {  // root reads any file
        cases.push_back({unreadable, "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto client = makeClient(tlsConfig("127.0.0.1:" + std::to_string(closedPort()), c.path));
        const Outcome outcome = connect(client);
        EXPECT_TRUE(net::isNetError(outcome.error));
        const std::string prefix = "cannot load the CA file \"" + c.path + "\" (sslCaPath): ";
        EXPECT_EQ(0u, outcome.text().rfind(prefix, 0)) << outcome.text();
        if (!c.cause.empty()) {
            EXPECT_EQ(prefix + c.cause, outcome.text());
        } else {
            EXPECT_GT(outcome.text().size(), prefix.size());
        }
        // The value the attempt has always reported for this case.
        EXPECT_EQ(0, outcome.errorId());
    }
    ::unlink(junk.c_str());
    ::unlink(unreadable.c_str());
    ::unlink((dir + "/missing.pem").c_str());
    ::rmdir(dir.c_str());
}

TEST(RPCServerTlsFiles, UnloadableCertificateKeyOrDhFileIsNamed) {
    const std::string missing = certs().dir() + "/none.pem";
    struct Row {
        std::string cert, key, dh;
        const char* step;
        const char* setting;
        std::string path;
    };
    std::vector<Row> rows = {
        {missing, certs().keyFile(), certs().dhFile(), "use_certificate_chain_file", "crtPath",
         missing},
        {certs().certFile(), missing, certs().dhFile(), "use_private_key_file", "serverKeyPath",
         missing},
        {certs().certFile(), certs().keyFile(), missing, "use_tmp_dh_file", "tempDhPath", missing},
        // A file that is there but holds something else.
        {certs().certFile(), certs().caFile(), certs().dhFile(), "use_private_key_file",
         "serverKeyPath", certs().caFile()},
    };
    if (::geteuid() != 0) {
        rows.push_back({certs().certFile(), certs().unreadableKeyFile(), certs().dhFile(),
                        "use_private_key_file", "serverKeyPath", certs().unreadableKeyFile()});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        boost::asio::io_service io;
        auto server = boost::make_shared<net::RPCServer>(io, "127.0.0.1", 0,
                                                         net::RPCServer::FuncTableByName());
        server->config.isUseSSL = true;
        server->config.crtPath = row.cert;
        server->config.serverKeyPath = row.key;
        server->config.tempDhPath = row.dh;
        try {
            server->start(false);
            ADD_FAILURE() << "no exception";
        } catch (const boost::system::system_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(0u, what.rfind(std::string(row.step) + ": cannot load \"" + row.path +
                                         "\" (" + row.setting + "): ",
                                     0))
                << what;
            if (row.path == missing) {
                EXPECT_NE(std::string::npos, what.find("No such file or directory")) << what;
            }
        }
        EXPECT_FALSE(server->isListening());
    }
}

// ---- settings changed during an attempt ----

// Runs `duringAttempt` once, inside the next connection attempt, right after
// the connection (and its socket kind) has been made.
class InterruptedClient : public net::RPCClient {
  public:
    using net::RPCClient::RPCClient;
    std::function<void()> duringAttempt;

    boost::shared_ptr<net::NetConnection> createConnection() override {
        boost::shared_ptr<net::NetConnection> made = net::RPCClient::createConnection();
        std::function<void()> hook;
        hook.swap(duringAttempt);
        if (hook) {
            hook();
        }
        return made;
    }
};

TEST_F(RPCClientConnectTest, SettingsChangedDuringAnAttemptWaitForTheNextOne) {
    TestRpcServer plain;
    answerName(plain, "plain");
    plain.start();
    testsupport::RpcServerOptions options;
    options.tls = true;
    options.certFile = certs().certFile();
    options.keyFile = certs().keyFile();
    options.dhFile = certs().dhFile();
    TestRpcServer secure(options);
    answerName(secure, "secure");
    secure.start();

    auto client = makeClient<InterruptedClient>(baseConfig(plain.address()));
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread other;
    client->duringAttempt = [&] {
        // Another thread switches to TLS and the other server while this attempt
        // is between its socket and its server. It has to wait for the attempt;
        // the bounded wait here only gives a faulty client time to mix the two.
        other = std::thread([&] {
            client->setConfig(tlsConfig(secure.address(), certs().caFile()));
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return done; });
    };
    const Outcome first = connect(client);
    other.join();
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toString();
    // The attempt used the old settings throughout: plain, to the plain server.
    EXPECT_EQ("plain", askName(client));
    EXPECT_EQ(0, secure.acceptedCount());

    // The next attempt uses the new ones throughout.
    client->stop();
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    const Outcome second = connect(client);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toString();
    EXPECT_EQ("secure", askName(client));
    EXPECT_EQ(1, secure.acceptedCount());
}

}  // namespace
