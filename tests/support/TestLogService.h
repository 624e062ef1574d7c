#pragma once
// A log service for tests: the library's own net::RPCServer (through TestRpcServer) on
// 127.0.0.1, serving the six operations of the log service ("writeLog", "writeTopoInfo",
// "queryTopoInfo", "writeReqStatis", "queryReqStatis", "writeRCViolationLog") and the
// three of the second log service ("writeRespLog", "updateUserInfo"; its "writeLog" is
// the same name). Every request is recorded (owned params) before it is answered.
//
//   testsupport::TestLogService service;
//   service.start();                                   // port chosen by the system
//   service.setMode(TestLogService::kStall);           // every operation stalls
//   service.setMode("writeLog", TestLogService::kErrorStatus);
//   service.waitForCalls("writeLog", 3);               // bounded
//   service.received("writeTopoInfo")[0].params        // what the client sent
//   service.restart();                                 // same port, connections dropped
//
// Modes (per operation, or for all):
//   kSuccess       the fields set with setAnswer, then "success": true unless they
//                  hold a "success" of their own
//   kFail          {"success": false}
//   kErrorStatus   an error status: {"ErrorID": 200100, "ErrorMsg": "log service refused"}
//   kStall         no answer at all (the client's request time-out ends it)
//   kDrop          the connection is closed instead of answering
//   kParts         the parts set with setParts (default {"last": false}, then
//                  {"last": true, "success": true}), one frame each
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestRpcServer.h"
#include "utils/bson.h"

namespace testsupport {

class TestLogService {
  public:
    enum Mode { kSuccess, kFail, kErrorStatus, kStall, kDrop, kParts };

    struct Received {
        std::string method;
        bson::BSONObj params;
    };

    explicit TestLogService(const RpcServerOptions& options = RpcServerOptions());
    ~TestLogService();
    TestLogService(const TestLogService&) = delete;
    TestLogService& operator=(const TestLogService&) = delete;

    unsigned short start();
    void stop();
    unsigned short restart();
    std::string address() const { return m_server.address(); }
    unsigned short port() const { return m_server.port(); }
    int connectionCount() { return m_server.connectionCount(); }
    int acceptedCount() const { return m_server.acceptedCount(); }

    void setMode(Mode mode);
    void setMode(const std::string& method, Mode mode);
    // Extra fields of a kSuccess answer (e.g. "topoInfoPtrs" of queryTopoInfo).
    void setAnswer(const std::string& method, const bson::BSONObj& fields);
    void setParts(const std::string& method, const std::vector<bson::BSONObj>& parts);

    // Requests received for `method` (all when empty), in arrival order.
    std::vector<Received> received(const std::string& method = std::string());
    int calls(const std::string& method);
    // Waits (bounded) until `method` has been received `count` times.
    bool waitForCalls(const std::string& method, int count,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    void clearReceived();

    static const std::vector<std::string>& operations();

  private:
    RpcReply answer(const RpcCall& call);

    TestRpcServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Mode m_default = kSuccess;
    std::map<std::string, Mode> m_modes;
    std::map<std::string, bson::BSONObj> m_answers;
    std::map<std::string, std::vector<bson::BSONObj>> m_parts;
    std::vector<Received> m_received;
};

}  // namespace testsupport
