// The service-common module: service names and risk-control tags, the plain client
// identity record's document form, and the registration that start-up never runs
// (its records and enumerations appear only once it is called).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/records/rpc_QZServiceCommon_plain.h"
#include "qzservice/rpc_QZServiceCommon.h"
#include "qzservice/rpc_QZServiceCommonConst.h"

namespace {

using namespace qzservice;

struct TextCase {
    const std::string& constant;
    const char* text;
};

TEST(QZServiceCommon, ServiceNamesAndTags) {
    const TextCase cases[] = {
        {QZSERVICE_CMD_FUTURE_LOGIN, "qz_login"},
        {QZSERVICE_CMD_FUTURE_LOGOUT, "qz_logout"},
        {QZSERVICE_CMD_FUTURE_TRADE, "future_trade"},
        {QZSERVICE_CMD_FUTURE_QUOTE, "future_quote"},
        {QZSERVICE_CMD_STOCK_TRADE, "stock_trade"},
        {QZSERVICE_CMD_STOCK_QUOTE, "stock_quote"},
        {QZSERVICE_CMD_PROXY_MANAGER, "proxy"},
        {QZSERVICE_CMD_WEBSERVICE, "webservice"},
        {QZSERVICE_CMD_MANAGERSERVICE, "managerservice"},
        {QZSERVICE_CMD_TRADINGMONITOR, "tradingmonitor"},
        {QZSERVICE_CMD_RISKCONTROL, "riskcontrol"},
        {QZSERVICE_CMD_INDEX, "indexservice"},
        {QZSERVICE_CMD_BROKER, "brokerservice"},
        {KV_RC_TAG_ACC, "rc_acc"},
        {KV_RC_TAG_ACC_POLLING, "rc_acc_polling"},
        {KV_RC_TAG_ACC_TEST, "rc_acc_test"},
        {KV_RC_TAG_PD, "rc_pd"},
        {KV_RC_TAG_PD_POLLING, "rc_pd_polling"},
        {KV_RC_TAG_PD_TEST, "rc_pd_test"},
        {KV_RC_TAG_GB, "rc_gd"},
        {KV_RC_TAG_GB_POLLING, "rc_gd_polling"},
        {KV_RC_TAG_GB_TEST, "rc_gd_test"},
        {KV_RC_TAG_GRP, "rc_grp"},
        {KV_RC_TAG_GRP_POLLING, "rc_grp_polling"},
        {KV_RC_TAG_GRP_TEST, "rc_grp_test"},
        {KV_RC_TAG_PRDGRP, "rc_prdgrp"},
        {KV_RC_TAG_PRDGRP_POLLING, "rc_prdgrp_polling"},
        {KV_RC_TAG_PRDGRP_TEST, "rc_prdgrp_test"},
        {KV_RC_TAG_PDU, "rc_pdu"},
        {KV_RC_TAG_PDU_POLLING, "rc_pdu_polling"},
        {KV_RC_TAG_PDU_TEST, "rc_pdu_test"},
        {KV_RC_TAG_DP, "rc_dp"},
        {KV_RC_TAG_DP_POLLING, "rc_dp_polling"},
        {KV_RC_TAG_DP_TEST, "rc_dp_test"},
        {SUPER_ACCOUNT, ""},
        {ORDER_LOCAL_INFO_SPLITTER, "|"},
        {KV_BROKER_TYPE_GLOBALRISK_INVALID, "0"},
        {KV_BROKER_TYPE_GLOBALRISK_FUTURE, "1"},
        {KV_BROKER_TYPE_GLOBALRISK_STOCK, "2"},
        {KV_BROKER_TYPE_GLOBALRISK_GLOBAL, "3"},
        {KV_BROKER_TYPE_GLOBALRISK_NEW3BOARD, "4"},
        {KV_BROKER_TYPE_GLOBALRISK_FUTUREOPTION, "5"},
        {KV_BROKER_TYPE_GLOBALRISK_STOCKOPTION, "6"},
        {KV_BROKER_TYPE_GLOBALRISK_HGT, "7"},
        {KV_BROKER_TYPE_GLOBALRISK_GOLD, "8"},
        {KV_BROKER_TYPE_GLOBALRISK_OUTTERFUTURE, "9"},
        {KV_BROKER_TYPE_GLOBALRISK_IB_STOCK_FUTURE, "12"},
        {KV_BROKER_TYPE_GLOBALRISK_SGT, "11"},
        {KV_BROKER_TYPE_GLOBALRISK_INTER_BANK, "13"},
        {KV_BROKER_TYPE_GLOBALRISK_OTC, "14"},
        {KV_BROKER_TYPE_GLOBALRISK_BANK, "15"},
        {KV_BROKER_TYPE_GLOBALRISK_BOND_TENDER, "16"},
        {KV_BROKER_TYPE_GLOBALRISK_OFF_IPO, "17"},
        {KV_BROKER_TYPE_GLOBALRISK_PARAMS_CONFIG, "18"},
        {KV_BROKER_TYPE_GLOBALRISK_FICC_PARAMS_CONFIG, "19"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.text, c.constant);
    }
    EXPECT_EQ(2147483647, ROOT_DEPARTMENT);
    EXPECT_EQ(2147483647, INSTITUTION_USER_DEPARTMENT);
    EXPECT_EQ(2147483647, MASTER_INSTITUTION_ID);
}

std::string hex(const bson::BSONObj& o) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < o.objsize(); ++i) {
        unsigned char c = static_cast<unsigned char>(o.objdata()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(QZServiceCommon, ClientInfoDocument) {
    struct Case {
        int id;
        const char* user;
        const char* bytes;
    };
    // A document holding the two elements: int32 "m_nClientID", string "m_strUserName".
    const Case cases[] = {
        {INT_MAX, "",
         "2a000000"
         "106d5f6e436c69656e74494400"
         "ffffff7f"
         "026d5f737472557365724e616d6500"
         "01000000"
         "00"
         "00"},
        {6, "ab",
         "2c000000"
         "106d5f6e436c69656e74494400"
         "06000000"
         "026d5f737472557365724e616d6500"
         "03000000"
         "616200"
         "00"},
    };
    for (const Case& c : cases) {
        CClientInfo info;
        if (c.id != INT_MAX) {
            info.m_nClientID = c.id;
            info.m_strUserName = c.user;
        }
        bson::BSONObjBuilder b;
        info.appendElements(b);
        EXPECT_EQ(c.bytes, hex(b.obj()));
    }
}

TEST(QZServiceCommon, ClientInfoReadsWhatItCan) {
    CClientInfo info;
    info.m_strUserName = "kept";
    bson::BSONObjBuilder b;
    b.append("m_nClientID", 3.9);
    b.append("m_strUserName", 12);
    info.bsonValueFromObj(b.obj());
    EXPECT_EQ(3, info.m_nClientID);
    EXPECT_EQ("kept", info.m_strUserName);

    info.bsonValueFromObj(bson::BSONObj());
    EXPECT_EQ(3, info.m_nClientID);
    EXPECT_EQ("kept", info.m_strUserName);

    bson::BSONObjBuilder other;
    other.append("m_nClientID", "nine");
    other.append("m_strUserName", std::string("a\0b", 3));
    info.bsonValueFromObj(other.obj());
    EXPECT_EQ(0, info.m_nClientID);
    EXPECT_EQ(std::string("a\0b", 3), info.m_strUserName);

    bson::BSONObjBuilder huge;
    huge.append("m_nClientID", 1e300);
    info.bsonValueFromObj(huge.obj());
    EXPECT_EQ(INT_MIN, info.m_nClientID);
}

std::string label(const char* name, int value) {
    return TypeManager::instance()->getEnumItemName(name, value, 0);
}

TEST(QZServiceCommon, RegisteredOnlyWhenCalled) {
    // The module is listed without a place in the start-up registration; register
    // every placed module as start-up does.
    int listed = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_QZServiceCommon", kRecordModules[i].name) == 0) {
            ++listed;
            EXPECT_EQ(0, kRecordModules[i].place);
        }
        if (kRecordModules[i].place != 0) {
            kRecordModules[i].regist();
        }
    }
    EXPECT_EQ(1, listed);
    EXPECT_FALSE(TypeManager::instance()->create(14301));
    EXPECT_FALSE(TypeManager::instance()->create(14302));
    EXPECT_EQ("", label("qzservice::EAuthType", 1));

    ASSERT_EQ(0, regist_QZServiceCommon());
    EXPECT_EQ(0, regist_QZServiceCommon());
    EXPECT_EQ("未使用行情终端", label("qzservice::EServiceClientID", 1));
    EXPECT_EQ("交易API", label("qzservice::EServiceClientID", 6));
    EXPECT_EQ("极速交易客户端", label("qzservice::EServiceClientID", 15));
    EXPECT_EQ("", label("qzservice::EServiceClientID", 16));
    EXPECT_EQ("未知", label("qzservice::EAuthType", 0));
    EXPECT_EQ("授权给别人的账号", label("qzservice::EAuthType", 3));

    IDataPtr login = TypeManager::instance()->create(14302);
    CItManagerLoginParam* p = dynamic_cast<CItManagerLoginParam*>(login.get());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(INT_MAX, p->m_nClientId);
    EXPECT_EQ(5u, CItManagerLoginParam::s_desc.fields.size());
    EXPECT_EQ(2u, CItManagerPassword::s_desc.fields.size());
    EXPECT_STREQ("MD5加密后的密码", CItManagerPassword::s_desc.fields[1]->chsNames[0]);
    EXPECT_EQ(0x7FEu, CItManagerPassword::s_desc.fields[1]->visibleMask);
    bson::StringBuilder sb;
    p->toStream(sb);
    EXPECT_EQ("", sb.str());
    EXPECT_EQ(-3, p->getHashKey(-3, false));
}

}  // namespace
