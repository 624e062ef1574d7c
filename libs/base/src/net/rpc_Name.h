// Client of the name service, which maps tags to server addresses: servers register the
// address they listen on under their tag ("registerServer"), clients ask for the address
// of a tag ("requestServer") instead of carrying one in their configuration.
//
// Every operation has a blocking form, an asynchronous form ending in `_async` and a
// reply handler `on_...`; all of them reach the wire only through the four transport
// operations (`_request`, `_emitRequest`, `_subscribe`, `_emitSubscribe`), which use the
// RPC client given with `setClient`. Without a client every operation returns at once
// and does nothing: outputs keep their values and handlers are not called.
//
// Replies are decoded leniently: a key that is missing or of another type leaves the
// value as it was (blocking forms) or at its start value (handlers). Handlers run on the
// RPC client's dispatch strand; no exception leaves them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/BaseResult.h"
#include "utils/bson.h"

namespace net {

class RPCClient;

typedef long long r_int64;

class rpc_NameService_client {
  public:
    typedef boost::function<void(const bson::BSONObj& error)> ConnectHandler;
    typedef boost::function<void(bool success, const bson::BSONObj& error)> SuccessHandler;
    typedef boost::function<void(const std::string& address, const bson::BSONObj& error)>
        AddressHandler;
    typedef boost::function<void(const std::vector<std::string>& servers,
                                 const std::map<std::string, std::string>& tags,
                                 const bson::BSONObj& error)>
        TagInfoHandler;

    rpc_NameService_client();
    virtual ~rpc_NameService_client();
    rpc_NameService_client(const rpc_NameService_client&) = delete;
    rpc_NameService_client& operator=(const rpc_NameService_client&) = delete;

    // Transport. They need a client; the public operations test for one first.
    // The answer; throws the error document (bson::BSONObj) for an error answer.
    virtual bson::BSONObj _request(const std::string& method, const bson::BSONObj& params);
    virtual void _emitRequest(const std::string& method, const bson::BSONObj& params,
                              const CallbackFunc& callback);
    virtual bson::BSONObj _subscribe(const std::string& method, const bson::BSONObj& params,
                                     const CallbackFunc& callback, r_int64& id);
    virtual r_int64 _emitSubscribe(const std::string& method, const bson::BSONObj& params,
                                   const CallbackFunc& callback);

    // "connect": the RPC client's pseudo-method, answered on its connection events.
    virtual void connect(bson::BSONObj* reply);
    virtual void connect_async(const ConnectHandler& handler);
    virtual void on_connect(bson::BSONObj result, bson::BSONObj error, bool first,
                            const ConnectHandler& handler);

    virtual void disconnect(bool& success, bson::BSONObj* error);
    virtual void disconnect_async(const SuccessHandler& handler);
    virtual void on_disconnect(bson::BSONObj result, bson::BSONObj error, bool first,
                               const SuccessHandler& handler);

    virtual void registerServer(std::string tag, std::string address, bool& success,
                                bson::BSONObj* error);
    virtual void registerServer_async(std::string tag, std::string address,
                                      const SuccessHandler& handler);
    virtual void on_registerServer(bson::BSONObj result, bson::BSONObj error, bool first,
                                   const SuccessHandler& handler);

    virtual void unregisterServer(std::string tag, std::string address, bool& success,
                                  bson::BSONObj* error);
    virtual void unregisterServer_async(std::string tag, std::string address,
                                        const SuccessHandler& handler);
    virtual void on_unregisterServer(bson::BSONObj result, bson::BSONObj error, bool first,
                                     const SuccessHandler& handler);

    virtual void requestServer(std::string tag, std::string& address, bson::BSONObj* error);
    virtual void requestServer_async(std::string tag, const AddressHandler& handler);
    virtual void on_requestServer(bson::BSONObj result, bson::BSONObj error, bool first,
                                  const AddressHandler& handler);

    virtual void getTagInfo(std::string tag, std::vector<std::string>& servers,
                            std::map<std::string, std::string>& tags, bson::BSONObj* error);
    virtual void getTagInfo_async(std::string tag, const TagInfoHandler& handler);
    virtual void on_getTagInfo(bson::BSONObj result, bson::BSONObj error, bool first,
                               const TagInfoHandler& handler);

    // The RPC client connected to the name service (null: no name service).
    void setClient(const boost::shared_ptr<RPCClient>& client);
    boost::shared_ptr<RPCClient> getClient() const;
    bool hasClient() const { return static_cast<bool>(getClient()); }

  private:
    // Shared by the three operations answered with "success".
    void requestSuccess(const char* method, const bson::BSONObj& params, bool& success,
                        bson::BSONObj* error);
    void emitSuccess(const char* method, const bson::BSONObj& params,
                     void (rpc_NameService_client::*onReply)(bson::BSONObj, bson::BSONObj, bool,
                                                             const SuccessHandler&),
                     const SuccessHandler& handler);

    mutable std::mutex m_clientMutex;
    boost::shared_ptr<RPCClient> m_client;
};

}  // namespace net
