// Operation types and the one-character codes around them: what each order path asks
// of an operation type (direction, offset, class) and the codes the counters expect.
// Every lookup answers every input; codes outside a table take its "otherwise" value.
#include <cstdio>
#include <initializer_list>

#include "kvi/api/KvTraderApiImp.h"
#include "utils/StockType.h"
#include "utils/TimeTool.h"

namespace kvi {

namespace {

bool oneOf(int value, std::initializer_list<int> codes) {
    for (int code : codes) {
        if (code == value) {
            return true;
        }
    }
    return false;
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

constexpr int kTradeTypeMask = 0x3FF3FFFF;

}  // namespace

bool KvTraderApiImplement::isBuy(EOperationType op) {
    return oneOf(op, {0,  4,  5,  8,  9,  12, 13, 15,   17,   18,   20,   22,   26,
                      28, 32, 35, 37, 38, 40, 55, 1004, 1011, 1022, 1043, 1091, 1154});
}

bool KvTraderApiImplement::isSell(EOperationType op) {
    return oneOf(op, {1,  2,  3,  6,  7,  10, 11, 19,   21,   23,   24,   25,   27,   29,   30,  33,
                      34, 36, 39, 41, 50, 52, 56, 1005, 1010, 1012, 1023, 1024, 1044, 1089, 1090});
}

int KvTraderApiImplement::getDirectionByOperation(EOperationType op) {
    if (isBuy(op)) {
        return '0';
    }
    if (isSell(op)) {
        return '1';
    }
    return -1;
}

int KvTraderApiImplement::getOrderType(EOperationType op) {
    return isBuy(op) ? 1 : 2;
}

int KvTraderApiImplement::getOffsetFlagByOperation(EOperationType op) {
    if (oneOf(op, {0,  4,  5,  8,  9,  18,   20,   22,   26,   28,
                   32, 34, 36, 38, 55, 1004, 1011, 1022, 1043, 1091})) {
        return '0';
    }
    if (oneOf(op, {1,  2,  3,  6,  7,    19,   21,   23,   24,   25,   27,   29,  33,
                   35, 37, 39, 56, 1005, 1010, 1012, 1023, 1024, 1044, 1089, 1090})) {
        return '1';
    }
    switch (static_cast<int>(op)) {
        case 30:
            return 'Q';
        case 31:
            return 'B';
        case 40:
            return 'E';
        case 41:
            return 'F';
        case 50:
            return 'D';
        default:
            return -1;
    }
}

std::string KvTraderApiImplement::getOpenFlag(EOffsetFlagType flag) {
    // Indexed by flag - '1': '1' closes, 'D' exercise, 'E' lock, 'F' unlock.
    static const char* const kFlags[] = {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                         "0", "0", "0", "0", "0", "0", "0", "0", "X", "Y", "Z"};
    const int index = static_cast<int>(flag) - '1';
    if (index < 0 || index >= static_cast<int>(sizeof(kFlags) / sizeof(kFlags[0]))) {
        return "0";
    }
    return kFlags[index];
}

int KvTraderApiImplement::getAlgoOpenFlag(EOperationType op) {
    const std::string flag = getOpenFlag(EOffsetFlagType(getOffsetFlagByOperation(op)));
    return flag == "1" ? 1 : 0;
}

std::string KvTraderApiImplement::getStkOptEntrustBS(EEntrustBS bs) {
    return bs == '1' ? "1" : "0";
}

std::string KvTraderApiImplement::getCoveredFlag(EOperationType op) {
    return oneOf(op, {36, 37}) ? "1" : "0";
}

std::string KvTraderApiImplement::getEntrustTypeByOperationType(EOperationType op) {
    switch (static_cast<int>(op)) {
        case 38:
        case 39:
            return "1";
        case 40:
            return "2";
        case 41:
            return "3";
        case 1089:
            return "4";
        case 1090:
            return "5";
        case 1091:
            return "6";
        default:
            return "0";
    }
}

std::string KvTraderApiImplement::getEntrustBS(EOffsetFlagType flag) {
    switch (static_cast<int>(flag)) {
        case '1':
            return "2";
        case 'B':
            return "C";
        case 'C':
            return "3";
        case 'Q':
            return "R";
        default:
            return "1";
    }
}

std::string KvTraderApiImplement::getEntrustTypeByOperation(EOperationType op) {
    if (oneOf(op, {20, 24, 25, 1022, 1023, 1024})) {
        return "6";
    }
    if (oneOf(op, {21, 22, 23, 1010, 1011, 1012})) {
        return "7";
    }
    return "9";
}

std::string KvTraderApiImplement::getCashgroupByOperation(EOperationType op) {
    return oneOf(op, {1010, 1011, 1012, 1022, 1023, 1024}) ? "2" : "1";
}

std::string KvTraderApiImplement::getFixMarginTradeType(EOperationType op) {
    switch (static_cast<int>(op)) {
        case 18:
            return "1";
        case 19:
            return "2";
        case 20:
        case 1022:
            return "3";
        case 21:
        case 1010:
            return "4";
        case 22:
        case 1011:
            return "5";
        case 24:
        case 1023:
            return "6";
        default:
            return "";
    }
}

qzservice::EEntrustTypes KvTraderApiImplement::getCreditOperationType(
    qzservice::EOperationType op) {
    if (oneOf(op, {20, 24, 25, 1022, 1023, 1024})) {
        return qzservice::EEntrustTypes(54);
    }
    if (oneOf(op, {21, 22, 23, 1010, 1011, 1012})) {
        return qzservice::EEntrustTypes(55);
    }
    return qzservice::EEntrustTypes(57);
}

qzservice::EEntrustTypes KvTraderApiImplement::getStkOptOperationType(
    qzservice::EOperationType op) {
    switch (static_cast<int>(op)) {
        case 1089:
            return qzservice::EEntrustTypes('A');
        case 1090:
            return qzservice::EEntrustTypes('B');
        case 1091:
            return qzservice::EEntrustTypes('C');
        default:
            return qzservice::EEntrustTypes('0');
    }
}

bool KvTraderApiImplement::isFutureOpType(EOperationType op) {
    return inRange(op, 0, 17);
}

bool KvTraderApiImplement::isFutureOptionOpType(EOperationType op) {
    return inRange(op, 0, 5) || op == 50;
}

bool KvTraderApiImplement::isCreditOpType(EOperationType op) {
    return inRange(op, 20, 25);
}

bool KvTraderApiImplement::isSpecialCreditOpType(EOperationType op) {
    return inRange(op, 1010, 1012) || inRange(op, 1022, 1024);
}

bool KvTraderApiImplement::isStockOpType(EOperationType op) {
    return inRange(op, 18, 31) && !isCreditOpType(op);
}

bool KvTraderApiImplement::isGGTOpType(EOperationType op) {
    return op == 18 || op == 19;
}

bool KvTraderApiImplement::isStockOptionOpType(EOperationType op) {
    return inRange(op, 32, 41) || inRange(op, 1089, 1091) || op == 1154 || op == 1155;
}

bool KvTraderApiImplement::isETFOpType(EOperationType op) {
    return op == 1004 || op == 1005;
}

bool KvTraderApiImplement::isSellPriceFor2345(qzservice::EPriceType priceType) {
    return inRange(priceType, 0, 3);
}

bool KvTraderApiImplement::isBuyPriceFor2345(qzservice::EPriceType priceType) {
    return inRange(priceType, 7, 10);
}

bool KvTraderApiImplement::isAvailableEHedgeFlag(EHedgeFlagType flag) {
    return inRange(flag, '1', '3');
}

bool KvTraderApiImplement::isStkComplete(EEntrustStatus status) {
    return oneOf(status, {'5', '6', '8', '9'});
}

std::string KvTraderApiImplement::getInstrumentTypeByInstrumentId(const std::string& instrument) {
    std::string product;
    product.reserve(instrument.size());
    for (char c : instrument) {
        if (c < '0' || c > '9') {
            product.push_back(c);
        }
    }
    return product;
}

bool KvTraderApiImplement::isAvailableMarket(const std::string& market) {
    return isStockMarket(market) || isFutureMarket(market) || isStockOptionMarket(market) ||
           isHGTMarket(market) || isSGTMarket(market) || isForeignMarket(market) ||
           isGuangzhouFuture(market) || isBJMarket(market) || isNew3BoardMarket(market);
}

int KvTraderApiImplement::getCommandTradeTypeByBrokerType(qzservice::EKVBrokerType brokerType) {
    switch (static_cast<int>(brokerType)) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 8;
        case 5:
            return 1024;
        case 6:
            return 32;
        case 7:
            return 128;
        case 10:
            return 256;
        case 11:
            return 16384;
        case 14:
        case 15:
            return 2048;
        default:
            return kTradeTypeMask;
    }
}

int KvTraderApiImplement::getTraderType(int value) {
    switch (value) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
            return value;
        default:
            return kTradeTypeMask;
    }
}

int KvTraderApiImplement::getDurationType(EAbroadDurationType duration) {
    switch (static_cast<int>(duration)) {
        case '0':
            return 49;
        case '1':
            return 96;
        case '2':
            return 95;
        case '3':
            return 92;
        case '4':
            return 93;
        case '5':
            return 97;
        case '6':
            return 94;
        default:
            return 2147483647;
    }
}

std::string KvTraderApiImplement::getDateBySecondsSubEightH(int seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The conversion gives the wall clock of UTC+8; taking eight hours off first
    // leaves UTC.
    utils::secondsToDateTime(static_cast<long long>(seconds) - 28800, year, month, day, hour,
                             minute, second);
    char text[64];
    std::snprintf(text, sizeof(text), "%d%02d%02d-%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return text;
}

}  // namespace kvi
