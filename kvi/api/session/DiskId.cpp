#include "kvi/api/session/DiskId.h"

#include <fcntl.h>
#include <linux/hdreg.h>
#include <poll.h>
#include <scsi/sg.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace kvi {

namespace {

const char* const kFallbackSerial = "ab123456";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Runs a program with fixed arguments and returns what it wrote on its standard output
// (at most 1 MiB, for at most 10 seconds; a program that runs longer is killed). Its
// standard error goes nowhere. Empty when the program cannot be started.
std::string runProgram(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::string();
    }
    // Everything the child needs is made before the fork: after it, only calls that are
    // safe in a copy of a multi-threaded process may run.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string();
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    const size_t limit = 1 << 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p = {fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        if (output.size() < limit) {
            output.append(buffer, std::min(static_cast<size_t>(n), limit - output.size()));
        }
    }
    close(fds[0]);
    if (timedOut) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

std::string linesContaining(const std::string& text, const std::string& needle) {
    std::string out;
    for (const std::string& line : lines(text)) {
        if (line.find(needle) != std::string::npos) {
            out += line;
            out += '\n';
        }
    }
    return out;
}

}  // namespace

bool is_safe_device_name(const std::string& device) {
    if (device.size() <= 5 || device.compare(0, 5, "/dev/") != 0) {
        return false;
    }
    for (size_t i = 5; i < device.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(device[i]);
        if (!std::isalnum(c) && c != '/' && c != '_' && c != '.' && c != '-') {
            return false;
        }
    }
    return device.find("..") == std::string::npos;
}

void trim_serial(const void* bytes, unsigned long length, std::string& serial) {
    const char* p = static_cast<const char*>(bytes);
    unsigned long begin = 0;
    while (begin < length && isBlank(p[begin])) {
        ++begin;
    }
    unsigned long end = length;
    while (end > begin && (isBlank(p[end - 1]) || p[end - 1] == '\0')) {
        --end;
    }
    if (end > begin) {
        serial.assign(p + begin, end - begin);
    }
}

void get_serial_from_text(const std::string& text, const char* key, std::string& serial) {
    serial.clear();
    const std::string k = key;
    for (std::string line : lines(text)) {
        if (line.size() > 4095) {
            line.resize(4095);
        }
        const size_t at = line.find(k);
        if (at == std::string::npos) {
            continue;
        }
        size_t begin = at + k.size();
        while (begin < line.size() && isBlank(line[begin])) {
            ++begin;
        }
        size_t end = line.find(',', begin);
        if (end == std::string::npos) {
            end = line.size();
        }
        while (end > begin && isBlank(line[end - 1])) {
            --end;
        }
        if (end > begin) {
            serial = line.substr(begin, end - begin);
            return;
        }
    }
}

void get_serial(const char* file, const char* key, std::string& serial) {
    serial.clear();
    std::ifstream in(file);
    if (!in) {
        return;
    }
    std::stringstream all;
    all << in.rdbuf();
    get_serial_from_text(all.str(), key, serial);
}

bool get_disk_name_from(const std::string& mountTable, std::string& name) {
    std::ifstream in(mountTable);
    std::string line;
    while (in && std::getline(in, line)) {
        size_t pos = 0;
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        const size_t blank = line.find(' ', pos);
        if (blank == std::string::npos) {
            continue;
        }
        std::string device = line.substr(pos, blank - pos);
        size_t mount = blank;
        while (mount < line.size() && isBlank(line[mount])) {
            ++mount;
        }
        if (line.compare(mount, 2, "/ ") != 0) {
            continue;
        }
        while (!device.empty() && std::isdigit(static_cast<unsigned char>(device.back()))) {
            device.pop_back();
        }
        name = device;
        return true;
    }
    return false;
}

bool get_disk_name(std::string& name) {
    return get_disk_name_from("/etc/mtab", name);
}

