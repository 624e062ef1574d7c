// Stock module records that the trader client and the public API build or read:
// key texts and CRC-64 hash keys (expected values computed independently of the
// library), start values that differ from the unset markers, descriptor details
// the converters and the server rely on, and the operable-volume request as it
// goes on the wire.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::field;
using testsupport::hexOf;
using testsupport::keyOf;

// Account whose key text is "2____7____9999____48____10086____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "9999", 48, "10086");
}

class StockCommon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_CoreStructs();
        regist_StockCommon();
    }
};

TEST_F(StockCommon, KeyTextsAndHashKeys) {
    boost::shared_ptr<StockQueryComPositionResp> pos =
        boost::make_shared<StockQueryComPositionResp>();
    pos->exchangeType = "1";
    pos->stockCode = "510300";

    boost::shared_ptr<StockQueryDeliveryResp> del = boost::make_shared<StockQueryDeliveryResp>();
    del->bizDate = 20240105;
    del->bizTime = 93000;
    del->exchangeType = "1";
    del->stockAccount = "A123";
    del->stockCode = "600000";
    del->entrustBSName = "买入";
    del->bizNo = "B9";
    del->entrustNo = "E7";
    del->m_accountInfo = account();
    del->stockName = "not a key part";

    boost::shared_ptr<StockQuerySubscribInfoResp> sub =
        boost::make_shared<StockQuerySubscribInfoResp>();
    sub->exchangeType = "2";
    sub->stockCode = "000001";

    boost::shared_ptr<StockQueryFundFlowResp> flow = boost::make_shared<StockQueryFundFlowResp>();
    flow->m_accountInfo = account();
    flow->bizDate = -1;
    flow->serialNo = "S1";
    flow->exchangeType = "1";
    flow->stockCode = "600000";
    flow->positionStr = "P";
    flow->entrustNo = "E";

    boost::shared_ptr<New3BoardQueryEnquirySubscribInfoResp> neeq =
        boost::make_shared<New3BoardQueryEnquirySubscribInfoResp>();
    neeq->m_accountInfo = account();
    neeq->exchangeType = "9";
    neeq->stockCode = "830001";
    neeq->bizNo = "N1";
    neeq->bizDate = "20240105";

    boost::shared_ptr<CCreditDetail> credit = boost::make_shared<CCreditDetail>();
    credit->m_accountInfo = account();

    boost::shared_ptr<SmtQueryCashcompactResp> cash = boost::make_shared<SmtQueryCashcompactResp>();
    cash->m_accountInfo = account();
    cash->createDate = 0;
    cash->cashcompactId = "C1";
    cash->oriCashcompactId = "C0";
    cash->applyId = "A1";
    cash->exchangeType = "2";
    cash->code = "000002";

    boost::shared_ptr<SmtSvrFsmpslpHqQryResp> hq = boost::make_shared<SmtSvrFsmpslpHqQryResp>();
    hq->serialNo = -12;
    hq->slphqType = "T";
    hq->slphqNo = "Q1";
    hq->reflenderCode = "L1";
    hq->fampsrcgroupId = "G1";
    hq->fundAccount = "F1";
    hq->seatNo = "SEAT";

    boost::shared_ptr<SmtAgentSvrFsmpslpHqQryResp> agent =
        boost::make_shared<SmtAgentSvrFsmpslpHqQryResp>();
    agent->serialNo = -12;
    agent->slphqType = "T";
    agent->slphqNo = "Q1";
    agent->reflenderCode = "L1";
    agent->fampsrcgroupId = "G1";
    agent->fundAccount = "F1";
    agent->seatNo = "SEAT";  // no key part in the agent's answer

    boost::shared_ptr<SmtSvrFsmpslpRefbreportQryResp> refb =
        boost::make_shared<SmtSvrFsmpslpRefbreportQryResp>();
    refb->initDate = 20240105;
    refb->reportNo = 3;
    refb->cbpconferId = "CB";

    boost::shared_ptr<SmtSvrFsmpslqLendacctQryResp> lend =
        boost::make_shared<SmtSvrFsmpslqLendacctQryResp>();
    lend->reflenderCode = "L1";
    lend->fampsrcgroupId = "G1";
    lend->seatNo = "SEAT";
    lend->fundAccount = "F1";

    boost::shared_ptr<SmtQueryStockSourceResp> source =
        boost::make_shared<SmtQueryStockSourceResp>();
    source->m_accountInfo = account();

    struct Case {
        const char* what;
        IDataPtr rec;
        const char* key;
        unsigned long long hash0;  // from seed 0
        unsigned long long hash5;  // from seed 5
    };
    // clang-format off
    const Case cases[] = {
        {"position", pos, "1____510300", 0xD7E010C291AC28BBULL, 0x732EA0E71E5BB045ULL},
        {"delivery", del,
         "20240105____93000____1____A123____600000____买入____B9____E7____2____7____9999____48____10086____",
         0x5CBC35829D05CA78ULL, 0xD25621C9142AE924ULL},
        {"default delivery", boost::make_shared<StockQueryDeliveryResp>(),
         "2147483647____2147483647____________________________", 0x46D12F8BCF8920D3ULL, 0x722E1147DB216EBAULL},
        {"subscription quota, no account", sub, "____2____000001", 0x53ECBCF984F0F984ULL, 0x74CFD86CBF64E23DULL},
        {"fund flow", flow, "2____7____9999____48____10086________-1____S1____1____600000____P________E",
         0x9452523D36E11C04ULL, 0x8D7AB093DE8FD2AFULL},
        {"enquiry subscription", neeq, "2____7____9999____48____10086________9____830001____N1____20240105",
         0x90F99641A7DB0241ULL, 0xD5BE892441DD51D9ULL},
        {"credit detail", credit, "2____7____9999____48____10086____", 0xC6648299179EB242ULL, 0xD742953A66A13CF2ULL},
        {"stock source", source, "2____7____9999____48____10086____", 0xC6648299179EB242ULL, 0xD742953A66A13CF2ULL},
        {"default quoter", boost::make_shared<SmtQueryQuoterResp>(),
         "____________2147483647________________2147483647", 0x824E7919B7507B06ULL, 0xF5144F48EE809043ULL},
        {"default cash compact", boost::make_shared<SmtQueryCashcompactResp>(),
         "____2147483647____________________", 0x81F0B5F71C2BFA4FULL, 0x935401858AD3BCF7ULL},
        {"cash compact", cash, "2____7____9999____48____10086________0____C1____C0____A1____2____000002",
         0x81FE81E6A066B478ULL, 0xE48DAA843AA4B69DULL},
        {"platform quote", hq, "-12____T____Q1____L1____G1____F1____SEAT", 0x7182BC8B3AD16D52ULL,
         0xCD21CDE28208C561ULL},
        {"agent quote", agent, "-12____T____Q1____L1____G1____F1", 0xFDA944A35D6234AAULL, 0x13C7E812022D07A7ULL},
        {"refinancing report", refb, "20240105____3____CB", 0x70EB719F7069A899ULL, 0x95722FEB445FDC78ULL},
        {"lending account", lend, "L1____G1____SEAT____F1", 0x7010FB45C6889921ULL, 0x5B7C6D97C5565DC3ULL},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, false)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, true)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash5), c.rec->getHashKey(5, false)) << c.what;
    }
    EXPECT_EQ("1____510300", StockQueryComPositionResp::genKey("1", "510300"));
    EXPECT_EQ(static_cast<long long>(0xD7E010C291AC28BBULL),
              StockQueryComPositionResp::genHashKey("1", "510300", 0));
    EXPECT_EQ("____2____000001",
              StockQuerySubscribInfoResp::genKey(CAccountInfoPtr(), "2", "000001"));
}

