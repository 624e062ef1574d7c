// The client endpoint: a list of servers, a rotation over them, one current
// connection made synchronously or asynchronously (optionally through a proxy),
// and a retry every few seconds after a failed attempt or a lost connection.
//
// Always owned by a boost::shared_ptr: every posted attempt and completion holds
// the client through one. The reconnection timer holds it weakly only, so a
// client its owner has let go stops retrying instead of living on by itself.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/NetManager.h"
#include "libs/base/src/net/ProxyHelper.h"

namespace net {

class NetConnection;

class NetClient : public NetManager, public boost::enable_shared_from_this<NetClient> {
  public:
    typedef std::vector<std::pair<std::string, unsigned short>> ServerList;

    NetClient(boost::asio::io_service& ioService, const std::string& host, unsigned short port);
    // "host:port" entries separated by ";" or ",".
    NetClient(boost::asio::io_service& ioService, const std::string& servers);
    NetClient(boost::asio::io_service& ioService, ServerList& servers);
    ~NetClient() override;

    void onConnectionMade(boost::shared_ptr<NetConnection> conn) override;
    void onConnectionError(const boost::system::error_code& ec,
                           boost::shared_ptr<NetConnection> conn) override;
    void onPackageReceived(const NetPackageHeader& header, const unsigned char* payload,
                           const size_t& payloadLength,
                           boost::shared_ptr<NetConnection> conn) override;
    void onDataSend(size_t length, boost::shared_ptr<NetConnection> conn) override;
    boost::shared_ptr<NetConnection> createConnection() override;
    bool start(bool async) override;
    bool stop() override;
    virtual bool isConnected();

    void setServerList(const std::string& servers);
    void setServerList(ServerList& servers);
    ServerList getServerList();
    void clearServerList();
    void setServerListSelectMode(int mode) { m_selectMode = mode; }
    void setProxy(const ProxyInfo& proxy);
    std::string getServerIp();
    unsigned short getServerPort() { return m_serverPort; }
    boost::shared_ptr<NetConnection> getConnection();

    // Without a current connection nothing is sent and the result is false.
    bool sendData(const unsigned char* data, int length, bool async);
    bool sendData(std::vector<unsigned char>& bytes, int length, bool async);
    bool sendData(const char* data, int length, bool async);
    // One blocking read on the current connection; 0 without one.
    size_t recvDataSync(char* buffer, size_t length);

    void startConnectAsync();
    void startConnectSync();
    void handleConnect(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> conn);
    void reconnect(int seconds);
    void onReconnectTimer(const boost::system::error_code& ec);

    // Copied into the CRC mode of every connection the default factory makes.
    void setInitialCrcMode(unsigned char mode) { m_initialCrcMode = mode; }
    unsigned char initialCrcMode() const { return m_initialCrcMode; }

  protected:
    // Picks the target of the next attempt and makes `conn` the current
    // connection; under the client mutex.
    void chooseServer(const boost::shared_ptr<NetConnection>& conn, std::string& host,
                      unsigned short& port);
    // The code an exception from an attempt is reported with.
    static boost::system::error_code exceptionCode();
    static boost::system::error_code noConnectionCode();

    boost::asio::io_service& m_ioService;
    boost::shared_ptr<NetConnection> m_connection;
    std::string m_serverIp;
    unsigned short m_serverPort = 0;
    boost::asio::deadline_timer m_reconnectTimer;
    ProxyInfo m_proxyInfo;
    std::recursive_mutex m_mutex;
    unsigned char m_initialCrcMode = 0;
    ServerList m_serverList;
    int m_serverIndex = 0;
    int m_selectMode = 1;
};

}  // namespace net
