#include "kvi/api/order/CsvOrderLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

namespace {

namespace fs = boost::filesystem;

// Moments used below, written out by hand (seconds since 1970 UTC):
// 1704672000 = 2024-01-08 00:00:00 UTC.
const long long k0930_15_007 = 1704677415007000LL;   // 2024-01-08 09:30:15.007 UTC+8
const long long kMidnightJan9 = 1704729600000000LL;  // 2024-01-09 00:00:00.000 UTC+8
const long long k2330UtcJan8 = 1704756600000000LL;   // 2024-01-08 23:30 UTC = 01-09 07:30 UTC+8
const long long kOneDay = 86400000000LL;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Sets TZ for the life of the object.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) {
            m_old = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (m_had) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool m_had = false;
    std::string m_old;
};

class CsvOrderLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* base = std::getenv("KV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        fs::create_directories(root);
        std::string pattern = root + "/csvlog-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
    }
    void TearDown() override {
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
    }

    kvi::CsvOrderLog::MicrosClock clock() {
        return [this]() { return now.load(); };
    }

    std::string dir;
    std::atomic<long long> now{k0930_15_007};
};

TEST(CsvOrderLogFormat, TimeStampIsUtc8DateAndTimeWrittenTogetherThenMilliseconds) {
    struct Case {
        long long micros;
        const char* expected;
    } cases[] = {
        {k0930_15_007, "2024010893015,7"},
        {k0930_15_007 + 999, "2024010893015,7"},  // microseconds are cut, not rounded
        {1704677415999999LL, "2024010893015,999"},
        {kMidnightJan9, "202401090,0"},
        {kMidnightJan9 + 5120000, "202401095,120"},  // 00:00:05.120
        {kMidnightJan9 - 1000, "20240108235959,999"},
        {k2330UtcJan8, "2024010973000,0"},
        {1704729600000000LL + 10 * 3600000000LL + 60000000, "20240109100100,0"},  // 10:01:00
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvi::CsvOrderLog::timeStamp(c.micros), c.expected) << c.micros;
    }
}