TEST_F(StockCommon, AccountOnlyKeysFollowTheAccount) {
    CCreditDetail credit;
    EXPECT_EQ("", keyOf(credit));
    EXPECT_EQ(-77, credit.getHashKey(-77, true));
    EXPECT_EQ("", CCreditDetail::genKey(CAccountInfoPtr()));
    credit.m_accountInfo = account();
    CCreditDetail copy(credit);
    credit.m_accountInfo->m_strAccountID = "20000";
    // The copy shares the account record, and nothing is cached.
    EXPECT_EQ("2____7____9999____48____20000____", keyOf(copy));
    EXPECT_EQ(credit.m_accountInfo->getHashKey(3, false), copy.getHashKey(3, false));
}

TEST_F(StockCommon, KeylessRecords) {
    const IDataPtr recs[] = {
        boost::make_shared<StockQueryOpVolumeReq>(),
        boost::make_shared<QueryOpVolumeReq>(),
        boost::make_shared<StockQueryTransferBanksResp>(),
        boost::make_shared<StockQueryBankAmountResp>(),
        boost::make_shared<StockQueryComFundResp>(),
        boost::make_shared<SmtReturnApplyResp>(),
        boost::make_shared<SmtExtFsmpslpOpphqRateResp>(),
    };
    for (const IDataPtr& r : recs) {
        EXPECT_EQ("", keyOf(*r)) << r->getStructDes()->name;
        EXPECT_EQ(-3, r->getHashKey(-3, true)) << r->getStructDes()->name;
        bson::StringBuilder sb;
        r->toLogStream(sb);
        EXPECT_EQ("", sb.str());
    }
    EXPECT_EQ(9, QueryOpVolumeReq::genHashKey(9));
    EXPECT_EQ("", StockQueryOpVolumeReq::genKey());
}

