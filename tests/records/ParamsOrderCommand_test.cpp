// An order command carrying inter-bank, algorithm and other parameters (with pledged
// bonds and extra records of other types) through the registry in the three record
// encodings; and the copy and decode behaviour of records held by value.
#include <gtest/gtest.h>

#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::v1;
using testsupport::v2;
using testsupport::v3;

CAccountInfoPtr account(const std::string& id) {
    CAccountInfoPtr a(new CAccountInfo());
    a->m_nBrokerType = 2;
    a->m_nPlatformID = 1;
    a->m_strBrokerID = "BRK";
    a->m_nAccountType = 3;
    a->m_strAccountID = id;
    return a;
}

CIBankPledgeBondInfoPtr bond(const std::string& code, const std::string& deal, int volume) {
    CIBankPledgeBondInfoPtr b(new CIBankPledgeBondInfo());
    b->m_strPledgeBondCode = code;
    b->m_strPledgeTradeID = deal;
    b->m_strPledgeTradingDay = "20240102";
    b->m_nMortgageVolume = volume;
    b->m_dBondToMoneyRate = 98.5;
    b->m_eTrusteeMarket = 1;
    return b;
}

COrderCommandPtr command() {
    COrderCommandPtr cmd(new COrderCommand());
    cmd->m_nID = 77;

    CIBankCodeOrderParamPtr ib(new CIBankCodeOrderParam());
    ib->m_accountInfo = account("A1");
    ib->m_strTrader = "T1";
    ib->m_strBondCode = "110001";
    ib->m_eOperationType = 3;
    ib->m_eClearRate = 1;
    ib->m_dNetPrice = 99.5;
    ib->m_nBondMoney = 1000000.0;
    ib->m_nRepurchaseDay = 7;
    ib->m_dRepurchaseRate = 2.125;
    ib->m_strLog = "投资备注";
    ib->m_bFetsQuote = true;
    ib->m_trustBankAccInfo = account("TRUST");
    ib->m_vPledgeBonds = {bond("220205", "D1", 10), bond("220210", "D2", 20)};
    ib->m_vPledgeBondsLimit = {bond("019", "", 0)};
    CExerciseDetailPtr ex(new CExerciseDetail());
    ex->m_market = "SH";
    ex->m_code = "10000001";
    ex->m_amount = 3;
    ex->m_execSide = 83;
    CSecuAccountPtr sa(new CSecuAccount());
    sa->m_market = "SH";
    sa->m_secuAccount = "A123456789";
    sa->m_mainFlag = 49;
    ib->m_vExtraParams = {ex, sa};
    cmd->m_ibankParam = ib;

    CAlgoParamPtr algo(new CAlgoParam());
    algo->m_mAlgoParams[1] = "TWAP";
    algo->m_mAlgoParams[7] = "0.5";
    cmd->m_algoParam = algo;

    // The form the client writes: the other-parameter record's first encoding under
    // "otherParam".
    CCommandOtherParam other;
    other.m_nOrderStrategyType = 6;
    bson::BSONObjBuilder inner;
    other.appendElements(inner);
    bson::BSONObjBuilder outer;
    outer.append("otherParam", inner.obj());
    cmd->m_OtherParam = outer.obj();
    return cmd;
}

void expectSameParameters(const COrderCommand& c) {
    ASSERT_TRUE(c.m_ibankParam);
    const CIBankCodeOrderParam& ib = *c.m_ibankParam;
    EXPECT_EQ("2____1____BRK____3____A1________T1____110001____3", ib.getKey());
    ASSERT_TRUE(ib.m_accountInfo);
    EXPECT_EQ("A1", ib.m_accountInfo->m_strAccountID);
    EXPECT_EQ(1, ib.m_eClearRate);
    EXPECT_EQ(99.5, ib.m_dNetPrice);
    EXPECT_EQ(1000000.0, ib.m_nBondMoney);
    EXPECT_EQ(7, ib.m_nRepurchaseDay);
    EXPECT_EQ(2.125, ib.m_dRepurchaseRate);
    EXPECT_EQ("投资备注", ib.m_strLog);
    EXPECT_TRUE(ib.m_bFetsQuote);
    EXPECT_FALSE(ib.m_bLocked);
    // Members never set keep the factory defaults.
    EXPECT_EQ(0.0, ib.m_dfullPrice);
    EXPECT_EQ(2147483647, ib.m_nActualOccupyDay);
    ASSERT_TRUE(ib.m_trustBankAccInfo);
    EXPECT_EQ("TRUST", ib.m_trustBankAccInfo->m_strAccountID);
    ASSERT_EQ(2u, ib.m_vPledgeBonds.size());
    ASSERT_TRUE(ib.m_vPledgeBonds[0] && ib.m_vPledgeBonds[1]);
    EXPECT_EQ("220205____D1____20240102", ib.m_vPledgeBonds[0]->getKey());
    EXPECT_EQ(10, ib.m_vPledgeBonds[0]->m_nMortgageVolume);
    EXPECT_EQ(98.5, ib.m_vPledgeBonds[0]->m_dBondToMoneyRate);
    EXPECT_EQ(1, ib.m_vPledgeBonds[0]->m_eTrusteeMarket);
    EXPECT_EQ("220210____D2____20240102", ib.m_vPledgeBonds[1]->getKey());
    EXPECT_EQ(20, ib.m_vPledgeBonds[1]->m_nMortgageVolume);
    ASSERT_EQ(1u, ib.m_vPledgeBondsLimit.size());
    ASSERT_TRUE(ib.m_vPledgeBondsLimit[0]);
    EXPECT_EQ("019________20240102", ib.m_vPledgeBondsLimit[0]->getKey());
    // Each extra record comes back as its own type.
    ASSERT_EQ(2u, ib.m_vExtraParams.size());
    CExerciseDetailPtr ex = boost::dynamic_pointer_cast<CExerciseDetail>(ib.m_vExtraParams[0]);
    ASSERT_TRUE(ex);
    EXPECT_EQ(3, ex->m_amount);
    EXPECT_EQ(83, ex->m_execSide);
    EXPECT_EQ(48, ex->m_coveredFlag);
    CSecuAccountPtr sa = boost::dynamic_pointer_cast<CSecuAccount>(ib.m_vExtraParams[1]);
    ASSERT_TRUE(sa);
    EXPECT_EQ(-5770613247197151845LL, sa->getHashKey(0, false));
    EXPECT_EQ(49, sa->m_mainFlag);

    ASSERT_TRUE(c.m_algoParam);
    ASSERT_EQ(2u, c.m_algoParam->m_mAlgoParams.size());
    EXPECT_EQ("TWAP", c.m_algoParam->m_mAlgoParams.at(1));
    EXPECT_EQ("0.5", c.m_algoParam->m_mAlgoParams.at(7));

    bson::BSONElement e = c.m_OtherParam["otherParam"];
    ASSERT_EQ(bson::Object, e.type()) << c.m_OtherParam.toString();
    IDataPtr op = TypeManager::instance()->parse(e.Obj());
    CCommandOtherParamPtr other = boost::dynamic_pointer_cast<CCommandOtherParam>(op);
    ASSERT_TRUE(other) << e.Obj().toString();
    EXPECT_EQ(6, other->m_nOrderStrategyType);
    EXPECT_EQ(0, other->m_eOrderRate);
    EXPECT_EQ(0.0, other->m_dRate);
}

