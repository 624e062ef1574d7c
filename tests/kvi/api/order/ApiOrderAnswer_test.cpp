// A create-command answer that says success but names no order id: the host hears onOrder
// with the missing id (300000, order id 2147483647), and the order the server made still
// reaches it through its pushes (command, order detail, deal), with the real id and the
// host's remark, as the pushes of any order it placed.
#include <gtest/gtest.h>

#include <cstring>

#include <boost/make_shared.hpp>
#include <mutex>
#include <string>
#include <vector>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/Translator.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Host : kvi::KvTraderApiCallback {
    std::mutex mutex;
    std::vector<std::string> events;

    void note(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(line);
    }
    void onOrder(int requestId, int orderId, const char* remark, const kvi::KvError& e) override {
        note("onOrder " + std::to_string(requestId) + " " + std::to_string(orderId) + " " + remark +
             " " + std::to_string(e.errorID()));
    }
    void onRtnOrder(const kvi::COrderInfo* o) override {
        note("onRtnOrder " + std::to_string(o->m_nID) + " " + std::to_string(o->m_eStatus) + " " +
             o->m_strCmdLog);
    }
    void onRtnOrderDetail(const kvi::COrderDetail* d) override {
        note("onRtnOrderDetail " + std::to_string(d->m_nCommandID));
    }
    void onRtnDealDetail(const kvi::CDealDetail* d) override {
        note("onRtnDealDetail " + std::to_string(d->m_nCommandID) + " " +
             std::to_string(d->m_nVolume));
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    bool has(const std::string& line) {
        for (const std::string& e : seen()) {
            if (e == line) {
                return true;
            }
        }
        return false;
    }
    size_t indexOf(const std::string& prefix) {
        const std::vector<std::string> all = seen();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].rfind(prefix, 0) == 0) {
                return i;
            }
        }
        return all.size();
    }
};

kvi::COrdinaryOrder stockBuy(const char* remark) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.5;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, remark);
    return o;
}

TEST(ApiOrderAnswer, OrderAnsweredWithoutIdStillReachesTheHostThroughItsPushes) {
    Host host;
    testsupport::ApiSession session(&host);
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    session.server().setAnswerWithoutOrderId(true);
    const kvi::COrdinaryOrder order = stockBuy("noid");
    session.api().order(&order, 9, "");
    // The instant fill pushes the running command, the order detail, the deal and the
    // finished command; command pushes that come before onOrder has run are held, the
    // latest one kept, as for any order.
    ASSERT_TRUE(waitFor([&] { return host.indexOf("onRtnOrder ") < host.seen().size(); }));
    const std::vector<sim::SimOrder> orders = session.server().orders();
    ASSERT_EQ(orders.size(), 1u);
    const std::string id = std::to_string(orders.front().id);
    ASSERT_TRUE(waitFor([&] { return host.has("onRtnOrder " + id + " 4 noid"); }))
        << ::testing::PrintToString(host.seen());
    EXPECT_TRUE(host.has("onOrder 9 2147483647 noid 300000"));
    EXPECT_TRUE(host.has("onRtnOrderDetail " + id));
    EXPECT_TRUE(host.has("onRtnDealDetail " + id + " 100"));
    // onOrder comes first, as for any order.
    EXPECT_LT(host.indexOf("onOrder "), host.indexOf("onRtnOrder "));
    // The id is learned from the pushes: the order can be looked up by it.
    EXPECT_EQ(session.api().getRemark(orders.front().id), "noid");
}

// The command's push can also come before the answer without an id (it is held then): the
// answer releases it.
TEST(ApiOrderAnswer, PushHeldBeforeTheAnswerWithoutIdIsReleasedByIt) {
    Host host;
    testsupport::ApiSession session(&host);
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    kvi::KvTraderApiImplement& api = session.api();
    // The command as the order sends it, and as the server pushes it back under id 4242.
    const kvi::COrdinaryOrder order = stockBuy("early");
    auto sent = boost::make_shared<qzservice::COrderCommand>();
    ASSERT_EQ(api.orderInfo2COrderCommand(order, sent, "", false).errorID(), 0);
    auto pushed = boost::static_pointer_cast<qzservice::COrderCommand>(sent->copy());
    pushed->m_nID = 4242;
    pushed->m_eStatus = 2;
    kvi::COrderInfo info;
    kvi::to_kvi_struct(*pushed, info);
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
        api.m_mapOrderCommand[4242] = pushed;
        EXPECT_FALSE(api.admitOrderPush(4242, info, pushed.get()));  // held: not answered
    }
    // Another command of the same account is not taken for it.
    auto other = boost::static_pointer_cast<qzservice::COrderCommand>(sent->copy());
    other->m_strCmdLog = "other";
    EXPECT_FALSE(kvi::KvTraderApiImplement::sameCommand(*other, *sent));
    api.onCreateCommand(3, "early", utils::QZError(), kvi::KvTraderApiImplement::NO_ORDER_ID,
                        bson::BSONObj(), sent, 18);
    ASSERT_TRUE(waitFor([&] { return host.has("onRtnOrder 4242 2 early"); }))
        << ::testing::PrintToString(host.seen());
    EXPECT_LT(host.indexOf("onOrder 3 2147483647 early 300000"), host.indexOf("onRtnOrder 4242"));
    std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
    EXPECT_EQ(api.m_mapEarlyOrderPush.count(4242), 0u);
    EXPECT_EQ(api.m_mapLiveOrderIds.count(4242), 1u);
}

}  // namespace