TEST_F(StockCommon, StartValuesThatDifferFromTheUnsetMarkers) {
    StockQueryOpVolumeReq vol;
    EXPECT_EQ(0, vol.entrustPropInt);
    EXPECT_EQ(48, vol.firstCodePosType);
    EXPECT_EQ(48, vol.secondCodePosType);
    EXPECT_EQ(DBL_MAX, vol.entrustPrice);
    EXPECT_TRUE(vol.reductionType.empty());
    EXPECT_FALSE(vol.account);

    StockQuerySubscribInfoResp sub;
    EXPECT_EQ(-1, sub.purchaseAmount);
    EXPECT_EQ(-1, sub.techPurchaseAmount);

    StockQueryFundFlowResp flow;
    EXPECT_EQ("0", flow.moneyType);
    EXPECT_EQ(0.0, flow.changeAmount);
    EXPECT_EQ(0.0, flow.postAmount);
    EXPECT_EQ(DBL_MAX, flow.bizBalance);

    New3BoardQueryEnquirySubscribInfoResp neeq;
    EXPECT_EQ(0LL, neeq.sgMaxQty);
    EXPECT_EQ(0LL, neeq.sgMinQty);
    EXPECT_EQ(INT_MAX, neeq.bizAmount);

    CCreditDetail credit;
    EXPECT_EQ(1.0, credit.m_dPerAssurescaleValue);
    EXPECT_EQ(0.0, credit.m_dBalance);
    EXPECT_EQ(0.0, credit.m_dEnableQuota);

    StockQueryComFundResp fund;
    EXPECT_EQ("0", fund.moneyType);
    EXPECT_EQ(0.0, fund.debt);
    EXPECT_EQ(DBL_MAX, fund.currentBalance);

    StockQueryComPositionResp pos;
    EXPECT_EQ(0, pos.bsOnTheWayVol);
    EXPECT_EQ(0, pos.prEnableVol);
    EXPECT_EQ(DBL_MAX, pos.totalAmt);
}

