#include "libs/base/src/net/rpc_Name.h"

#include <utility>

#include <boost/bind/bind.hpp>

#include "libs/base/src/net/RPCClient.h"
#include "utils/QZError.h"

namespace net {

namespace {

// "success" counts only as a boolean true; an absent key leaves the value.
void readSuccess(const bson::BSONObj& answer, bool& success) {
    const bson::BSONElement e = answer.getField("success");
    if (!e.eoo()) {
        success = e.type() == bson::Bool && e.boolean();
    }
}

void readAddress(const bson::BSONObj& answer, std::string& address) {
    const bson::BSONElement e = answer.getField("address");
    if (e.type() == bson::String) {
        address = e.String();
    }
}

void readTagInfo(const bson::BSONObj& answer, std::vector<std::string>& servers,
                 std::map<std::string, std::string>& tags) {
    const bson::BSONElement s = answer.getField("servers");
    if (s.type() == bson::Array) {
        std::vector<std::string> list;
        bson::BSONObjIterator it(s.embeddedObject());
        while (it.more()) {
            const bson::BSONElement item = it.next();
            if (item.type() == bson::String) {
                list.push_back(item.String());
            }
        }
        servers.swap(list);
    }
    const bson::BSONElement t = answer.getField("tags");
    if (t.type() == bson::Object) {
        std::map<std::string, std::string> map;
        bson::BSONObjIterator it(t.embeddedObject());
        while (it.more()) {
            const bson::BSONElement item = it.next();
            if (item.type() == bson::String) {
                map[item.fieldName()] = item.String();
            }
        }
        tags.swap(map);
    }
}

bson::BSONObj tagParams(const std::string& tag) {
    bson::BSONObjBuilder b;
    b.append("tag", tag);
    return b.obj();
}

bson::BSONObj tagAddressParams(const std::string& tag, const std::string& address) {
    bson::BSONObjBuilder b;
    b.append("tag", tag);
    b.append("address", address);
    return b.obj();
}

}  // namespace

rpc_NameService_client::rpc_NameService_client() = default;

rpc_NameService_client::~rpc_NameService_client() = default;

void rpc_NameService_client::setClient(const boost::shared_ptr<RPCClient>& client) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_client = client;
}

boost::shared_ptr<RPCClient> rpc_NameService_client::getClient() const {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_client;
}

// The client is taken once per call: it may be replaced meanwhile. A call that finds
// none answers "not connected" instead of following a null pointer.
bson::BSONObj rpc_NameService_client::_request(const std::string& method,
                                               const bson::BSONObj& params) {
    const boost::shared_ptr<RPCClient> client = getClient();
    if (!client) {
        throw utils::QZError::makeErrorBson(200000);
    }
    return client->request(method, params, 0, 0);
}

void rpc_NameService_client::_emitRequest(const std::string& method, const bson::BSONObj& params,
                                          const CallbackFunc& callback) {
    if (const boost::shared_ptr<RPCClient> client = getClient()) {
        client->emitRequest(method, params, callback, 0, 0);
    }
}

bson::BSONObj rpc_NameService_client::_subscribe(const std::string& method,
                                                 const bson::BSONObj& params,
                                                 const CallbackFunc& callback, r_int64& id) {
    const boost::shared_ptr<RPCClient> client = getClient();
    if (!client) {
        throw utils::QZError::makeErrorBson(200000);
    }
    return client->subscribe(method, params, callback, id);
}

r_int64 rpc_NameService_client::_emitSubscribe(const std::string& method,
                                               const bson::BSONObj& params,
                                               const CallbackFunc& callback) {
    const boost::shared_ptr<RPCClient> client = getClient();
    return client ? client->emitSubscribe(method, params, callback) : 0;
}

// ------------------------------------------------------------------ connect

void rpc_NameService_client::connect(bson::BSONObj* reply) {
    if (!hasClient()) {
        return;
    }
    try {
        const bson::BSONObj answer = _request("connect", bson::BSONObj());
        if (reply) {
            *reply = answer.getOwned();
        }
    } catch (const bson::BSONObj& error) {
        if (reply) {
            *reply = error.getOwned();
        }
    }
}

void rpc_NameService_client::connect_async(const ConnectHandler& handler) {
    if (!hasClient()) {
        return;
    }
    _emitSubscribe("connect", bson::BSONObj(),
                   boost::bind(&rpc_NameService_client::on_connect, this, boost::placeholders::_1,
                               boost::placeholders::_2, boost::placeholders::_3, handler));
}

void rpc_NameService_client::on_connect(bson::BSONObj, bson::BSONObj error, bool,
                                        const ConnectHandler& handler) {
    if (handler) {
        try {
            handler(error);
        } catch (...) {
        }
    }
}

// ------------------------------------------------------------------ "success" operations

void rpc_NameService_client::requestSuccess(const char* method, const bson::BSONObj& params,
                                            bool& success, bson::BSONObj* error) {
    if (!hasClient()) {
        return;
    }
    try {
        readSuccess(_request(method, params), success);
    } catch (const bson::BSONObj& e) {
        if (error) {
            *error = e.getOwned();
        }
    }
}