TEST(CsvOrderLogFormat, DirectoryIsBesideTheConfigurationDirectory) {
    struct Case {
        const char* config;
        const char* expected;
    } cases[] = {
        {"/opt/app/config", "/opt/app/userdata/csv"},
        {"/opt/app/config/", "/opt/app/config/userdata/csv"},  // trailing separator: inside
        {"./config", "./userdata/csv"},
        {"run/cfg", "run/userdata/csv"},
        {"config", "userdata/csv"},  // no parent: the working directory, never the root
        {"", "userdata/csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvi::CsvOrderLog::directoryFor(c.config), c.expected) << c.config;
    }
}

TEST(CsvOrderLogFormat, FileNameCarriesTheLocalDate) {
    const long long seconds = k2330UtcJan8 / 1000000;
    {
        ScopedTz tz("UTC0");
        EXPECT_EQ(kvi::CsvOrderLog::fileNameFor(seconds), "apiData_20240108.csv");
    }
    {
        ScopedTz tz("CST-8");
        EXPECT_EQ(kvi::CsvOrderLog::fileNameFor(seconds), "apiData_20240109.csv");
    }
    {
        ScopedTz tz("EST5");
        EXPECT_EQ(kvi::CsvOrderLog::fileNameFor(seconds), "apiData_20240108.csv");
    }
}

kvi::COrderDetail sampleOrderDetail() {
    kvi::COrderDetail d;
    std::strcpy(d.m_strAccountID, "880001");
    d.m_nBrokerType = 2;
    std::strcpy(d.m_strExchangeID, "SH");
    std::strcpy(d.m_strInstrumentID, "600000");
    d.m_dLimitPrice = 10.5;
    std::strcpy(d.m_strOrderSysID, "S1");
    d.m_nVolumeTraded = 100;
    d.m_nVolumeTotalOriginal = 300;
    d.m_dFrozenMargin = 0.0;
    d.m_dFrozenCommission = 1.5;
    d.m_dTradedPrice = 10.25;
    d.m_dTradeAmount = 1025.0;
    d.m_nErrorID = 0;
    std::strcpy(d.m_strInsertDate, "20240108");
    std::strcpy(d.m_strInsertTime, "093015");
    d.m_nCommandID = 42;
    d.m_nOrderPriceType = 11;
    d.m_nDirection = 48;
    d.m_nOffsetFlag = 48;
    d.m_nHedgeFlag = 49;
    d.m_nOrderSubmitStatus = 51;
    d.m_nOrderStatus = 50;
    d.m_eEntrustType = 48;
    d.m_eCoveredFlag = 0;
    std::strcpy(d.m_strRemark, "r1");
    std::strcpy(d.m_strInstrumentName, "浦发银行");
    std::strcpy(d.m_strAccountKey, "1234");
    return d;
}

kvi::CDealDetail sampleDeal() {
    kvi::CDealDetail d;
    std::strcpy(d.m_strAccountID, "880001");
    d.m_nBrokerType = 2;
    std::strcpy(d.m_strExchangeID, "SZ");
    std::strcpy(d.m_strInstrumentID, "000001");
    std::strcpy(d.m_strTradeID, "T1");
    std::strcpy(d.m_strOrderSysID, "S9");
    d.m_dPrice = 10.5;
    d.m_nVolume = 200;
    std::strcpy(d.m_strTradeDate, "20240108");
    std::strcpy(d.m_strTradeTime, "09:30:15");
    d.m_dComssion = 5.25;
    d.m_dTradeAmount = 2100.0;
    d.m_nCommandID = 42;
    d.m_nDirection = 48;
    d.m_nOffsetFlag = 48;
    d.m_nHedgeFlag = 49;
    d.m_nOrderPriceType = 11;
    d.m_eEntrustType = 48;
    d.m_eCoveredFlag = 0;
    std::strcpy(d.m_strRemark, "r");
    std::strcpy(d.m_strInstrumentName, "平安银行");
    std::strcpy(d.m_strAccountKey, "k1");
    return d;
}

TEST(CsvOrderLogFormat, OrderDetailLine) {
    EXPECT_EQ(
        kvi::CsvOrderLog::orderDetailLine(sampleOrderDetail()),
        "  onRtnOrderDetail  accountID:880001,  accountType:2,  exchangID:SH,  productID:,  "
        "instrumentID:600000,  limitPrice:10.5,  orderSysID:S1,  trtradedVolume:100,  "
        "totalVolume:300,  frozeMargin:0,  frozenCommission:1.5,  averagePrice:10.25,  "
        "tradeAmount:1025,  errorID:0,  errorMsg:,  inserDate:20240108,  insertTime:093015,  "
        "orderID:42,  orderPriceType:11,  direction:48,  offsetFlag:48,  hedgeFlag:49,  "
        "orderSubmitStatus:51,  orderStatus:50,  entrustType:48,  coveredFlag:0,  remark:r1,  "
        "cancelInfo:,  instrumnetName:浦发银行,  accountKey:1234\n");
}

TEST(CsvOrderLogFormat, OrderDetailLineOfAFreshStruct) {
    EXPECT_EQ(kvi::CsvOrderLog::orderDetailLine(kvi::COrderDetail()),
              "  onRtnOrderDetail  accountID:,  accountType:0,  exchangID:,  productID:,  "
              "instrumentID:,  limitPrice:1.79769e+308,  orderSysID:,  trtradedVolume:2147483647,  "
              "totalVolume:2147483647,  frozeMargin:0,  frozenCommission:0,  "
              "averagePrice:1.79769e+308,  tradeAmount:0,  errorID:0,  errorMsg:,  inserDate:,  "
              "insertTime:,  orderID:-1,  orderPriceType:0,  direction:0,  offsetFlag:0,  "
              "hedgeFlag:0,  orderSubmitStatus:0,  orderStatus:255,  entrustType:48,  "
              "coveredFlag:0,  remark:,  cancelInfo:,  instrumnetName:,  accountKey:\n");
}

TEST(CsvOrderLogFormat, DealLineHasTheSeparatorTwiceAfterTheAmount) {
    EXPECT_EQ(kvi::CsvOrderLog::dealLine(sampleDeal()),
              "  onRtnDealDetail  accountID:880001,  accountType:2,  exchangID:SZ,  productID:,  "
              "instrumentID:000001,  tradeID:T1,  orderSysID:S9,  averagePrice:10.5,  volume:200,  "
              "tradeDate:20240108,  tradeTime:09:30:15,  comssion:5.25,  amount:2100,  ,  "
              "orderID:42,  direction:48,  offsetFlag:48,  hedgeFlag:49,  orderPriceType:11,  "
              "entrustType:48,  coveredFlag:0,  remark:r,  instrumnetName:平安银行,  "
              "accountKey:k1\n");
}

TEST(CsvOrderLogFormat, DoublesInTheStreamDefaultNotation) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {10.5, "10.5"},
        {1234567.0, "1.23457e+06"},
        {100.0, "100"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-3.25, "-3.25"},
        {DBL_MAX, "1.79769e+308"},
        {123456.0, "123456"},
        {10.123456789, "10.1235"},
    };
    for (const Case& c : cases) {
        kvi::CDealDetail d;
        d.m_dPrice = c.value;
        std::string line = kvi::CsvOrderLog::dealLine(d);
        std::string expected = std::string(",  averagePrice:") + c.text + ",  volume:";
        EXPECT_NE(line.find(expected), std::string::npos) << c.text << " in " << line;
    }
}

