#pragma once
// A third-party program (a proxy, a TLS terminator) run for one test on a
// loopback port: found on PATH, started with its arguments, waited for until it
// listens, and stopped by its process id when the object goes.
//
//   auto port = testsupport::freeLoopbackPort();
//   testsupport::ExternalProgram socks("microsocks", {"-i", "127.0.0.1", "-p", port});
//   if (!socks.available()) GTEST_SKIP() << socks.why();
//   ASSERT_TRUE(socks.waitListening(port)) << socks.output();

#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// A port nothing listens on at the moment of the call (bound to port 0 and
// released), for programs that cannot be told to choose their own.
unsigned short freeLoopbackPort();

// The path of `name` on PATH (and in /usr/sbin, /sbin); empty when absent.
std::string findProgram(const std::string& name);

class ExternalProgram {
  public:
    // Starts the program at once when it is installed; its standard output and
    // error go to a temporary file (output()).
    ExternalProgram(const std::string& name, const std::vector<std::string>& arguments);
    ~ExternalProgram();
    ExternalProgram(const ExternalProgram&) = delete;
    ExternalProgram& operator=(const ExternalProgram&) = delete;

    bool available() const { return m_pid > 0; }
    // Why the program is not running, for a test's skip message.
    const std::string& why() const { return m_why; }
    // True once 127.0.0.1:port accepts a connection (bounded wait); false when
    // the program ended or the wait ran out.
    bool waitListening(unsigned short port, int limitMs = 10000);
    // What the program wrote so far.
    std::string output() const;
    void stop();

  private:
    pid_t m_pid = -1;
    std::string m_why;
    std::string m_outputFile;
};

}  // namespace testsupport