TEST_F(StockCommon, DescriptorDetails) {
    struct Case {
        int typeId;
        int fieldId;
        const char* member;
        int kind;
        int attrByte;
        int attrInt;
        int nested;
        unsigned mask;
        unsigned props;
        int precision;
        size_t names;
    };
    // clang-format off
    const Case cases[] = {
        {16837, 1683701, "account", 7, 1, 0, 504, 26, 0, 0, 1},
        {16837, 1683712, "reductionType", 5, 1, 0, -1, 26, 0, 0, 3},
        {16837, 1683715, "firstCodePosType", 6, 1, 0, -1, 26, 0, 0, 1},
        {16839, 1683902, "req", 14, 1, 0, -1, 26, 0, 0, 1},
        {16715, 1671514, "bizBalance", 4, 2, 0, -1, 2046, 2, 4, 1},
        {16715, 1671522, "m_accountInfo", 7, 1, 0, 504, 2042, 0x2000, 0, 1},
        {16772, 1677208, "bizBalance", 4, 3, 0, -1, 5009406, 2, 5, 1},
        {16772, 1677213, "stockCode", 5, 1, 0, -1, 5008382, 0x2000, 0, 19},
        {16770, 1677006, "purchaseAmount", 2, 1, 0, -1, 2046, 2178, 0, 1},
        {16842, 1684203, "m_accountInfo", 7, 1, 0, 504, 231422, 0x2000, 0, 1},
        {16842, 1684204, "m_dPerAssurescaleValue", 4, 2, 0x10000, -1, 67582, 0, 4, 1},
        {16842, 1684210, "m_dAvailable", 4, 2, 0, -1, 126974, 0xc42, 4, 1},
        {16859, 1685919, "isutfInterface", 1, 1, 0, -1, 0, 0, 0, 1},
        {8006, 800601, "m_accountInfo", 7, 1, 0, 504, 0, 0x2000, 0, 1},
        {8008, 800849, "inTransitRenewalQty", 4, 1, 0, -1, 16, 0, 0, 1},
        {8034, 803431, "oppoEntrustRate", 4, 4, 0, -1, 16, 0, 0, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FieldDes* f = field(c.typeId, c.fieldId);
        ASSERT_NE(nullptr, f) << c.fieldId;
        EXPECT_STREQ(c.member, f->memberName) << c.fieldId;
        EXPECT_EQ(c.kind, static_cast<int>(f->dataType)) << c.fieldId;
        EXPECT_EQ(c.attrByte, f->attrByte) << c.fieldId;
        EXPECT_EQ(c.attrInt, f->attrInt) << c.fieldId;
        EXPECT_EQ(c.nested, f->nestedTypeId) << c.fieldId;
        EXPECT_EQ(c.mask, f->visibleMask) << c.fieldId;
        EXPECT_EQ(c.props, f->property) << c.fieldId;
        EXPECT_EQ(c.precision, f->precision) << c.fieldId;
        EXPECT_EQ(c.names, f->chsNames.size()) << c.fieldId;
    }
    const FieldDes* red = field(16837, 1683712);
    ASSERT_NE(nullptr, red);
    EXPECT_STREQ("受限股份类型", red->chsNames[0]);
    EXPECT_STREQ("0代表非受限", red->chsNames[1]);
    EXPECT_STREQ("1代表受限", red->chsNames[2]);
    const FieldDes* code = field(16772, 1677213);
    ASSERT_NE(nullptr, code);
    EXPECT_STREQ("股票代码", code->chsNames[16]);
    EXPECT_STREQ("证券代码", code->chsNames[17]);
    EXPECT_STREQ("股票代码", code->chsNames[18]);
    EXPECT_STREQ("qzservice::ESideFlag", field(16837, 1683715)->typeName);
    EXPECT_STREQ("std::vector< qzservice::StockQueryOpVolumeReqPtr >",
                 field(16839, 1683902)->typeName);

    // The one function map: key 14, the account detail's account, then the account's broker type.
    const FieldDes* avail = field(16842, 1684210);
    ASSERT_NE(nullptr, avail);
    ASSERT_NE(nullptr, avail->funcMap);
    ASSERT_EQ(1u, avail->funcMap->size());
    const std::vector<std::vector<int> > path = {{54301, 50401}};
    EXPECT_EQ(path, avail->funcMap->at(14));
    EXPECT_EQ(nullptr, field(16842, 1684209)->funcMap);

    struct Count {
        int typeId;
        size_t fields;
    };
    const Count counts[] = {{16715, 26}, {16719, 6}, {16736, 7},  {16770, 9},  {16772, 31},
                            {16837, 17}, {16839, 2}, {16841, 20}, {16842, 35}, {16857, 11},
                            {16859, 19}, {8006, 23}, {8008, 49},  {8011, 5},   {8013, 11},
                            {8017, 35},  {8021, 12}, {8024, 6},   {8031, 4},   {8034, 31}};
    for (const Count& c : counts) {
        const StructDes* d = TypeManager::instance()->getStructDes(c.typeId);
        ASSERT_NE(nullptr, d) << c.typeId;
        EXPECT_EQ(c.fields, d->fields.size()) << c.typeId;
        EXPECT_EQ(-1, d->baseId) << c.typeId;
        EXPECT_EQ(c.typeId * 100 + 1, d->fields.front()->fieldId) << c.typeId;
    }
}

// The request the trader client sends for an operable volume: member names on the
// wire, the element record inside the list, and the shared elements of a copy.
TEST_F(StockCommon, OperableVolumeRequestOnTheWire) {
    QueryOpVolumeReq req;
    req.account = account();
    boost::shared_ptr<StockQueryOpVolumeReq> one = boost::make_shared<StockQueryOpVolumeReq>();
    one->account = req.account;
    one->fundAccount = "10086";
    one->exchangeType = "1";
    one->stockCode = "600000";
    one->entrustPrice = 10.5;
    one->entrustBS = "1";
    one->entrustType = "0";
    one->entrustProp = "0";
    one->cashgroupProp = "1";
    req.req.push_back(one);

    bson::BSONObjBuilder b;
    req.appendElements(b);
    bson::BSONObj doc = b.obj();
    EXPECT_EQ(16839, doc.getField("_typeId").numberInt());
    EXPECT_EQ(bson::Object, doc.getField("account").type());
    ASSERT_EQ(bson::Array, doc.getField("req").type());
    std::vector<bson::BSONElement> items = doc.getField("req").Array();
    ASSERT_EQ(1u, items.size());
    bson::BSONObj item = items[0].Obj();
    EXPECT_EQ(16837, item.getField("_typeId").numberInt());
    EXPECT_STREQ("600000", item.getStringField("stockCode"));
    EXPECT_EQ(10.5, item.getField("entrustPrice").numberDouble());
    EXPECT_EQ(0, item.getField("entrustPropInt").numberInt());
    EXPECT_EQ(48, item.getField("firstCodePosType").numberInt());

    for (int enc = 1; enc <= 3; ++enc) {
        bson::BSONObjBuilder eb;
        if (enc == 1) {
            req.appendElements(eb);
        } else if (enc == 2) {
            req.appendElements_v2(eb);
        } else {
            req.appendElements_v3(eb, true, nullptr);
        }
        IDataPtr back = TypeManager::instance()->parse(eb.obj());
        QueryOpVolumeReq* q = dynamic_cast<QueryOpVolumeReq*>(back.get());
        ASSERT_NE(nullptr, q) << enc;
        ASSERT_TRUE(q->account) << enc;
        EXPECT_EQ("10086", q->account->m_strAccountID) << enc;
        ASSERT_EQ(1u, q->req.size()) << enc;
        ASSERT_TRUE(q->req[0]) << enc;
        EXPECT_EQ("600000", q->req[0]->stockCode) << enc;
        EXPECT_EQ(10.5, q->req[0]->entrustPrice) << enc;
        EXPECT_EQ("1", q->req[0]->cashgroupProp) << enc;
        EXPECT_EQ(48, q->req[0]->secondCodePosType) << enc;
        EXPECT_EQ(0, q->req[0]->entrustPropInt) << enc;
    }

    IDataPtr copied = req.copy();
    QueryOpVolumeReq* c = dynamic_cast<QueryOpVolumeReq*>(copied.get());
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(1u, c->req.size());
    EXPECT_EQ(one.get(), c->req[0].get());
    one->stockCode = "600001";
    EXPECT_EQ("600001", c->req[0]->stockCode);

    // A request without account and without items is valid: it copies and travels as such.
    QueryOpVolumeReq empty;
    IDataPtr emptyCopy = empty.copy();
    QueryOpVolumeReq* e = dynamic_cast<QueryOpVolumeReq*>(emptyCopy.get());
    ASSERT_NE(nullptr, e);
    EXPECT_FALSE(e->account);
    EXPECT_TRUE(e->req.empty());
    bson::BSONObjBuilder eb;
    empty.appendElements(eb);
    bson::BSONObj emptyDoc = eb.obj();
    EXPECT_TRUE(emptyDoc.getField("account").Obj().isEmpty());
    EXPECT_EQ(0, emptyDoc.getField("req").Obj().nFields());
    IDataPtr back = TypeManager::instance()->parse(emptyDoc);
    QueryOpVolumeReq* q = dynamic_cast<QueryOpVolumeReq*>(back.get());
    ASSERT_NE(nullptr, q);
    EXPECT_TRUE(q->req.empty());
}

// Golden bytes of the compact encoding, written from the BSON format by hand:
// {"_t": 16839, "0": {}, "1": [{"_t": 16837, "0": {}, "4": "600000", "999999": ""}], "999999": ""}.
// The first field of each record always travels (a null account as an empty
// document); the others only where they differ from the start values.
TEST_F(StockCommon, OperableVolumeRequestGoldenBytes) {
    QueryOpVolumeReq req;
    boost::shared_ptr<StockQueryOpVolumeReq> one = boost::make_shared<StockQueryOpVolumeReq>();
    one->stockCode = "600000";
    req.req.push_back(one);
    bson::BSONObjBuilder b;
    req.appendElements_v2(b);
    bson::BSONObj doc = b.obj();
    EXPECT_EQ(
        "5D000000105F7400C74100000330000500000000043100380000000330003000"
        "0000105F7400C541000003300005000000000234000700000036303030303000"
        "0239393939393900010000000000000239393939393900010000000000",
        hexOf(doc));
    IDataPtr back = TypeManager::instance()->parse(doc);
    QueryOpVolumeReq* q = dynamic_cast<QueryOpVolumeReq*>(back.get());
    ASSERT_NE(nullptr, q);
    ASSERT_EQ(1u, q->req.size());
    EXPECT_EQ("600000", q->req[0]->stockCode);
    EXPECT_EQ(48, q->req[0]->firstCodePosType);
    EXPECT_EQ(0, q->req[0]->entrustPropInt);
}

TEST_F(StockCommon, RegisteredFifthOnce) {
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_StockCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(5, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, regist_StockCommon());
    EXPECT_EQ(0, regist_StockCommon());
    IDataPtr r = TypeManager::instance()->create(16839);
    ASSERT_TRUE(r);
    EXPECT_NE(nullptr, dynamic_cast<QueryOpVolumeReq*>(r.get()));
    EXPECT_STREQ("QueryOpVolumeReq", TypeManager::instance()->getStructDes(16839)->name.c_str());
}

}  // namespace