// A global locale that groups digits must not reach the log's numbers.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return '\''; }
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ';'; }
};

TEST(CsvOrderLogFormat, NumbersIgnoreTheGlobalLocale) {
    std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    kvi::CDealDetail d = sampleDeal();
    d.m_dTradeAmount = 1234567.5;
    d.m_nVolume = 1000000;
    d.m_dPrice = 12345.5;
    std::string line = kvi::CsvOrderLog::dealLine(d);
    std::locale::global(previous);
    EXPECT_NE(line.find(",  volume:1000000,  "), std::string::npos) << line;
    EXPECT_NE(line.find(",  amount:1.23457e+06,  ,  "), std::string::npos) << line;
    EXPECT_NE(line.find(",  averagePrice:12345.5,  "), std::string::npos) << line;
}

TEST(CsvOrderLogFormat, TextWithoutTerminatorStopsAtItsArray) {
    kvi::CDealDetail d;
    std::memset(d.m_strExchangeID, 'E', sizeof(d.m_strExchangeID));  // no NUL at all
    std::string line = kvi::CsvOrderLog::dealLine(d);
    EXPECT_NE(line.find(",  exchangID:" + std::string(sizeof(d.m_strExchangeID), 'E') +
                        ",  productID:,  "),
              std::string::npos)
        << line;
}

TEST_F(CsvOrderLogTest, WritesTheGoldenLineIntoTheDatedFileBesideTheConfiguration) {
    ScopedTz tz("UTC0");
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    const std::string expectedPath = dir + "/userdata/csv/apiData_20240108.csv";
    EXPECT_EQ(log.path(), expectedPath);
    EXPECT_TRUE(fs::is_directory(dir + "/userdata/csv"));

    log.write("  x\n");
    now = kMidnightJan9;
    log.write("  y\n");
    // Flushed at once: the file holds the lines while the log is still open.
    EXPECT_EQ(readFile(expectedPath), "2024010893015,7  x\n202401090,0  y\n");
}

TEST_F(CsvOrderLogTest, TrailingSeparatorPutsTheDirectoryInsideTheConfiguration) {
    ScopedTz tz("UTC0");
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config/"));
    EXPECT_EQ(log.path(), dir + "/config/userdata/csv/apiData_20240108.csv");
}

TEST_F(CsvOrderLogTest, LocalDateNamesTheFileWhileLinesCarryUtc8) {
    ScopedTz tz("UTC0");
    now = k2330UtcJan8;
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    log.write("  a\n");
    now = k2330UtcJan8 + 2 * kOneDay;  // days later: still the same file
    log.write("  b\n");
    EXPECT_EQ(log.path(), dir + "/userdata/csv/apiData_20240108.csv");
    EXPECT_EQ(readFile(dir + "/userdata/csv/apiData_20240108.csv"),
              "2024010973000,0  a\n2024011173000,0  b\n");
}

