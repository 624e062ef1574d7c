#pragma once
// A scriptable raw-frame peer for hostile and failure cases: a plain TCP server
// on 127.0.0.1 that cuts the bytes it receives into frames (12-byte header,
// trailer checked, payload decompressed) and hands every request frame (type 3)
// to a script. The script answers however the test needs: at once, after a
// delay, never, with broken bytes, with an unknown id, or by closing mid-reply.
// Pings (type 1) are answered with pongs automatically.
//
//   testsupport::FramePeer peer;                       // listens at once
//   peer.setScript([](testsupport::FramePeer& p, const testsupport::PeerRequest& r) {
//       ByteArray frame = testsupport::FramePeer::replyFrame(r.id, 0, BSON("x" << 1));
//       p.sendRaw(r.connection, frame.data(), 20);     // 20 bytes of the reply...
//       p.closeConnections();                          // ...then the peer goes away
//   });
//   peer.push("pushMsg", BSON("msg" << "hi"));         // type 4 to every connection
//   peer.stop(); peer.restart();                       // same port again
//
// Without a script every request is answered {"status": 0, "params": params}.
// The script runs on the connection's own reader thread, one request after the
// other; sleeping in it holds up that connection's later requests (a stalling
// server), not other connections. Every wait is bounded; the destructor stops.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "tests/support/Wait.h"
#include "utils/bson.h"

namespace testsupport {

struct PeerRequest {
    int connection = 0;         // index of the accepting order, from 0
    unsigned long long id = 0;  // the frame's 36-bit package id
    unsigned short type = 0;    // frame type
    unsigned char compressType = 0;
    bson::BSONObj document;  // the whole request document (owned)
    std::string func;        // "func" of the document
    bson::BSONObj params;    // "params" of the document (owned)
};

class FramePeer {
  public:
    typedef std::function<void(FramePeer&, const PeerRequest&)> Script;

    // Listens on 127.0.0.1:`port` (0: the system chooses). Throws
    // std::runtime_error when it cannot listen.
    explicit FramePeer(unsigned short port = 0);
    ~FramePeer();
    FramePeer(const FramePeer&) = delete;
    FramePeer& operator=(const FramePeer&) = delete;

    unsigned short port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

    void setScript(Script script);

    // Closes the listener and every connection; safe to call twice.
    void stop();
    // Listens again on the same port; false when it cannot.
    bool restart();
    // Shuts every open connection down; the listener stays.
    void closeConnections();

    // Writes bytes to connection `index` (-1: the newest); false when there is
    // no such open connection or the write fails.
    bool sendRaw(int index, const unsigned char* data, size_t length);
    bool sendRaw(int index, const net::ByteArray& bytes) {
        return sendRaw(index, bytes.data(), bytes.size());
    }
    bool reply(const PeerRequest& request, int status, const bson::BSONObj& params);
    // {"method", "params"} as type 4, id 0, to every open connection.
    int push(const std::string& method, const bson::BSONObj& params);

    int openConnections();
    int acceptedCount() const { return m_accepted.load(); }
    std::vector<PeerRequest> requests();
    // Bounded waits; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds limit = kPatience);
    bool waitForConnections(int count, std::chrono::milliseconds limit = kPatience);

    // A whole plain frame (no compression, no trailer).
    static net::ByteArray frame(unsigned short type, unsigned long long id,
                                const bson::BSONObj& document);
    // {"status": status, "params": params} as type 3.
    static net::ByteArray replyFrame(unsigned long long id, int status,
                                     const bson::BSONObj& params);

  private:
    struct Conn;

    bool listenOn(unsigned short port);
    void acceptLoop();
    void readLoop(std::shared_ptr<Conn> conn);
    void handleFrame(const std::shared_ptr<Conn>& conn, const net::NetPackageHeader& header,
                     const unsigned char* payload, size_t length);
    std::shared_ptr<Conn> find(int index);

    unsigned short m_port = 0;
    int m_listenFd = -1;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    Script m_script;
    std::vector<std::shared_ptr<Conn>> m_conns;
    std::vector<std::thread> m_readers;
    std::vector<PeerRequest> m_requests;
};

}  // namespace testsupport