TEST(ParamsOrderCommand, NestedParametersThroughEveryEncoding) {
    testsupport::registerAllRecordModules();
    COrderCommandPtr cmd = command();
    expectSameParameters(*cmd);
    bson::BSONObj (*encoders[])(const IDataPtr&) = {&v1, &v2, &v3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        bson::BSONObj doc = encoders[i](cmd);
        IDataPtr back = TypeManager::instance()->parse(doc);
        COrderCommandPtr c = boost::dynamic_pointer_cast<COrderCommand>(back);
        ASSERT_TRUE(c) << doc.toString();
        expectSameParameters(*c);
        IDataPtr again = TypeManager::instance()->parse(encoders[i](back));
        COrderCommandPtr c2 = boost::dynamic_pointer_cast<COrderCommand>(again);
        ASSERT_TRUE(c2);
        expectSameParameters(*c2);
        // Encoding 1 writes a null record pointer as an empty document, which reads back
        // as a default record, so each pass fills one more level of nesting; the other two
        // encodings leave such members out and must not drift at all.
        if (i > 0) {
            EXPECT_EQ(0, v1(back).woCompare(v1(again)));
        }
    }
}

TEST(ParamsOrderCommand, NewCommandHasNoParameters) {
    COrderCommand c;
    EXPECT_FALSE(c.m_ibankParam);
    EXPECT_FALSE(c.m_algoParam);
    EXPECT_TRUE(c.m_OtherParam.isEmpty());
}

TEST(ParamsByValue, NeeqItemsAreCopiedAndResizedByDecoding) {
    testsupport::registerAllRecordModules();
    NeeqShareData d;
    d.code = "430001";
    d.allItems.resize(3);
    for (size_t i = 0; i < 3; ++i) {
        d.allItems[i].bidVolume = static_cast<int>(100 * (i + 1));
        d.allItems[i].sellOrBuy = "B";
    }
    IDataPtr copy = d.copy();
    boost::shared_ptr<NeeqShareData> c = boost::dynamic_pointer_cast<NeeqShareData>(copy);
    ASSERT_TRUE(c);
    c->allItems[1].bidVolume = -1;
    EXPECT_EQ(200, d.allItems[1].bidVolume);

    NeeqShareData two;
    two.allItems.resize(2);
    two.allItems[1].bidPrice = 3.5;
    bson::BSONObjBuilder b;
    two.appendElements(b);
    NeeqShareData five;
    five.allItems.resize(5);
    five.bsonValueFromObj(b.obj());
    ASSERT_EQ(2u, five.allItems.size());
    EXPECT_EQ(3.5, five.allItems[1].bidPrice);
}

TEST(ParamsByValue, EtfHedgeListsAndBlockTradeItemsAreCopies) {
    CEtfHedgeParam p;
    p.m_vecStockParam.resize(2);
    p.m_pAutoPriceParam.reset(new CAutoPriceParam());
    CEtfHedgeParam q(p);
    ASSERT_EQ(2u, q.m_vecStockParam.size());
    EXPECT_NE(&p.m_vecStockParam[0], &q.m_vecStockParam[0]);
    EXPECT_EQ(p.m_pAutoPriceParam, q.m_pAutoPriceParam);  // pointers are shared

    CBlockTradeData t;
    t.m_mAllItems[4].m_strSecurityID = "600000";
    IDataPtr tc = t.copy();
    boost::dynamic_pointer_cast<CBlockTradeData>(tc)->m_mAllItems[4].m_strSecurityID = "changed";
    EXPECT_EQ("600000", t.m_mAllItems[4].m_strSecurityID);
}

TEST(ParamsByValue, ListAnswersShareTheirRecords) {
    QueryExerciseDetailResp r;
    r.value.push_back(IDataPtr(new CExerciseDetail()));
    IDataPtr c = r.copy();
    EXPECT_EQ(r.value[0], boost::dynamic_pointer_cast<QueryExerciseDetailResp>(c)->value[0]);
    EXPECT_FALSE(r.success);
}

}  // namespace
