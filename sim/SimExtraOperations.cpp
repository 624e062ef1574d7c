// Operations of the simulated server that live outside SimServer.cpp, each
// installed through SimServer::setHandler when a server is made. They read the
// book through the server's public observers only.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"

namespace sim {

namespace {

bson::BSONObj okError() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

void appendList(bson::BSONObjBuilder& b, const char* name,
                const std::vector<qzservice::IDataPtr>& records) {
    bson::BSONArrayBuilder list(b.subarrayStart(name));
    for (const auto& record : records) {
        bson::BSONObjBuilder item(list.subobjStart());
        record->appendElements(item);
        item.done();
    }
    list.done();
}

SimReply serviceError(int id, const std::string& message) {
    SimReply reply;
    reply.parts.push_back(BSON("error" << BSON("ErrorID" << id << "ErrorMsg" << message)));
    return reply;
}

qzservice::CKvOrderTagPtr tagOf(const SimOrder& order) {
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = order.id;
    tag->m_strRemark = order.remark;
    return tag;
}

// The records of one account of the book, of one history type, dated `date`.
std::vector<qzservice::IDataPtr> historyRecords(const SimServer& server,
                                                const qzservice::CAccountInfoPtr& account, int type,
                                                const std::string& date) {
    std::vector<qzservice::IDataPtr> out;
    const std::string accountId = account->m_strAccountID;
    if (type == qzservice::kTypeIdOf<qzservice::COrderDetail> ||
        type == qzservice::kTypeIdOf<qzservice::CDealDetail>) {
        for (const SimOrder& order : server.orders()) {
            if (order.accountId != accountId) {
                continue;
            }
            if (type == qzservice::kTypeIdOf<qzservice::COrderDetail>) {
                auto d = boost::make_shared<qzservice::COrderDetail>();
                d->m_accountInfo = account;
                d->m_strExchangeID = order.market;
                d->m_strInstrumentID = order.code;
                d->m_strOrderSysID = order.orderSysId;
                d->m_dLimitPrice = order.price;
                d->m_nVolumeTotalOriginal = static_cast<int>(order.volume);
                d->m_nVolumeTraded = static_cast<int>(order.traded);
                d->m_strInsertDate = date;
                d->m_kvTag = tagOf(order);
                out.push_back(d);
            } else if (order.traded > 0) {
                auto d = boost::make_shared<qzservice::CDealDetail>();
                d->m_accountInfo = account;
                d->m_strExchangeID = order.market;
                d->m_strInstrumentID = order.code;
                d->m_strOrderSysID = order.orderSysId;
                d->m_strTradeID = order.orderSysId;
                d->m_dPrice = order.price;
                d->m_nVolume = static_cast<int>(order.traded);
                d->m_strTradeDate = date;
                d->m_kvTag = tagOf(order);
                out.push_back(d);
            }
        }
    } else if (type == qzservice::kTypeIdOf<qzservice::CAccountDetail>) {
        auto d = boost::make_shared<qzservice::CAccountDetail>();
        d->m_accountInfo = account;
        d->m_dAvailable = server.available(accountId);
        d->m_dBalance = d->m_dAvailable;
        d->m_strTradingDate = date;
        out.push_back(d);
    }
    return out;
}

// "queryDataServer": a page of the history records the request asks for.
SimReply queryDataServer(const SimServer& server, const SimRequest& request) {
    auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(request.record);
    if (!req || !req->account) {
        return serviceError(200006, "您输入的参数有误");
    }
    const std::vector<qzservice::IDataPtr> all =
        historyRecords(server, req->account, req->metaType, req->m_endDate);
    const std::size_t start =
        std::min(all.size(), static_cast<std::size_t>(std::max(0, req->m_startLimit)));
    const std::size_t count = static_cast<std::size_t>(std::max(0, req->m_nCount));
    const std::size_t end = std::min(all.size(), start + count);
    const std::vector<qzservice::IDataPtr> page(all.begin() + start, all.begin() + end);
    bson::BSONObjBuilder b;
    b.append("error", okError());
    appendList(b, "resp", page);
    b.append("dataCount", static_cast<int>(all.size()));
    SimReply reply;
    reply.parts.push_back(b.obj());
    return reply;
}

// "queryProductTypeNetValues": one net-value record per product id asked for, under type 1.
SimReply queryProductTypeNetValues(const SimRequest& request) {
    std::vector<qzservice::IDataPtr> values;
    const bson::BSONElement ids = request.param["ids"];
    if (ids.type() == bson::Array || ids.type() == bson::Object) {
        bson::BSONObjIterator it(ids.embeddedObject());
        while (it.more()) {
            const bson::BSONElement id = it.next();
            if (!id.isNumber()) {
                continue;
            }
            auto v = boost::make_shared<qzservice::CProductNetValue>();
            v->m_nProductId = id.numberInt();
            v->m_nTypes = 1;
            v->m_dTotalNetValue = 1000000.0;
            v->m_dShare = 1000000.0;
            v->m_dPrevTotalNetValue = 1000000.0;
            v->m_dPrevNetValue = 1.0;
            v->m_strTradeDate = request.param["strEndDate"].str();
            values.push_back(v);
        }
    }
    bson::BSONObjBuilder b;
    b.append("error", okError());
    // A map travels as one array of alternating keys and values.
    bson::BSONArrayBuilder resp(b.subarrayStart("resp"));
    resp.append(1);
    bson::BSONArrayBuilder list(resp.subarrayStart());
    for (const auto& record : values) {
        bson::BSONObjBuilder item(list.subobjStart());
        record->appendElements(item);
        item.done();
    }
    list.done();
    resp.done();
    SimReply reply;
    reply.parts.push_back(b.obj());
    return reply;
}

}  // namespace

void installExtraOperations(SimServer& server) {
    SimServer* s = &server;
    server.setHandler("queryDataServer",
                      [s](const SimRequest& request) { return queryDataServer(*s, request); });
    server.setHandler("queryProductTypeNetValues",
                      [](const SimRequest& request) { return queryProductTypeNetValues(request); });
}

}  // namespace sim