bool get_disk_serial_by_way_1(const std::string& device, std::string& serial) {
    serial.clear();
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char identity[512] = {0};
    if (ioctl(fd, HDIO_GET_IDENTITY, identity) == 0) {
        trim_serial(identity + 20, 20, serial);
    }
    close(fd);
    return !serial.empty();
}

bool get_disk_serial_by_way_2(const std::string& device, std::string& serial) {
    serial.clear();
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int version = 0;
    if (ioctl(fd, SG_GET_VERSION_NUM, &version) == 0 && version >= 30000) {
        unsigned char command[6] = {0x12, 0x01, 0x80, 0x00, 0xFF, 0x00};
        unsigned char answer[255] = {0};
        unsigned char sense[32] = {0};
        sg_io_hdr_t io;
        std::memset(&io, 0, sizeof(io));
        io.interface_id = 'S';
        io.cmdp = command;
        io.cmd_len = sizeof(command);
        io.dxferp = answer;
        io.dxfer_len = sizeof(answer);
        io.dxfer_direction = SG_DXFER_FROM_DEV;
        io.sbp = sense;
        io.mx_sb_len = sizeof(sense);
        io.timeout = 5000;
        if (ioctl(fd, SG_IO, &io) == 0 && (io.info & SG_INFO_OK_MASK) == SG_INFO_OK) {
            // The page length in byte 3 never reaches past the answer buffer.
            const unsigned long length = std::min<unsigned long>(answer[3], sizeof(answer) - 4);
            trim_serial(answer + 4, length, serial);
        }
    }
    close(fd);
    return !serial.empty();
}

bool get_disk_serial_by_way_3(const std::string& device, std::string& serial) {
    serial.clear();
    if (!is_safe_device_name(device)) {
        return false;
    }
    const std::string output = runProgram({"hdparm", "-i", device});
    get_serial_from_text(linesContaining(output, "SerialNo"), "SerialNo=", serial);
    return !serial.empty();
}

bool get_disk_serial_by_way_4(std::string& serial) {
    serial.clear();
    const std::string output = runProgram({"lshw", "-class", "disk"});
    get_serial_from_text(linesContaining(output, "serial"), "serial:", serial);
    return !serial.empty();
}

std::string first_filesystem_uuid(const std::string& blkidOutput) {
    static const std::regex kinds("ext|swap|xfs", std::regex::extended);
    for (const std::string& line : lines(blkidOutput)) {
        if (!std::regex_search(line, kinds)) {
            continue;
        }
        // Second blank-separated field; consecutive blanks delimit empty fields.
        const size_t first = line.find(' ');
        if (first == std::string::npos) {
            return std::string();
        }
        const size_t second = line.find(' ', first + 1);
        const std::string field = line.substr(
            first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        const size_t quote = field.find('"');
        if (quote == std::string::npos) {
            return field;
        }
        const size_t close = field.find('"', quote + 1);
        return field.substr(quote + 1,
                            close == std::string::npos ? std::string::npos : close - quote - 1);
    }
    return std::string();
}

bool get_disk_serial_by_way_5(std::string& serial) {
    serial.clear();
    std::string value = first_filesystem_uuid(runProgram({"blkid"}));
    if (value.size() > 4094) {
        value.resize(4094);
    }
    if (!value.empty() && value.find("blkid") == std::string::npos &&
        value.find("command not found") == std::string::npos) {
        serial = value;
    }
    return !serial.empty();
}

std::string getDiskId() {
    static const std::string diskId = [] {
        std::string serial;
        if (getuid() == 0) {
            std::string device;
            if (get_disk_name(device)) {
                get_disk_serial_by_way_1(device, serial) ||
                    get_disk_serial_by_way_2(device, serial) ||
                    get_disk_serial_by_way_3(device, serial);
            }
            if (serial.empty()) {
                get_disk_serial_by_way_4(serial);
            }
            if (serial.empty()) {
                get_disk_serial_by_way_5(serial);
            }
        }
        return serial.empty() ? std::string(kFallbackSerial) : serial;
    }();
    return diskId;
}

}  // namespace kvi