TEST_F(CsvOrderLogTest, LaterStartUpsKeepTheFileOfTheFirst) {
    ScopedTz tz("UTC0");
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/one/config"));
    now = k0930_15_007 + 3 * kOneDay;
    ASSERT_TRUE(log.openIfClosed(dir + "/two/config"));
    log.write("  z\n");
    EXPECT_EQ(log.path(), dir + "/one/userdata/csv/apiData_20240108.csv");
    EXPECT_EQ(readFile(dir + "/one/userdata/csv/apiData_20240108.csv"), "2024011193015,7  z\n");
    EXPECT_FALSE(fs::exists(dir + "/two/userdata"));
}

TEST_F(CsvOrderLogTest, AppendsToExistingContentAndReopensAfterCloseUnderTheNewDate) {
    ScopedTz tz("UTC0");
    fs::create_directories(dir + "/userdata/csv");
    {
        std::ofstream old(dir + "/userdata/csv/apiData_20240108.csv");
        old << "earlier\n";
    }
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    log.write("  a\n");
    log.close();
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(log.path(), "");
    log.write("  lost\n");  // closed: dropped

    now = k0930_15_007 + kOneDay;
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    log.write("  b\n");
    EXPECT_EQ(readFile(dir + "/userdata/csv/apiData_20240108.csv"),
              "earlier\n2024010893015,7  a\n");
    EXPECT_EQ(readFile(dir + "/userdata/csv/apiData_20240109.csv"), "2024010993015,7  b\n");
}

TEST_F(CsvOrderLogTest, DirectoryThatCannotBeMadeLeavesTheLogClosed) {
    {
        std::ofstream blocker(dir + "/blocker");  // a file where a directory must go
        blocker << "x";
    }
    kvi::CsvOrderLog log(clock());
    EXPECT_FALSE(log.openIfClosed(dir + "/blocker/sub/config"));
    EXPECT_FALSE(log.isOpen());
    log.write("  nowhere\n");  // no crash, nothing written
    EXPECT_EQ(readFile(dir + "/blocker"), "x");

    // The csv name itself taken by a directory: the file cannot be opened.
    fs::create_directories(dir + "/userdata/csv/apiData_20240108.csv");
    ScopedTz tz("UTC0");
    EXPECT_FALSE(log.openIfClosed(dir + "/config"));
    EXPECT_FALSE(log.isOpen());
}

TEST_F(CsvOrderLogTest, ConcurrentWritersNeverInterleaveLines) {
    ScopedTz tz("UTC0");
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    const int kThreads = 4;
    const int kLines = 300;
    const std::string filler(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, &filler, t]() {
            for (int i = 0; i < kLines; ++i) {
                log.write("  t" + std::to_string(t) + "-" + std::to_string(i) + filler + "\n");
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::vector<std::string> lines = splitLines(readFile(log.path()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        const std::string prefix = "2024010893015,7  t";
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        size_t dash = line.find('-', prefix.size());
        ASSERT_NE(dash, std::string::npos) << line;
        int t = std::stoi(line.substr(prefix.size(), dash - prefix.size()));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Each writer's lines stay whole and in its own order.
        EXPECT_EQ(line, prefix + std::to_string(t) + "-" + std::to_string(next[t]) + filler);
        ++next[t];
    }
}

TEST_F(CsvOrderLogTest, CloseWhileOthersWriteCutsNoLine) {
    ScopedTz tz("UTC0");
    kvi::CsvOrderLog log(clock());
    ASSERT_TRUE(log.openIfClosed(dir + "/config"));
    const std::string path = log.path();
    const std::string body(200, 'q');
    std::atomic<bool> go{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&]() {
            while (go) {
                log.write("  " + body + "\n");
            }
        });
    }
    while (splitLines(readFile(path)).size() < 50) {
        std::this_thread::yield();
    }
    log.close();
    go = false;
    for (auto& th : threads) {
        th.join();
    }
    for (const std::string& line : splitLines(readFile(path))) {
        EXPECT_EQ(line, "2024010893015,7  " + body);
    }
}

TEST(CsvOrderLogProcess, OneInstanceForTheProcess) {
    EXPECT_EQ(&kvi::CsvOrderLog::instance(), &kvi::CsvOrderLog::instance());
    EXPECT_FALSE(kvi::CsvOrderLog::instance().isOpen());  // nothing opens it but a start-up
}

}  // namespace
