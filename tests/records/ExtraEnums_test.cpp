// Labels of the extra enumerations as the registry returns them after
// regist_ExtraEnums: first, last and a repeated value of every enumeration, the
// platform labels built per block, the empty text for anything never registered,
// and the value and registration counts each table is known to hold.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ExtraEnums.h"
#include "support/RecordTestSupport.h"

namespace {

using testsupport::label;

struct LabelCase {
    const char* name;
    int value;
    const char* label;
};

// Whether `value` is registered under `name`, empty label or not: only a registered
// value takes a text through setEnumItemName. The label is put back afterwards.
bool registered(const char* name, int value) {
    qzservice::TypeManager* tm = qzservice::TypeManager::instance();
    const std::string before = tm->getEnumItemName(name, value, 0);
    const std::string probe = "\x01probe";
    tm->setEnumItemName(name, value, 0, probe);
    if (tm->getEnumItemName(name, value, 0) != probe) {
        return false;
    }
    tm->setEnumItemName(name, value, 0, before);
    return true;
}

size_t countRegistered(const char* name, int from, int to) {
    size_t n = 0;
    for (int v = from; v < to; ++v) {
        n += registered(name, v) ? 1 : 0;
    }
    return n;
}

TEST(ExtraEnums, SampledLabels) {
    ASSERT_EQ(0, qzservice::regist_ExtraEnums());
    const LabelCase cases[] = {
        {"qzservice::EItemProperty", 0, ""},
        {"qzservice::EItemProperty", 14, ""},
        {"qzservice::EStructProperty", 1, ""},
        {"qzservice::EKVOrderTagProperty", 0, ""},
        {"qzservice::EKVOrderTagProperty", 1, ""},
        {"qzservice::EKVPlatForm", 10001, "券商1柜台实盘"},
        {"qzservice::EKVPlatForm", 10149, ""},
        {"qzservice::EKVPlatForm", 20026, "期货商26期货模拟"},
        {"qzservice::EKVQueryMode", 0, "全市场"},
        {"qzservice::EKVQueryMode", 5, "只查沪港通市场针对ggt"},
        {"qzservice::EKVSubjectsStatus", 48, "正常"},
        {"qzservice::EKVSubjectsStatus", 50, "作废"},
        {"qzservice::EKVSpecialAssure", 48, "不允许"},
        {"qzservice::EKVSpecialAssure", 49, "允许"},
        {"qzservice::EKVCompactType", 32, "不限制"},
        {"qzservice::EKVCompactType", 50, "其他负债"},
        {"qzservice::EKVSellSecutitesFlag", 0, "融券卖出标的查询"},
        {"qzservice::EKVSellSecutitesFlag", 1, "融券可融数量查询"},
        {"qzservice::EKVCompactStatus", 32, "不限制"},
        {"qzservice::EKVCompactStatus", 54, "合约已过期"},
        {"qzservice::EKVSMTQueryMode", 48, "明细"},
        {"qzservice::EKVSMTQueryMode", 49, "汇总"},
        {"qzservice::EKVSortDirection", 48, "正序"},
        {"qzservice::EKVSortDirection", 49, "倒序"},
        {"qzservice::EKVRealStatus", 48, "成交"},
        {"qzservice::EKVRealStatus", 52, "确认"},
        {"qzservice::EKVCrdtrateKind", 49, "融资利率"},
        {"qzservice::EKVCrdtrateKind", 56, "专项融券罚息利率"},
        {"qzservice::EKVStkBrokerError", 0, "成功"},
        {"qzservice::EKVStkBrokerError", 999, "其它错误"},
        {"qzservice::EKVRcCategoryID", 1, "所有证券和期货"},
        {"qzservice::EKVRcCategoryID", 180001, "期货品种结束默认"},
        {"qzservice::EKVRcCategoryID", 1001, "所有证券"},
        {"qzservice::EKVRcFieldID", 1, "市值"},
        {"qzservice::EKVRcFieldID", 99999999, "自定义值"},
        {"qzservice::EKVRcFieldID", 1001, "锁定单价值"},
        {"qzservice::EKVRcDynamicFieldID", -1, ""},
        {"qzservice::EKVRcDynamicFieldID", 8, "市场交易额"},
        {"qzservice::EKVRcLimitType", 0, "限制不大于某值"},
        {"qzservice::EKVRcLimitType", 1, "限制不大小某值"},
        {"qzservice::EKVRcCounterpartyType", 0, "A类交易对手"},
        {"qzservice::EKVRcCounterpartyType", 3, "D类交易对手"},
        {"qzservice::EKVRcLimitTypeEx", -1, ""},
        {"qzservice::EKVRcLimitTypeEx", 6, "±"},
        {"qzservice::EKVAssetsRcType", 0, ""},
        {"qzservice::EKVAssetsRcType", 3, ""},
        {"qzservice::EKVRcIndexScope", 0, "全部"},
        {"qzservice::EKVRcIndexScope", 14, "同一交易对手"},
        {"qzservice::EKVRcFrozenIndexDirection", 0, ""},
        {"qzservice::EKVRcFrozenIndexDirection", 2, "相反方向"},
        {"qzservice::EKVRcDirection", 0, ""},
        {"qzservice::EKVRcDirection", 8, "义务"},
        {"qzservice::EKVTimeStatus", 0, ""},
        {"qzservice::EKVTimeStatus", 2, ""},
        {"qzservice::EKvMarketTradeFlag", 1, ""},
        {"qzservice::EKvMarketTradeFlag", 2, ""},
        {"qzservice::EQueryBizMod", 0, "包含撤单、废单 对于委托来说，是所有委托"},
        {"qzservice::EQueryBizMod", 2, "查询可撤单委托"},
        {"qzservice::EKvBizFlag", 1, "证券卖出"},
        {"qzservice::EKvBizFlag", 84, "交收证券冻结取消"},
        {"qzservice::EKvCategoryConditionFieldID", 2001, "流通股本"},
        {"qzservice::EKvCategoryConditionFieldID", 4012, "距到期日天数"},
        {"qzservice::EKvFieldType", 0, "全局产品账号 - 计算指标需扫描持仓"},
        {"qzservice::EKvFieldType", 6, "委托 - 计算指标需扫描委托数据"},
        {"qzservice::EKvTradeLimitFlag", 1, "场外基金认购"},
        {"qzservice::EKvTradeLimitFlag", 4096, "交易套利单"},
        {"qzservice::EKvTradeLimitFlag", 2, "场外基金申购"},
        {"qzservice::EKvStopLossCategory", 0,
         "止损种类开始，与KV_STOPLOSS_CATEGORY_COUNT仅用于遍历该enum中的元素"},
        {"qzservice::EKvStopLossCategory", 10, "止损的种类个数"},
        {"qzservice::EKvTakeProfitStopLossType", -1, ""},
        {"qzservice::EKvTakeProfitStopLossType", 5, "净值回撤"},
        {"qzservice::EKvTakeProfitStopLossOperationType", 0, ""},
        {"qzservice::EKvTakeProfitStopLossOperationType", 4, "禁止平今"},
        {"qzservice::EKvTakeProfitStopLossClosePositionType", -1, ""},
        {"qzservice::EKvTakeProfitStopLossClosePositionType", 6, "禁开并减仓（优先保留阈值）"},
        {"qzservice::EKVDebugId", 0, ""},
        {"qzservice::EKVDebugId", 130, ""},
        {"qzservice::EKVAssetsIndexScope", -1, ""},
        {"qzservice::EKVAssetsIndexScope", 4, "单一行业"},
        {"qzservice::EKVAssetsCategoryType", -1, "无效"},
        {"qzservice::EKVAssetsCategoryType", 20, "特殊属性指标：个股期权账号"},
        {"qzservice::EKVDataStatus", 0, "初始化完毕"},
        {"qzservice::EKVDataStatus", 2, "初始化中"},
        {"qzservice::EKVRCHedgeFlagType", 1, ""},
        {"qzservice::EKVRCHedgeFlagType", 7, ""},
        {"qzservice::EKVRCStatusType", 0, "法规"},
        {"qzservice::EKVRCStatusType", 51, "强平撤单止损"},
        {"qzservice::EKVRCConditionType", 0, "无风控条件"},
        {"qzservice::EKVRCConditionType", 1, "有风控条件"},
        {"qzservice::EKVRCScopeType", -1, "非法值"},
        {"qzservice::EKVRCScopeType", 8, "全局单产品"},
        {"qzservice::EKVAssetsType", 1, "全部"},
        {"qzservice::EKVAssetsType", 14, "同一交易对手"},
        {"qzservice::EKVRCBrokerTypeTradeLimit", 0, "股票"},
        {"qzservice::EKVRCBrokerTypeTradeLimit", 24, "网下申购"},
        {"qzservice::EKvGlobalRiskType", 1, "全局期货风控"},
        {"qzservice::EKvGlobalRiskType", 19, "Tamsel风控参数设置"},
        {"qzservice::EKvRcOperationLimitType", 0, "证券信用"},
        {"qzservice::EKvRcOperationLimitType", 24, "网下申购"},
        {"qzservice::EKvAccountCategoryIndexType", 1, "期货"},
        {"qzservice::EKvAccountCategoryIndexType", 15, "场外"},
        {"qzservice::EKvMobileProtocolType", 0, "BSON协议"},
        {"qzservice::EKvMobileProtocolType", 1, "JSON协议"},
        {"qzservice::EKVRCRuntimeType", 0, "Lua风控"},
        {"qzservice::EKVRCRuntimeType", 1, "Cpp风控"},
        {"qzservice::EKvAccountStatus", 0, "正常"},
        {"qzservice::EKvAccountStatus", 8, "停用 切换平台"},
        {"qzservice::EKvOrderCommandCascadeType", 0, "本地"},
        {"qzservice::EKvOrderCommandCascadeType", 5, "按照数量下单"},
        {"qzservice::EKvSerialStatus", 0, "状态未知"},
        {"qzservice::EKvSerialStatus", 3, "未关联"},
        {"qzservice::EKVRCRunningStatus", 0, "无风控"},
        {"qzservice::EKVRCRunningStatus", 300, "禁止级别"},
        {"qzservice::EKvSendEmailType", 0, "只发送"},
        {"qzservice::EKvSendEmailType", 2, "发送 写入redis"},
        {"qzservice::EKvExtremaType", 0, "极小值"},
        {"qzservice::EKvExtremaType", 2, "枚举数"},
        {"qzservice::EKvMaintenanceType", 0, "进程状态"},
        {"qzservice::EKvMaintenanceType", 3, "所有状态"},
        {"qzservice::EKVSloTypeQueryMode", 48, "普通"},
        {"qzservice::EKVSloTypeQueryMode", 49, "专项"},
        {"qzservice::EKVCompactBrushSource", 32, "不限制"},
        {"qzservice::EKVCompactBrushSource", 49, "专项头寸"},
        {"qzservice::EKVRiskReferencesInfoType", 0, "风控备注为后缀"},
        {"qzservice::EKVRiskReferencesInfoType", 1, "风控备注为前缀"},
        {"qzservice::EKvOtherRightType", 0, "管理费"},
        {"qzservice::EKvOtherRightType", 10001, "其他"},
        {"qzservice::EKVMarketType", 0, "境内市场"},
        {"qzservice::EKVMarketType", 5, "银行间"},
        {"qzservice::EKvKlineDataStatus", 0, ""},
        {"qzservice::EKvKlineDataStatus", 3, ""},
        {"qzservice::EKVImportExportType", 0, "产品"},
        {"qzservice::EKVImportExportType", 8, "欢迎界面"},
        {"qzservice::EKVConnectStatusType", -1, "无效状态"},
        {"qzservice::EKVConnectStatusType", 9, "行情客户端请求状态失败"},
        {"qzservice::EKVRcVarietyFlag", 0, "合规添加普通品种"},
        {"qzservice::EKVRcVarietyFlag", 2, "合规添加期货分类"},
        {"qzservice::EKVRcDiffType", 0, ""},
        {"qzservice::EKVRcDiffType", 3, "删除"},
        {"qzservice::EKvBlockPriceType", 49, "大宗交易当前收盘价"},
        {"qzservice::EKvBlockPriceType", 50, "大宗交易加权平均价"},
        {"qzservice::EKVRcGreekType", 0, "delta"},
        {"qzservice::EKVRcGreekType", 4, "rho"},
        {"qzservice::EKVCompactChangeType", 32, "不限制"},
        {"qzservice::EKVCompactChangeType", 54, "直接还券"},
        {"qzservice::EKVDesignedOffsetFlag", 48, "指定平仓"},
        {"qzservice::EKVDesignedOffsetFlag", 49, "非指定平仓"},
        {"qzservice::EKVClearFlag", 49, "成交"},
        {"qzservice::EKVClearFlag", 51, "权益补偿"},
        {"qzservice::AlgorithmType", 0, "券商计算方式"},
        {"qzservice::AlgorithmType", 1, "pbt 计算方式"},
        {"qzservice::EKVOrderServiceOptType", 0, "开多"},
        {"qzservice::EKVOrderServiceOptType", 1092, "解除组合策略持仓"},
        {"qzservice::EKVOrderServiceOrderType", 1101, "单股、单账号、普通、股手 方式下单"},
        {"qzservice::EKVOrderServiceOrderType", 2333,
         "组合、套利、按合约价值自动套利、按账号可用方式下单"},
        {"qzservice::EKVRcOrderDirection", 0, ""},
        {"qzservice::EKVRcOrderDirection", 4, "平空"},
        {"qzservice::EKVRcTotalMode", 0, "每日合计"},
        {"qzservice::EKVRcTotalMode", 2, "每月合计"},
        {"qzservice::EKVRcCalcMode", 0, "按金额计算"},
        {"qzservice::EKVRcCalcMode", 1, "卖出按成本价"},
        {"qzservice::EKvAccountTradeRCCheckType", 0, "账号交易合规检查"},
        {"qzservice::EKvAccountTradeRCCheckType", 1, "全局账号交易合规检查"},
        {"qzservice::EKvRcAssetsPbfullMarket", 0, ""},
        {"qzservice::EKvRcAssetsPbfullMarket", 4, "深港通"},
        {"qzservice::EKvKvErrorType", 10000, "下单参数为空"},
        {"qzservice::EKvKvErrorType", 20045, "超出冻结后剩余量"},
        {"qzservice::EKVCommandDateLimit", 0, "不跨日"},
        {"qzservice::EKVCommandDateLimit", 2, "已经跨日的指令"},
        {"qzservice::EXOtherRightCorrectType", 1, "手动修正"},
        {"qzservice::EXOtherRightCorrectType", 2, "自动修正"},
        {"qzservice::EKVProductGroupNavCalcType", 0, "对配置中所有产品求和"},
        {"qzservice::EKVProductGroupNavCalcType", 1, "按申赎记录加权"},
        {"qzservice::EKVCompactRenewalStatus", 48, "待申请"},
        {"qzservice::EKVCompactRenewalStatus", 54, "已取消"},
        {"qzservice::EKVProductTestType", 0, "普通风控试算"},
        {"qzservice::EKVProductTestType", 1, "估值历史风控试算"},
        {"qzservice::EKVCParticipationLimitType", 0, "成交参与度"},
        {"qzservice::EKVCParticipationLimitType", 5, "成交金额占市场成交量"},
        {"qzservice::EKVCancelRatioLimitType", 0, "警告而已"},
        {"qzservice::EKVCancelRatioLimitType", 2, "禁止撤单"},
        {"qzservice::EKVStatisticsType", 0, "适用时段内合计"},
        {"qzservice::EKVStatisticsType", 5, "产品到期日前N个交易日"},
        {"qzservice::EKVDynamicIndexType", 1, "产品风控分子指标"},
        {"qzservice::EKVDynamicIndexType", 8, "账号风控分母指标"},
        {"qzservice::EKVDelayType", 0, "价位监控延时"},
        {"qzservice::EKVDelayType", 1, "资产比例延时"},
        {"qzservice::EKVRcAssetFactorType", -1, "未定义指标"},
        {"qzservice::EKVRcAssetFactorType", 3, "控制指标"},
        {"qzservice::EKVClientServerType", 0, "交易服务器"},
        {"qzservice::EKVClientServerType", 2, "管理服务器"},
        {"qzservice::EKVClientServerStatus", 0, "未选择"},
        {"qzservice::EKVClientServerStatus", 1, "默认选择"},
        {"qzservice::EKVQuoterServerType", 0, "行情主站"},
        {"qzservice::EKVQuoterServerType", 1, "交易中心"},
        {"qzservice::EKVQuoterServerStatus", 0, "已断开"},
        {"qzservice::EKVQuoterServerStatus", 1, "默认连接"},
        {"qzservice::EKVPlatformType", 0, "甲柜"},
        {"qzservice::EKVPlatformType", 2, "丙柜"},
        {"qzservice::EKVSingleRCBreak", 0, "未违规"},
        {"qzservice::EKVSingleRCBreak", 2, "占比不违规，倍数告警违规"},
        {"qzservice::EKVProductRiskBusType", 0, "普通产品"},
        {"qzservice::EKVProductRiskBusType", 3, "风控总线自动模式"},
        {"qzservice::EKVRCIntensiveTradingContionIndex", -1, "无效值"},
        {"qzservice::EKVRCIntensiveTradingContionIndex", 1, "累计撤单次数"},
        {"qzservice::EKVRCIntensiveTradingMonitorIndex", 0, "累计委托数量"},
        {"qzservice::EKVRCIntensiveTradingMonitorIndex", 10, "撤单数量占比申报量"},
        {"qzservice::EKVRCReturnType", 10001, "数量合规警告"},
        {"qzservice::EKVRCReturnType", 11017, "账号组对手交易自卖自卖禁止"},
        {"qzservice::EKVRCAuctionDataIndex", 0, "开盘集合竞价累计委托数量"},
        {"qzservice::EKVRCAuctionDataIndex", 211, "连续竞价累计最优五档剩余委托数量"},
        {"qzservice::EKVWatchQueryType", -1, "默认"},
        {"qzservice::EKVWatchQueryType", 7, "当天全部算法总线数据"},
        {"qzservice::EKVRequestTradeRemainType", 1, "指令"},
        {"qzservice::EKVRequestTradeRemainType", 2, "任务"},
        {"qzservice::EKVOrderOperationType", -1, ""},
        {"qzservice::EKVOrderOperationType", 5, "指令改单"},
        {"qzservice::EKVModifyTaskType", -1, ""},
        {"qzservice::EKVModifyTaskType", 4, "改量比比例"},
        {"qzservice::EKVCommandFrozenCheckOption", 1, ""},
        {"qzservice::EKVCommandFrozenCheckOption", 2, ""},
        {"qzservice::EKVRCAssetsPropType", 0, "当前占比"},
        {"qzservice::EKVRCAssetsPropType", 3, "变动占比"},
        {"qzservice::EKVRCGROUPMODE", -1, ""},
        {"qzservice::EKVRCGROUPMODE", 1, "事后风控"},
        {"qzservice::EKVRCGROUPTYPE", -1, "全部合规"},
        {"qzservice::EKVRCGROUPTYPE", 14, "瞬时申报速率异常"},
        {"qzservice::RC_BUS_MSG_TYPE", -1, ""},
        {"qzservice::RC_BUS_MSG_TYPE", 8, ""},
        {"qzservice::RC_BUS_STATIS_TYPE", 0, ""},
        {"qzservice::RC_BUS_STATIS_TYPE", 1, ""},
        {"qzservice::ERC_BUS_ERROR_TYPE", -1, ""},
        {"qzservice::ERC_BUS_ERROR_TYPE", 81, ""},
        {"qzservice::RC_MARKET_TYPE", 0, ""},
        {"qzservice::RC_MARKET_TYPE", 3, ""},
        {"qzservice::EHedgeOperate", -1, ""},
        {"qzservice::EHedgeOperate", 6, "期现手动套利"},
        {"qzservice::EKVTRANSFERSTATUSTYPE", 48, "未报"},
        {"qzservice::EKVTRANSFERSTATUSTYPE", 88, "待确认"},
        {"qzservice::EAdSpace", 1, "登录页"},
        {"qzservice::EAdSpace", 3, "退出页"},
        {"qzservice::EPortfolioTradeStatus", 0, "停机"},
        {"qzservice::EPortfolioTradeStatus", 1, "开机"},
        {"qzservice::EKvLmtStockType", 0, "无限售流通股"},
        {"qzservice::EKvLmtStockType", 2, "首发可出借限售股"},
        {"qzservice::EKvGgtOrderErr", 0, "正确"},
        {"qzservice::EKvGgtOrderErr", 1, "钱不够"},
        {"qzservice::EKvGgtCancelErr", 0, "正确"},
        {"qzservice::EKvGgtCancelErr", 1, "找不到对应SYSId"},
        {"qzservice::EFundsTransferType", 0, "资金划拨-普通柜台到极速柜台"},
        {"qzservice::EFundsTransferType", 3, "节点资金划拨-深圳节点到上海节点"},
        {"qzservice::EKVCreditFundCtl", 48, "只允许融资买入"},
        {"qzservice::EKVCreditFundCtl", 51, "既不允许融资买入又不允许卖券还款"},
        {"qzservice::EKVCreditStkCtl", 48, "只允许融券卖出"},
        {"qzservice::EKVCreditStkCtl", 51, "既不允许融券卖出又不允许买券还券"},
        {"qzservice::EKVProductInvestmentPropertiesType", 0, ""},
        {"qzservice::EKVProductInvestmentPropertiesType", 3, "直投"},
        {"qzservice::EKVCounterPartyBusinessType", 1, "现券买入"},
        {"qzservice::EKVCounterPartyBusinessType", 14, "债券借贷融出"},
        {"qzservice::EKVProductFlag", 0, "开放"},
        {"qzservice::EKVProductFlag", 1, "封闭"},
        {"qzservice::EKVBwNoLimit", 1, "回售 目前仅银行间"},
        {"qzservice::EKVAssetsRCModeType", -1, ""},
        {"qzservice::EKVAssetsRCModeType", 1, "组合风控"},
        {"qzservice::EKvChangeSharesHoldingType", 0, "减持"},
        {"qzservice::EKvChangeSharesHoldingType", 2, "回购"},
        {"qzservice::EKvTradeWayType", 1, "大宗交易"},
        {"qzservice::EKvTradeWayType", 1073741824, "其他"},
        {"qzservice::EKvTradeWayLimit", 1, "普通下单"},
        {"qzservice::EKvTradeWayLimit", 16, "预埋单"},
        {"qzservice::EKvQuickTradeType", -1, ""},
        {"qzservice::EKvQuickTradeType", 5, "策略交易"},
        {"qzservice::EKvCloudDataType", -1, ""},
        {"qzservice::EKvCloudDataType", 3, "用户自定义条件"},
        {"qzservice::EKvRcErrorOpType", -1, "无效"},
        {"qzservice::EKvRcErrorOpType", 2, "审批"},
        {"qzservice::EKvHiddenFieldType", 1, "银行账号（交易资金划转）"},
        {"qzservice::EKvHiddenFieldType", 4, "证券账号（交易资金划转）"},
        {"qzservice::EKvHiddenFieldType", 2, "银行名称（交易资金划转）"},
        {"qzservice::EKvTaskOpRecordType", -1, ""},
        {"qzservice::EKvTaskOpRecordType", 2, "超过有效时间"},
        {"qzservice::EKvRcControlLevelType", -1, ""},
        {"qzservice::EKvRcControlLevelType", 9, "账号组联合"},
        {"qzservice::EKvRcOpCtrlType", -1, "无效"},
        {"qzservice::EKvRcOpCtrlType", 5, "允许操作（没选择范围禁止操作）"},
        {"qzservice::EDurationType", 1, "日订单"},
        {"qzservice::EDurationType", 9, "订单仅对下一次拍卖有效"},
        {"qzservice::EKvRcNumComplianceIndex", 0, "委托次数限制"},
        {"qzservice::EKvRcNumComplianceIndex", 2, "委托和撤单次数限制"},
        {"qzservice::EKvRcReportCnacelIndex", 0, "撤单比限制"},
        {"qzservice::EKvRcReportCnacelIndex", 2, "成交比限制"},
        {"qzservice::EKvAccountFrozenType", 0, "冻结设置"},
        {"qzservice::EKvAccountFrozenType", 1, "红冲蓝补"},
        {"qzservice::EKvDelayTimeType", 0, "send:client->task"},
        {"qzservice::EKvDelayTimeType", 10, "max"},
        {"qzservice::EKvSubOrderDelayTimeType", 0, "strategy call order"},
        {"qzservice::EKvSubOrderDelayTimeType", 11, "max"},
        {"qzservice::EKvPushSubOrderDelayTimeType", 0, "recv:broker->ts"},
        {"qzservice::EKvPushSubOrderDelayTimeType", 6, "MAX"},
        {"qzservice::EKvRiskCheckLayer", 1, "指令层检测"},
        {"qzservice::EKvRiskCheckLayer", 0, "无效"},
        {"qzservice::EKvNetValueMethod", 0, "份额计算方式"},
        {"qzservice::EKvNetValueMethod", 3, "投组持仓计算方式"},
        {"qzservice::EKvDividendWay", 0, "份额分红"},
        {"qzservice::EKvDividendWay", 1, "基金分红"},
        {"qzservice::EAlgoErrCode", -1, "未分类错误，不确定后续该怎么做"},
        {"qzservice::EAlgoErrCode", 2002, "碎股禁止 建议调整报单数量"},
        {"qzservice::ENewPortfolioStatus", -1, "未知"},
        {"qzservice::ENewPortfolioStatus", 3, "已结算"},
        {"qzservice::EOrderPriceFlag", 0, ""},
        {"qzservice::EOrderPriceFlag", 2, ""},
        {"qzservice::EKVClientWebPageStatus", 0, "停用"},
        {"qzservice::EKVClientWebPageStatus", 1, "启用"},
        {"qzservice::ECommandOptAuth", 0, ""},
        {"qzservice::ECommandOptAuth", 4, ""},
        {"qzservice::EOutterSupportTradeType", 0, "默认"},
        {"qzservice::EOutterSupportTradeType", 2, "港期 美期"},
        {"qzservice::ETaskOptType", 0, "默认"},
        {"qzservice::ETaskOptType", 1, "结束不撤委托"},
        {"qzservice::EKVClientWebPageType", 0, "自定义网页"},
        {"qzservice::EKVClientWebPageType", 1, "erds绩效网页"},
        {"qzservice::EKVErdsUserType", 0, "算法"},
        {"qzservice::EKVErdsUserType", 2, "VKR"},
        {"qzservice::EDealerAuthType", 0, "交易商界面是否显示"},
        {"qzservice::EDealerAuthType", 15, "删除 对手方交易商数据"},
        {"qzservice::EKVStrategySource", 0, "管理端创建"},
        {"qzservice::EKVStrategySource", 1, "交易端创建"},
        {"qzservice::EKVLimitType", 0, "按数值"},
        {"qzservice::EKVLimitType", 1, "按比例"},
        {"qzservice::EKVUpDownLimitRange", 0, "全部禁开"},
        {"qzservice::EKVUpDownLimitRange", 2, "同向禁开"},
        {"qzservice::EKVRcAssetOpType", 0, ""},
        {"qzservice::EKVRcAssetOpType", 16, "平仓"},
        {"qzservice::EKVControlAuthFlag", 1, "股票条件单权限"},
        {"qzservice::EKVControlAuthFlag", 4, "信用条件单权限"},
        {"qzservice::EKVOpenParameter", 1, "平仓忽略敞口"},
        {"qzservice::EKVOpenParameter", 3, "全部"},
        {"qzservice::EKVOpenCount", 1, "多品种合并计算"},
        {"qzservice::EKVOpenCount", 2, "单品种绝对值累加"},
        {"qzservice::EPropertyFlag", 0, ""},
        {"qzservice::EPropertyFlag", 4, "子MOM"},
        {"qzservice::EKVSpotPlanStatus", 0, "未执行"},
        {"qzservice::EKVSpotPlanStatus", 3, "已过期"},
        {"qzservice::EKVMoneyRate", -1, "无"},
        {"qzservice::EKVMoneyRate", 2, "中间汇率"},
        {"qzservice::EKVPlatForm", 10001, "券商1柜台实盘"},
        {"qzservice::EKVPlatForm", 11001, "券商1柜台模拟"},
        {"qzservice::EKVPlatForm", 10002, "券商2柜台实盘"},
        {"qzservice::EKVPlatForm", 10020, "券商20虚拟broker"},
        {"qzservice::EKVPlatForm", 11020, "券商20虚拟broker模拟"},
        {"qzservice::EKVPlatForm", 10101, "券商101柜台实盘"},
        {"qzservice::EKVPlatForm", 11101, "券商101柜台模拟盘"},
        {"qzservice::EKVPlatForm", 10310, "券商310柜台模拟"},
        {"qzservice::EKVPlatForm", 10460, "券商460柜台实盘"},
        {"qzservice::EKVPlatForm", 20001, "期货商1期货实盘"},
        {"qzservice::EKVPlatForm", 21001, "期货商1期货模拟"},
        {"qzservice::EKVPlatForm", 20026, "期货商26期货模拟"},
        {"qzservice::EKVPlatForm", 20212, "FTC实盘"},
        {"qzservice::EKVPlatForm", 21212, "FTC模拟"},
        {"qzservice::EKVPlatForm", 30001, "金商A黄金"},
        {"qzservice::EKVPlatForm", 31001, "金商A黄金模拟"},
        {"qzservice::EKVPlatForm", 40002, "外盘VD实盘"},
        {"qzservice::EKVPlatForm", 41001, "外盘VD"},
        {"qzservice::EKVPlatForm", 41004, "VE外盘模拟"},
        {"qzservice::EKVPlatForm", 51001, "沪港通之券商A柜台"},
        {"qzservice::EKVPlatForm", 51002, "沪港通之柜台族B柜台"},
        {"qzservice::EKVPlatForm", 60003, "券商3期权实盘"},
        {"qzservice::EKVPlatForm", 61081, "券商81期权模拟"},
        {"qzservice::EKVPlatForm", 70001, "期货期权柜台A实盘"},
        {"qzservice::EKVPlatForm", 71001, "期货期权柜台A模拟"},
        {"qzservice::EKVPlatForm", 100001, "券商A新三板"},
        {"qzservice::EKVPlatForm", 100069, "券商69快速柜台新三板实盘"},
        {"qzservice::EKVPlatForm", 101069, "券商69快速柜台新三板模拟"},
        {"qzservice::EKVPlatForm", 110001, "深港通之券商A实盘柜台"},
        {"qzservice::EKVPlatForm", 111001, "深港通之券商A模拟柜台"},
        {"qzservice::EKVPlatForm", 50001, "沪港通实盘"},
        {"qzservice::EKVPlatForm", 150013, "场外：综合业务"},
        {"qzservice::EKVPlatForm", 120008, "全业务账号-本地投组-Qelvar估值数据平台"},
        {"qzservice::EKVPlatForm", 121003, ""},
        {"qzservice::EKVPlatForm", 11185, "风控总线模拟平台"},
        {"qzservice::EKVPlatForm", 10185, ""},
        {"qzservice::EKVPlatForm", 51059, "pbt沪港通集中交易接口"},
        {"qzservice::EKVPlatForm", 50059, ""},
        {"qzservice::EKVPlatForm", 19999, "股票分界线"},
        {"qzservice::EKVPlatForm", 119999, "深港通分割线"},
        // Values registered twice keep the later label.
        {"qzservice::EKVPlatForm", 1110003, "银行间平台中债登"},
        {"qzservice::EKVRcCategoryID", 1001, "所有证券"},
        {"qzservice::EKVRcCategoryID", 5000, "所有期权"},
        {"qzservice::EKVRcCategoryID", 103001, "大阪交易所品种"},
        {"qzservice::EKvCategoryConditionFieldID", 2001, "流通股本"},
        {"qzservice::EKvTradeLimitFlag", 1, "场外基金认购"},
        {"qzservice::EKvTradeLimitFlag", 16384, "组合解除"},
        {"qzservice::EKvTradeLimitFlag", 32768, "同业拆入"},
        {"qzservice::EKvTradeLimitFlag", 1073741824, "盘后定价卖出"},
        {"qzservice::EKvHiddenFieldType", 1, "银行账号（交易资金划转）"},
        {"qzservice::EKvHiddenFieldType", 8, "原始起息日（银行间交易）"},
        {"qzservice::EKvHiddenFieldType", 16, "年付息次数（银行间交易）"},
        {"qzservice::EKVRcFieldID", 1, "市值"},
        {"qzservice::EKVRcFieldID", 3001, "净值"},
        {"qzservice::EKVRcFieldID", 11501, "账号组 总资产"},
        // Values that only mark a block keep the empty label.
        {"qzservice::EKVRcCategoryID", 1273, ""},
        {"qzservice::EKVRcCategoryID", 131999, ""},
        {"qzservice::EKVRcFieldID", 3075, ""},
        {"qzservice::EKvGlobalRiskType", 13, ""},
        {"qzservice::EKVRCBrokerTypeTradeLimit", 18, ""},
        // Character codes, negative and large values are plain keys.
        {"qzservice::EKVSubjectsStatus", 48, "正常"},
        {"qzservice::EKVTRANSFERSTATUSTYPE", 65, "待报"},
        {"qzservice::EKVMoneyRate", -1, "无"},
        {"qzservice::EKVRCScopeType", -1, "非法值"},
        {"qzservice::EKVAssetsCategoryType", -1, "无效"},
        {"qzservice::EKvTradeWayType", 1073741824, "其他"},
        {"qzservice::EKvOtherRightType", 10001, "其他"},
        {"qzservice::EKvOtherRightType", 20001, "估值修正"},
        {"qzservice::EKvKvErrorType", 10000, "下单参数为空"},
        {"qzservice::EKvKvErrorType", 20000, "下单参数为空"},
        {"qzservice::EKVRcLimitTypeEx", 2, "\u2265"},
        {"qzservice::EKVRcLimitTypeEx", 3, "\u2264"},
        {"qzservice::EKVRcLimitTypeEx", 6, "\u00b1"},
        {"qzservice::EKVQueryMode", 2, "只在启动的时候全市场查询一次"},
        // Full-width commas do not split a label.
        {"qzservice::EItemProperty", 7,
         "限制某列不得显示小于0的数值，如果小于0，则显示0，注意，这只影响显示，对实际的数据不做任何"
         "改动"},
        {"qzservice::EKVStrategySource", 0, "管理端创建"},
        {"qzservice::EKVStrategySource", 1, "交易端创建"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(c.label, label(c.name, c.value)) << c.name << " " << c.value;
    }
}

TEST(ExtraEnums, LabelsSplitPerTraderType) {
    qzservice::regist_ExtraEnums();
    // Trader type 0 reads item 0; 2, 4 and 1024 read later items, capped at the last one.
    EXPECT_EQ("平多", label("qzservice::EKVOrderServiceOptType", 6, 0));
    EXPECT_EQ("优先平今", label("qzservice::EKVOrderServiceOptType", 6, 2));
    EXPECT_EQ("优先平昨", label("qzservice::EKVOrderServiceOptType", 49, 1024));
    EXPECT_EQ("开多", label("qzservice::EKVOrderServiceOptType", 0, 0));
    EXPECT_EQ("开多", label("qzservice::EKVOrderServiceOptType", 0, 4));
    EXPECT_EQ("max 市场当日交易量", label("qzservice::EKVRcFieldID", 19211, 0));
    EXPECT_EQ(" 市场前N交易日量平均", label("qzservice::EKVRcFieldID", 19211, 2));
    EXPECT_EQ("只在启动的时候全市场查询一次", label("qzservice::EKVQueryMode", 2, 16777216));
    EXPECT_EQ("银行间平台中债登", label("qzservice::EKVPlatForm", 1110003, 8));
}

TEST(ExtraEnums, UnknownValuesAndNamesGiveEmptyText) {
    qzservice::regist_ExtraEnums();
    const LabelCase unknown[] = {
        {"qzservice::EKVQueryMode", 6, ""},
        {"qzservice::EKVPlatForm", 21026, ""},
        {"qzservice::EKVPlatForm", 10009, ""},
        {"qzservice::EKVRcCategoryID", 80551, ""},
        {"qzservice::EKvCategoryConditionFieldID", 2906, ""},
        {"qzservice::EKVAssetsCategoryType", 10, ""},
        {"qzservice::EKVTRANSFERSTATUSTYPE", 54, ""},
        {"qzservice::EKvOtherRightType", 15, ""},
        {"qzservice::ERC_BUS_ERROR_TYPE", 7, ""},
        {"qzservice::EKVRcFieldID", 38, ""},
        {"qzservice::EKvTradeLimitFlag", 0, ""},
        {"qzservice::EKvGlobalRiskType", 10, ""},
        {"qzservice::EKVRCBrokerTypeTradeLimit", 10, ""},
        {"qzservice::NoSuchEnumeration", 1, ""},
        {"EKVQueryMode", 2, ""},
        // Registered with an empty label: found, and empty all the same.
        {"qzservice::EKVTimeStatus", 0, ""},
        {"qzservice::RC_BUS_MSG_TYPE", -1, ""},
        {"qzservice::ERC_BUS_ERROR_TYPE", 81, ""},
        {"qzservice::EKVPlatForm", 10185, ""},
        {"qzservice::EKvTakeProfitStopLossType", -1, ""},
    };
    for (const LabelCase& c : unknown) {
        EXPECT_EQ("", label(c.name, c.value)) << c.name << " " << c.value;
        EXPECT_EQ("", label(c.name, c.value, 4)) << c.name << " " << c.value;
    }
    EXPECT_FALSE(registered("qzservice::EKVPlatForm", 21026));
    EXPECT_FALSE(registered("qzservice::EKVRcCategoryID", 80551));
    EXPECT_TRUE(registered("qzservice::EKVPlatForm", 10185));
    EXPECT_TRUE(registered("qzservice::EKVTimeStatus", 2));
    EXPECT_FALSE(registered("qzservice::EKVTimeStatus", 3));
}

TEST(ExtraEnums, SecondCallRegistersNothing) {
    EXPECT_EQ(0, qzservice::regist_ExtraEnums());
    qzservice::TypeManager* tm = qzservice::TypeManager::instance();
    tm->setEnumItemName("qzservice::EKvTradeLimitFlag", 1, 0, "x");
    tm->setEnumItemName("qzservice::EKVPlatForm", 1110003, 0, "y");
    EXPECT_EQ(0, qzservice::regist_ExtraEnums());
    EXPECT_EQ("x", label("qzservice::EKvTradeLimitFlag", 1));
    EXPECT_EQ("y", label("qzservice::EKVPlatForm", 1110003));
    tm->setEnumItemName("qzservice::EKvTradeLimitFlag", 1, 0, "场外基金认购");
    tm->setEnumItemName("qzservice::EKVPlatForm", 1110003, 0, "银行间平台中债登");
}

TEST(ExtraEnums, DistinctValueCounts) {
    qzservice::regist_ExtraEnums();
    EXPECT_EQ(279u, countRegistered("qzservice::EKVPlatForm", 0, 200000) +
                        countRegistered("qzservice::EKVPlatForm", 1110000, 1110010));
    EXPECT_EQ(535u, countRegistered("qzservice::EKVRcCategoryID", -1, 200000));
    EXPECT_EQ(431u, countRegistered("qzservice::EKVRcFieldID", -1, 20000) +
                        countRegistered("qzservice::EKVRcFieldID", 99999999, 100000000));
    EXPECT_EQ(49u, countRegistered("qzservice::EKVStkBrokerError", -1, 1000));
    EXPECT_EQ(38u, countRegistered("qzservice::EKvCategoryConditionFieldID", -1, 20000));
    EXPECT_EQ(15u, countRegistered("qzservice::EItemProperty", -1, 32));
    EXPECT_EQ(52u, countRegistered("qzservice::EKVRCStatusType", -1, 100));
    EXPECT_EQ(27u, countRegistered("qzservice::ERC_BUS_ERROR_TYPE", -2, 100));
    size_t bits = registered("qzservice::EKvTradeLimitFlag", 0) ? 1 : 0;
    for (int b = 0; b < 31; ++b) {
        bits += registered("qzservice::EKvTradeLimitFlag", 1 << b) ? 1 : 0;
    }
    EXPECT_EQ(31u, bits);
    EXPECT_FALSE(registered("qzservice::EKvTradeLimitFlag", -1));
    EXPECT_FALSE(registered("qzservice::EKvTradeLimitFlag", 3));
}

// The schema's own registrations, line by line, against the counts the tables state.
TEST(ExtraEnums, RegistrationCounts) {
    const std::string path = std::string(KV_SOURCE_DIR) + "/qzservice/schema/rpc_ExtraEnums.tsv";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::vector<std::string> order;
    std::map<std::string, size_t> regs;
    size_t inlineCount = 0;
    std::string line, module;
    int place = 0;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "M\t") == 0) {
            module = line.substr(2, line.find('\t', 2) - 2);
            place = std::stoi(line.substr(line.find("place=") + 6));
        } else if (line.compare(0, 2, "E\t") == 0) {
            std::string name = line.substr(2, line.find('\t', 2) - 2);
            order.push_back(name);
            inlineCount += line.find("\tinline") != std::string::npos ? 1 : 0;
        } else if (line.compare(0, 2, "V\t") == 0) {
            ++regs[order.back()];
        }
    }
    EXPECT_EQ("regist_ExtraEnums", module);
    EXPECT_EQ(8, place);
    ASSERT_EQ(171u, order.size());
    EXPECT_EQ(118u, inlineCount);
    EXPECT_EQ("EItemProperty", order.front());
    EXPECT_EQ("EKVPlatForm", order[3]);
    EXPECT_EQ("EKVRcFieldID", order[16]);
    EXPECT_EQ("EKVStrategySource", order[161]);
    EXPECT_EQ("EKVMoneyRate", order.back());
    const std::pair<const char*, size_t> stated[] = {
        {"EItemProperty", 15},
        {"EKVPlatForm", 281},
        {"EKVStkBrokerError", 49},
        {"EKVRcCategoryID", 548},
        {"EKvCategoryConditionFieldID", 39},
        {"EKvTradeLimitFlag", 162},
        {"EKVRCStatusType", 52},
        {"EKVOrderServiceOptType", 54},
        {"EKvKvErrorType", 54},
        {"ERC_BUS_ERROR_TYPE", 27},
        {"EKVRcFieldID", 436},
        {"RC_BUS_MSG_TYPE", 10},
        {"EKvHiddenFieldType", 32},
        {"EKVCompactStatus", 8},
    };
    for (const auto& s : stated) {
        EXPECT_EQ(s.second, regs[s.first]) << s.first;
    }
}

TEST(ExtraEnums, PlacedRightAfterSharedEnumerations) {
    int shared = 0, extra = 0;
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        const std::string name = qzservice::kRecordModules[i].name;
        if (name == "regist_Enums") {
            shared = qzservice::kRecordModules[i].place;
        } else if (name == "regist_ExtraEnums") {
            extra = qzservice::kRecordModules[i].place;
        }
    }
    EXPECT_EQ(7, shared);
    EXPECT_EQ(8, extra);
}

}  // namespace