void rpc_NameService_client::emitSuccess(
    const char* method, const bson::BSONObj& params,
    void (rpc_NameService_client::*onReply)(bson::BSONObj, bson::BSONObj, bool,
                                            const SuccessHandler&),
    const SuccessHandler& handler) {
    if (!hasClient()) {
        return;
    }
    _emitRequest(method, params,
                 boost::bind(onReply, this, boost::placeholders::_1, boost::placeholders::_2,
                             boost::placeholders::_3, handler));
}

namespace {

void callSuccess(const bson::BSONObj& result, const bson::BSONObj& error,
                 const rpc_NameService_client::SuccessHandler& handler) {
    bool success = false;
    try {
        if (isEmptyDocument(error)) {
            readSuccess(result, success);
        }
        if (handler) {
            handler(success, error);
        }
    } catch (...) {
    }
}

}  // namespace

void rpc_NameService_client::disconnect(bool& success, bson::BSONObj* error) {
    requestSuccess("disconnect", bson::BSONObj(), success, error);
}

void rpc_NameService_client::disconnect_async(const SuccessHandler& handler) {
    emitSuccess("disconnect", bson::BSONObj(), &rpc_NameService_client::on_disconnect, handler);
}

void rpc_NameService_client::on_disconnect(bson::BSONObj result, bson::BSONObj error, bool,
                                           const SuccessHandler& handler) {
    callSuccess(result, error, handler);
}

void rpc_NameService_client::registerServer(std::string tag, std::string address, bool& success,
                                            bson::BSONObj* error) {
    requestSuccess("registerServer", tagAddressParams(tag, address), success, error);
}

void rpc_NameService_client::registerServer_async(std::string tag, std::string address,
                                                  const SuccessHandler& handler) {
    emitSuccess("registerServer", tagAddressParams(tag, address),
                &rpc_NameService_client::on_registerServer, handler);
}

void rpc_NameService_client::on_registerServer(bson::BSONObj result, bson::BSONObj error, bool,
                                               const SuccessHandler& handler) {
    callSuccess(result, error, handler);
}

void rpc_NameService_client::unregisterServer(std::string tag, std::string address, bool& success,
                                              bson::BSONObj* error) {
    requestSuccess("unregisterServer", tagAddressParams(tag, address), success, error);
}

void rpc_NameService_client::unregisterServer_async(std::string tag, std::string address,
                                                    const SuccessHandler& handler) {
    emitSuccess("unregisterServer", tagAddressParams(tag, address),
                &rpc_NameService_client::on_unregisterServer, handler);
}

void rpc_NameService_client::on_unregisterServer(bson::BSONObj result, bson::BSONObj error, bool,
                                                 const SuccessHandler& handler) {
    callSuccess(result, error, handler);
}

// ------------------------------------------------------------------ requestServer

void rpc_NameService_client::requestServer(std::string tag, std::string& address,
                                           bson::BSONObj* error) {
    if (!hasClient()) {
        return;
    }
    try {
        readAddress(_request("requestServer", tagParams(tag)), address);
    } catch (const bson::BSONObj& e) {
        if (error) {
            *error = e.getOwned();
        }
    }
}

void rpc_NameService_client::requestServer_async(std::string tag, const AddressHandler& handler) {
    if (!hasClient()) {
        return;
    }
    _emitRequest(
        "requestServer", tagParams(tag),
        boost::bind(&rpc_NameService_client::on_requestServer, this, boost::placeholders::_1,
                    boost::placeholders::_2, boost::placeholders::_3, handler));
}

void rpc_NameService_client::on_requestServer(bson::BSONObj result, bson::BSONObj error, bool,
                                              const AddressHandler& handler) {
    try {
        std::string address;
        if (isEmptyDocument(error)) {
            readAddress(result, address);
        }
        if (handler) {
            handler(address, error);
        }
    } catch (...) {
    }
}

// ------------------------------------------------------------------ getTagInfo

void rpc_NameService_client::getTagInfo(std::string tag, std::vector<std::string>& servers,
                                        std::map<std::string, std::string>& tags,
                                        bson::BSONObj* error) {
    if (!hasClient()) {
        return;
    }
    try {
        readTagInfo(_request("getTagInfo", tagParams(tag)), servers, tags);
    } catch (const bson::BSONObj& e) {
        if (error) {
            *error = e.getOwned();
        }
    }
}

void rpc_NameService_client::getTagInfo_async(std::string tag, const TagInfoHandler& handler) {
    if (!hasClient()) {
        return;
    }
    _emitRequest("getTagInfo", tagParams(tag),
                 boost::bind(&rpc_NameService_client::on_getTagInfo, this, boost::placeholders::_1,
                             boost::placeholders::_2, boost::placeholders::_3, handler));
}

void rpc_NameService_client::on_getTagInfo(bson::BSONObj result, bson::BSONObj error, bool,
                                           const TagInfoHandler& handler) {
    try {
        std::vector<std::string> servers;
        std::map<std::string, std::string> tags;
        if (isEmptyDocument(error)) {
            readTagInfo(result, servers, tags);
        }
        if (handler) {
            handler(servers, tags, error);
        }
    } catch (...) {
    }
}

}  // namespace net
