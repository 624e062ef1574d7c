// Labels of the shared enumerations as the registry returns them: first and last
// value of the first and last enumeration of each group, values registered twice
// (the later label wins), labels split at ASCII commas per trader type, and the
// empty text for anything never registered.
#include <gtest/gtest.h>

#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_FairPlayStructs.h"
#include "support/RecordTestSupport.h"

namespace {

using testsupport::label;

struct LabelCase {
    const char* name;
    int value;
    const char* label;
};

TEST(SharedEnums, SampledLabels) {
    ASSERT_EQ(0, qzservice::regist_Enums());
    const LabelCase cases[] = {
        {"qzservice::EKVBrokerType", 1, "期货账号"},
        {"qzservice::EKVBrokerType", 15006, "场外综合业务账号"},
        {"qzservice::EPositionType", -1, ""},
        {"qzservice::EPositionType", 17, ""},
        {"qzservice::ETimeRangeType", 0, ""},
        {"qzservice::ETimeRangeType", 1, ""},
        {"qzservice::EKvLimitedPriceType", 0, "允许任意改价"},
        {"qzservice::EKvLimitedPriceType", 1, "只限更优价"},
        {"qzservice::EPriceType", -1, ""},
        {"qzservice::EPriceType", 70, ""},
        {"qzservice::EVolumeType", -1, "未知量"},
        {"qzservice::EVolumeType", 17, ""},
        {"qzservice::EDirection_Flag_Type", 48, "买入"},
        {"qzservice::EDirection_Flag_Type", -1, ""},
        {"qzservice::EOperationType", -1, "未知"},
        {"qzservice::EOperationType", 4003, ""},
        {"qzservice::EOperationType", 200, "认购"},
        {"qzservice::EOperationType", 1001, "入金"},
        {"qzservice::EStockExchangeType", 48, "前台未知交易所"},
        {"qzservice::EStockExchangeType", 76, "场外"},
        {"qzservice::EBROKER_LOGIN_STATUS", -1, ""},
        {"qzservice::EBROKER_LOGIN_STATUS", 10, "CTP连接超限"},
        {"qzservice::EEntrustTypes", 48, "买卖"},
        {"qzservice::EEntrustTypes", 75, "期货组合拆分"},
        {"qzservice::EStockOptionStatus", 0, "-"},
        {"qzservice::EStockOptionStatus", 15, "伪造的状态"},
        {"qzservice::MsgLevel", -1, ""},
        {"qzservice::MsgLevel", 2, ""},
        {"qzservice::ERCReportModule", 48, "产品信息模块"},
        {"qzservice::ERCReportModule", 51, "交易风控消息模块"},
        {"qzservice::EProtocolType", -1, "什么都不是"},
        {"qzservice::EProtocolType", 1, "RPC协议"},
        {"qzservice::EKvOverFreqOrderMode", 0, ""},
        {"qzservice::EKvOverFreqOrderMode", 1, ""},
        {"qzservice::ELMTStatus", 0, "未申请"},
        {"qzservice::ELMTStatus", 1, "已申请，待处理"},
        {"qzservice::ELMTStatus", 2, "提前了结处理成功"},
        {"qzservice::ELMTStatus", 3, "提前了结处理失败"},
        {"qzservice::ELMTStatus", 4, "已过期"},
        {"qzservice::ELMTStatus", 5, "已撤单"},
        {"qzservice::ELMTStatus", 6, "废单"},
        {"qzservice::ESOTCPrdTrdSts", 0, "预售"},
        {"qzservice::ESOTCPrdTrdSts", 11, "停售"},
        {"qzservice::EIBankClearRate", 0, "T+0"},
        {"qzservice::EIBankClearRate", 13, "T+12"},
        {"qzservice::EProductPriceConversion", 1, "不转换"},
        {"qzservice::EProductPriceConversion", 3, "澳洲国债期货价格转换"},
        {"qzservice::EFrozenType", -1, "无"},
        {"qzservice::EFrozenType", 2, "临时"},
        {"qzservice::EOrderInfoExtraParam", 16384, "债券交易动机"},
        {"qzservice::KVProductStatType", 1, "期货"},
        {"qzservice::KVProductStatType", 200004, "回购"},
        {"qzservice::EProductNetValueStatus", -1, "未知"},
        {"qzservice::EProductNetValueStatus", 32768, "今昨份额变化导致单位净值大幅波动"},
        {"qzservice::EBondIssuerType", 8, "合资企业"},
        // Values that share a label each keep their own.
        {"qzservice::EBrokerPriceType", 122, "限价"},
        {"qzservice::EOrderCommandStatus", 201, "已完成"},
        {"qzservice::EIBankDealStatus", 2, "已交收"},
        {"qzservice::KVProductStatType", 100001, "期货多仓"},
        // Whole texts with blanks and full-width commas.
        {"qzservice::EKVBrokerType", 15001, "场外托管  // 废弃不用"},
        {"qzservice::ESortDirection", 48, "顺序，升序，按记录操作时间排序越近越后"},
        {"qzservice::EBROKER_LOGIN_STATUS", 1, "连接中"},
        {"qzservice::EKvFutureHedgePriorType", 3, "EMMHT_MULTI_ACTIVE"},
        {"qzservice::EKvSuspendedType", -1, "复牌"},
        {"qzservice::EIBankInterestTypeStatus", 505001000, "付息"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(c.label, label(c.name, c.value)) << c.name << " " << c.value;
    }
}

TEST(SharedEnums, LabelsSplitPerTraderType) {
    qzservice::regist_Enums();
    // Trader type 2 is slot 1, 4 is slot 2, 8 slot 3, 1024 slot 13, 16777216 slot 19.
    EXPECT_EQ("买入", label("qzservice::EEntrustBS", 48, 1));
    EXPECT_EQ("多", label("qzservice::EEntrustBS", 48, 2));
    EXPECT_EQ("多", label("qzservice::EEntrustBS", 48, 4));
    EXPECT_EQ("卖出", label("qzservice::EEntrustBS", 49, 8));
    EXPECT_EQ("空", label("qzservice::EEntrustBS", 49, 1024));
    EXPECT_EQ("空", label("qzservice::EEntrustBS", 49, 16777216));
    EXPECT_EQ("按MAX<账号可用资金", label("qzservice::EPositionType", 6, 0));
    EXPECT_EQ(" 可用保证金>比例分配", label("qzservice::EPositionType", 6, 2));
    EXPECT_EQ("涨停不卖", label("qzservice::EStgyForOwnHiLow", 3, 0));
    EXPECT_EQ("跌停不买", label("qzservice::EStgyForOwnHiLow", 3, 4));
    EXPECT_EQ("平昨多", label("qzservice::EOperationType", 1, 512));
    EXPECT_EQ("平多", label("qzservice::EOperationType", 1, 16));
    EXPECT_EQ("开仓", label("qzservice::EOperationType", 16, 2));
    EXPECT_EQ("买入", label("qzservice::EOperationType", 16, 4));
    EXPECT_EQ("撤销委托", label("qzservice::EOrderCommandStatus", 1300, 0));
    EXPECT_EQ("目前只作留痕用", label("qzservice::EOrderCommandStatus", 1300, 2));
    EXPECT_EQ(" 0: TRT_START_END", label("qzservice::EKvExtraOrderParamType", 262144, 2));
    EXPECT_EQ(" 1: TRT_ELAPSE", label("qzservice::EKvExtraOrderParamType", 262144, 4));
    EXPECT_EQ("放弃，目前用于组合交易中，放弃补单", label("qzservice::ETaskStatus", 11, 2));
}

TEST(SharedEnums, UnknownValuesAndNamesGiveEmptyText) {
    qzservice::regist_Enums();
    const LabelCase unknown[] = {
        {"qzservice::EKVBrokerType", 9, ""},
        {"qzservice::EKVBrokerType", 15004, ""},
        {"qzservice::EOrderType", 31, ""},
        {"qzservice::EOrderType", 99, ""},
        {"qzservice::ETaskStatus", 13, ""},
        {"qzservice::ETimeRangeType", 2, ""},
        {"qzservice::EStockExchangeType", 54, ""},
        {"qzservice::EBondIssuerType", 9, ""},
        {"qzservice::EProductNetValueStatus", 768, ""},
        {"qzservice::NoSuchEnumeration", 1, ""},
        {"EKVBrokerType", 1, ""},
        // Registered with an empty label: found, and empty all the same.
        {"qzservice::ETimeRangeType", 1, ""},
        {"qzservice::ETaskStatus", 2, ""},
        {"qzservice::EOrderType", -1, ""},
        {"qzservice::EFieldDesFunc", 19, ""},
    };
    for (const LabelCase& c : unknown) {
        EXPECT_EQ("", label(c.name, c.value)) << c.name << " " << c.value;
        EXPECT_EQ("", label(c.name, c.value, 4)) << c.name << " " << c.value;
    }
}

TEST(SharedEnums, SecondCallChangesNothing) {
    EXPECT_EQ(0, qzservice::regist_Enums());
    qzservice::TypeManager::instance()->setEnumItemName("qzservice::EGroupType", 0, 0, "x");
    EXPECT_EQ(0, qzservice::regist_Enums());
    EXPECT_EQ("x", label("qzservice::EGroupType", 0));
    qzservice::TypeManager::instance()->setEnumItemName("qzservice::EGroupType", 0, 0, "投机");
    EXPECT_EQ("投机", label("qzservice::EGroupType", 0));
}

TEST(SharedEnums, AllNamesListed) {
    size_t shared = 0;
    for (size_t i = 0; i < qzservice::kRecordEnumCount; ++i) {
        shared += std::string(qzservice::kRecordEnumNames[i]).compare(0, 11, "qzservice::") == 0;
    }
    EXPECT_GE(shared, 298u);
}

}  // namespace
