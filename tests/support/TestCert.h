#pragma once
// Throw-away TLS material for loopback tests, made at run time with the OpenSSL
// API in a fresh temporary directory that is removed again by the destructor.
//
// ca.pem / ca.key       a CA (EC P-256, self-signed)
// server.pem/server.key a server certificate issued by the CA, SAN localhost and 127.0.0.1
// wrong.pem / wrong.key a certificate issued by the CA for other.invalid and 10.0.0.1 only
// other_ca.pem          an unrelated CA that trusts none of the above
// self.pem / self.key   a self-signed server certificate, SAN localhost and 127.0.0.1
// expired.pem/.key      issued by the CA for localhost and 127.0.0.1, expired yesterday
// unreadable.key        a copy of server.key with mode 000
// dh.pem                DH parameters (ffdhe2048) for servers that want a DH file

#include <string>

namespace testsupport {

class TestCert {
  public:
    // Throws std::runtime_error when the material cannot be made.
    TestCert();
    ~TestCert();
    TestCert(const TestCert&) = delete;
    TestCert& operator=(const TestCert&) = delete;

    const std::string& dir() const { return m_dir; }
    std::string caFile() const { return m_dir + "/ca.pem"; }
    std::string caKeyFile() const { return m_dir + "/ca.key"; }
    std::string certFile() const { return m_dir + "/server.pem"; }
    std::string keyFile() const { return m_dir + "/server.key"; }
    std::string wrongHostCertFile() const { return m_dir + "/wrong.pem"; }
    std::string wrongHostKeyFile() const { return m_dir + "/wrong.key"; }
    std::string otherCaFile() const { return m_dir + "/other_ca.pem"; }
    std::string selfSignedCertFile() const { return m_dir + "/self.pem"; }
    std::string selfSignedKeyFile() const { return m_dir + "/self.key"; }
    std::string expiredCertFile() const { return m_dir + "/expired.pem"; }
    std::string expiredKeyFile() const { return m_dir + "/expired.key"; }
    std::string unreadableKeyFile() const { return m_dir + "/unreadable.key"; }
    std::string dhFile() const { return m_dir + "/dh.pem"; }

  private:
    std::string m_dir;
};

}  // namespace testsupport
