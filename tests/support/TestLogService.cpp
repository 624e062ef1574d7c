#include "support/TestLogService.h"

#include <utility>

namespace testsupport {

const std::vector<std::string>& TestLogService::operations() {
    static const std::vector<std::string> names = {
        "writeLog",       "writeTopoInfo",       "queryTopoInfo", "writeReqStatis",
        "queryReqStatis", "writeRCViolationLog", "writeRespLog",  "updateUserInfo"};
    return names;
}

TestLogService::TestLogService(const RpcServerOptions& options) : m_server(options) {
    for (const std::string& name : operations()) {
        m_server.on(name, [this](const RpcCall& call) { return answer(call); });
    }
}

TestLogService::~TestLogService() {
    m_server.stop();
}

unsigned short TestLogService::start() {
    return m_server.start();
}

void TestLogService::stop() {
    m_server.stop();
}

unsigned short TestLogService::restart() {
    return m_server.restart();
}

void TestLogService::setMode(Mode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = mode;
    m_modes.clear();
}

void TestLogService::setMode(const std::string& method, Mode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modes[method] = mode;
}

void TestLogService::setAnswer(const std::string& method, const bson::BSONObj& fields) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[method] = fields.getOwned();
}

void TestLogService::setParts(const std::string& method, const std::vector<bson::BSONObj>& parts) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<bson::BSONObj>& owned = m_parts[method];
    owned.clear();
    for (const bson::BSONObj& part : parts) {
        owned.push_back(part.getOwned());
    }
}

std::vector<TestLogService::Received> TestLogService::received(const std::string& method) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Received> out;
    for (const Received& r : m_received) {
        if (method.empty() || r.method == method) {
            out.push_back(r);
        }
    }
    return out;
}

int TestLogService::calls(const std::string& method) {
    return static_cast<int>(received(method).size());
}

bool TestLogService::waitForCalls(const std::string& method, int count,
                                  std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        int n = 0;
        for (const Received& r : m_received) {
            n += r.method == method ? 1 : 0;
        }
        return n >= count;
    });
}

void TestLogService::clearReceived() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

RpcReply TestLogService::answer(const RpcCall& call) {
    Mode mode;
    bson::BSONObj extra;
    std::vector<bson::BSONObj> parts;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(Received{call.method, call.params.getOwned()});
        auto m = m_modes.find(call.method);
        mode = m == m_modes.end() ? m_default : m->second;
        auto a = m_answers.find(call.method);
        if (a != m_answers.end()) {
            extra = a->second;
        }
        auto p = m_parts.find(call.method);
        if (p != m_parts.end()) {
            parts = p->second;
        }
    }
    m_changed.notify_all();
    switch (mode) {
        case kSuccess: {
            bson::BSONObjBuilder b;
            b.appendElements(extra);
            if (!extra.hasField("success")) {
                b.append("success", true);
            }
            return RpcReply::result(b.obj());
        }
        case kFail:
            return RpcReply::result(BSON("success" << false));
        case kErrorStatus:
            return RpcReply::error(200100, "log service refused");
        case kStall:
            return RpcReply::none();
        case kDrop:
            if (call.connection) {
                call.connection->close();
            }
            return RpcReply::none();
        case kParts:
            if (parts.empty()) {
                parts = {BSON("last" << false), BSON("last" << true << "success" << true)};
            }
            return RpcReply::parts(parts);
    }
    return RpcReply::none();
}

}  // namespace testsupport
