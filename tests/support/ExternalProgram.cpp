#include "support/ExternalProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "support/TestProxy.h"

namespace testsupport {

unsigned short freeLoopbackPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

std::string findProgram(const std::string& name) {
    std::string path = "/usr/sbin:/sbin";
    if (const char* env = ::getenv("PATH")) {
        path = std::string(env) + ":" + path;
    }
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

ExternalProgram::ExternalProgram(const std::string& name,
                                 const std::vector<std::string>& arguments) {
    const std::string path = findProgram(name);
    if (path.empty()) {
        m_why = name + " is not installed (scripts/setup.sh installs it)";
        return;
    }
    char templ[] = "/tmp/kvprog.XXXXXX";
    const int fd = ::mkstemp(templ);
    if (fd < 0) {
        m_why = "no temporary file for the output of " + name;
        return;
    }
    m_outputFile = templ;
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fd);
    if (pid < 0) {
        m_why = std::string("cannot start ") + name + ": " + std::strerror(errno);
        return;
    }
    m_pid = pid;
}

ExternalProgram::~ExternalProgram() {
    stop();
    if (!m_outputFile.empty()) {
        ::unlink(m_outputFile.c_str());
    }
}

void ExternalProgram::stop() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
}

bool ExternalProgram::waitListening(unsigned short port, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_why = "the program ended: " + output();
            return false;
        }
        const int fd = connectLoopback("127.0.0.1", port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string ExternalProgram::output() const {
    std::ifstream in(m_outputFile);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace testsupport
