#include "kvi/api/order/CsvOrderLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <locale>
#include <sstream>

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>

#include "kvi/structs/TranslatorUtil.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

// Builds "label:value" items joined by a comma and two blanks. Numbers always in the classic
// notation: the login pushes change the process's global locale.
class LineBuilder {
  public:
    explicit LineBuilder(const std::string& head) {
        m_out.imbue(std::locale::classic());
        m_out << head;
    }
    template <typename T>
    LineBuilder& item(const char* label, const T& value) {
        m_out << ",  " << label << value;
        return *this;
    }
    LineBuilder& emptyItem() {
        m_out << ",  ";
        return *this;
    }
    std::string finish() {
        m_out << '\n';
        return m_out.str();
    }

  private:
    std::ostringstream m_out;
};

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CsvOrderLog::CsvOrderLog() : m_clock(&CsvOrderLog::systemMicros) {}

CsvOrderLog::CsvOrderLog(MicrosClock clock)
    : m_clock(clock ? std::move(clock) : MicrosClock(&CsvOrderLog::systemMicros)) {}

CsvOrderLog::~CsvOrderLog() {
    close();
}

CsvOrderLog& CsvOrderLog::instance() {
    // Never destroyed: API objects may still write while static destructors run.
    static CsvOrderLog* log = new CsvOrderLog();
    return *log;
}

long long CsvOrderLog::systemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string CsvOrderLog::directoryFor(const std::string& configPath) {
    boost::filesystem::path parent = boost::filesystem::path(configPath).parent_path();
    if (parent.empty()) {
        // Without a parent the directory would otherwise land at the file-system root.
        return "userdata/csv";
    }
    return parent.string() + "/userdata/csv";
}

std::string CsvOrderLog::fileNameFor(long long seconds) {
    return "apiData_" + std::to_string(utils::secondsToDate(seconds)) + ".csv";
}

std::string CsvOrderLog::timeStamp(long long micros) {
    // One reading gives both the second and the milliseconds, so a line written across a
    // second boundary never pairs the new second with the old milliseconds.
    long long seconds = floorDiv(micros, 1000000);
    long long millis = (micros - seconds * 1000000) / 1000;
    int date = 0;
    int time = 0;
    utils::d8_secondToDateTime(seconds, date, time);
    return std::to_string(date) + std::to_string(time) + "," + std::to_string(millis);
}

bool CsvOrderLog::openIfClosed(const std::string& configPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stream.is_open()) {
        return true;
    }
    std::string dir = directoryFor(configPath);
    boost::system::error_code ec;
    boost::filesystem::create_directories(dir, ec);
    if (ec || !boost::filesystem::is_directory(dir, ec)) {
        QZ_LOG_ERROR("CSV order log: cannot create directory {0}: {1}", dir,
                     ec ? ec.message() : std::string("not a directory"));
        return false;
    }
    std::string file = dir + "/" + fileNameFor(floorDiv(m_clock(), 1000000));
    m_stream.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_stream.is_open()) {
        QZ_LOG_ERROR("CSV order log: cannot open {0}: {1}", file, std::strerror(errno));
        return false;
    }
    m_path = file;
    return true;
}

bool CsvOrderLog::isOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stream.is_open();
}

std::string CsvOrderLog::path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stream.is_open() ? m_path : std::string();
}

void CsvOrderLog::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stream.is_open()) {
        m_stream.close();
    }
    m_path.clear();
}

void CsvOrderLog::write(const std::string& text) {
    std::string line = timeStamp(m_clock());
    line += text;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stream.is_open()) {
        return;
    }
    m_stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_stream.flush();
}

std::string CsvOrderLog::orderDetailLine(const COrderDetail& d) {
    std::string head = "  onRtnOrderDetail  accountID:" + fieldText(d.m_strAccountID);
    LineBuilder rest(head);
    rest.item("accountType:", d.m_nBrokerType)
        .item("exchangID:", fieldText(d.m_strExchangeID))
        .item("productID:", fieldText(d.m_strProductID))
        .item("instrumentID:", fieldText(d.m_strInstrumentID))
        .item("limitPrice:", d.m_dLimitPrice)
        .item("orderSysID:", fieldText(d.m_strOrderSysID))
        .item("trtradedVolume:", d.m_nVolumeTraded)
        .item("totalVolume:", d.m_nVolumeTotalOriginal)
        .item("frozeMargin:", d.m_dFrozenMargin)
        .item("frozenCommission:", d.m_dFrozenCommission)
        .item("averagePrice:", d.m_dTradedPrice)
        .item("tradeAmount:", d.m_dTradeAmount)
        .item("errorID:", d.m_nErrorID)
        .item("errorMsg:", fieldText(d.m_strErrorMsg))
        .item("inserDate:", fieldText(d.m_strInsertDate))
        .item("insertTime:", fieldText(d.m_strInsertTime))
        .item("orderID:", d.m_nCommandID)
        .item("orderPriceType:", d.m_nOrderPriceType)
        .item("direction:", d.m_nDirection)
        .item("offsetFlag:", d.m_nOffsetFlag)
        .item("hedgeFlag:", d.m_nHedgeFlag)
        .item("orderSubmitStatus:", d.m_nOrderSubmitStatus)
        .item("orderStatus:", d.m_nOrderStatus)
        .item("entrustType:", d.m_eEntrustType)
        .item("coveredFlag:", d.m_eCoveredFlag)
        .item("remark:", fieldText(d.m_strRemark))
        .item("cancelInfo:", fieldText(d.m_strCancelInfo))
        .item("instrumnetName:", fieldText(d.m_strInstrumentName))
        .item("accountKey:", fieldText(d.m_strAccountKey));
    return rest.finish();
}

std::string CsvOrderLog::dealLine(const CDealDetail& d) {
    std::string head = "  onRtnDealDetail  accountID:" + fieldText(d.m_strAccountID);
    LineBuilder b(head);
    b.item("accountType:", d.m_nBrokerType)
        .item("exchangID:", fieldText(d.m_strExchangeID))
        .item("productID:", fieldText(d.m_strProductID))
        .item("instrumentID:", fieldText(d.m_strInstrumentID))
        .item("tradeID:", fieldText(d.m_strTradeID))
        .item("orderSysID:", fieldText(d.m_strOrderSysID))
        .item("averagePrice:", d.m_dPrice)
        .item("volume:", d.m_nVolume)
        .item("tradeDate:", fieldText(d.m_strTradeDate))
        .item("tradeTime:", fieldText(d.m_strTradeTime))
        .item("comssion:", d.m_dComssion)
        .item("amount:", d.m_dTradeAmount)
        .emptyItem()
        .item("orderID:", d.m_nCommandID)
        .item("direction:", d.m_nDirection)
        .item("offsetFlag:", d.m_nOffsetFlag)
        .item("hedgeFlag:", d.m_nHedgeFlag)
        .item("orderPriceType:", d.m_nOrderPriceType)
        .item("entrustType:", d.m_eEntrustType)
        .item("coveredFlag:", d.m_eCoveredFlag)
        .item("remark:", fieldText(d.m_strRemark))
        .item("instrumnetName:", fieldText(d.m_strInstrumentName))
        .item("accountKey:", fieldText(d.m_strAccountKey));
    return b.finish();
}

}  // namespace kvi
