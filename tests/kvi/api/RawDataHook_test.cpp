#include "kvi/api/KvRawData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>

#include "qzservice/RecordModules.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bson.h"

namespace {

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

// What the hooks saw; the hook is a plain function, so its record is global.
struct HookCall {
    int hook;  // which of the two hooks ran
    int typeId;
    std::string bytes;  // copy of the whole document
    kvi::KvTraderApiCallback* callback;
};
std::vector<HookCall> g_calls;

std::string copyDocument(const char* data) {
    int32_t size = 0;
    std::memcpy(&size, data, 4);
    return std::string(data, static_cast<size_t>(size));
}

void hookA(int typeId, const char* data, kvi::KvTraderApiCallback* callback) {
    g_calls.push_back(HookCall{1, typeId, copyDocument(data), callback});
}

void hookB(int typeId, const char* data, kvi::KvTraderApiCallback* callback) {
    g_calls.push_back(HookCall{2, typeId, copyDocument(data), callback});
}

class RawDataHook : public ::testing::Test {
  protected:
    void SetUp() override {
        registerRecords();
        g_calls.clear();
        registerOnRawBsonDataFunc(nullptr);
    }
    void TearDown() override { registerOnRawBsonDataFunc(nullptr); }

    static qzservice::IDataPtr command(int id) {
        auto cmd = boost::make_shared<qzservice::COrderCommand>();
        cmd->m_nID = id;
        cmd->m_canceler = "ops1";
        cmd->setExtText("ext");
        return cmd;
    }

    kvi::KvTraderApiCallback callbackA;
    kvi::KvTraderApiCallback callbackB;
};

TEST_F(RawDataHook, RegisterReturnsOneAddressAndNullThroughItStopsCalls) {
    kvi::OnRawBsonDataFunc* first = registerOnRawBsonDataFunc(&hookA);
    kvi::OnRawBsonDataFunc* second = registerOnRawBsonDataFunc(&hookB);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, registerOnRawBsonDataFunc(&hookB));
    ASSERT_EQ(*first, &hookB);  // the later registration replaced the earlier one

    kvi::tryCallOnRawBsonData(command(1), kvi::StrandPtr(), &callbackA);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].hook, 2);

    *first = nullptr;  // the host switches the hook off through the address
    kvi::tryCallOnRawBsonData(command(2), kvi::StrandPtr(), &callbackA);
    EXPECT_EQ(g_calls.size(), 1u);

    *first = &hookA;  // and on again
    kvi::tryCallOnRawBsonData(command(3), kvi::StrandPtr(), &callbackA);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].hook, 1);
}

TEST_F(RawDataHook, OrderCommandIsHandedOverAtOnceWithTypeIdDocumentAndCallback) {
    registerOnRawBsonDataFunc(&hookA);
    kvi::tryCallOnRawBsonData(command(42), kvi::StrandPtr(), &callbackB);
    ASSERT_EQ(g_calls.size(), 1u);
    const HookCall& call = g_calls[0];
    EXPECT_EQ(call.typeId, 535);
    EXPECT_EQ(call.callback, &callbackB);

    // Length prefix (little-endian, the whole document), then the first element: int32 (0x10)
    // "_typeId" 535 (0x0217).
    const std::string& b = call.bytes;
    ASSERT_GT(b.size(), 17u);
    const std::string firstElement("\x10_typeId\x00\x17\x02\x00\x00", 13);
    EXPECT_EQ(b.substr(4, 13), firstElement);
    // Last element: text (0x02) "999999" holding the extension text "ext" (length 4 with its
    // NUL), then the closing zero byte of the document.
    const std::string lastElement(
        "\x02"
        "999999\x00\x04\x00\x00\x00"
        "ext\x00\x00",
        17);
    ASSERT_GT(b.size(), lastElement.size());
    EXPECT_EQ(b.substr(b.size() - lastElement.size()), lastElement);

    bson::BSONObj doc(b.data());
    EXPECT_EQ(doc.firstElementFieldName(), std::string("_typeId"));
    EXPECT_EQ(doc["m_nID"].numberInt(), 42);
    EXPECT_EQ(doc["m_canceler"].str(), "ops1");
}

TEST_F(RawDataHook, DerivedRecordPassesItsOwnTypeId) {
    registerOnRawBsonDataFunc(&hookA);
    auto credit = boost::make_shared<qzservice::CCreditAccountDetail>();  // parent: 543
    kvi::tryCallOnRawBsonData(credit, kvi::StrandPtr(), &callbackA);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].typeId, 13903);
    bson::BSONObj doc(g_calls[0].bytes.data());
    EXPECT_EQ(doc["_typeId"].numberInt(), 13903);
}

TEST_F(RawDataHook, NothingHappensWithoutHookOrRecord) {
    kvi::tryCallOnRawBsonData(command(1), kvi::StrandPtr(), &callbackA);
    EXPECT_TRUE(g_calls.empty());

    registerOnRawBsonDataFunc(&hookA);
    kvi::tryCallOnRawBsonData(qzservice::IDataPtr(), kvi::StrandPtr(), &callbackA);
    kvi::callOnRawBsonData(qzservice::IDataPtr(), &callbackA);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(RawDataHook, WithoutHookNothingIsPostedToTheStrand) {
    boost::asio::io_service io;
    auto strand = boost::make_shared<kvi::Strand>(io);
    kvi::tryCallOnRawBsonData(command(1), strand, &callbackA);
    EXPECT_EQ(io.poll(), 0u);
}

TEST_F(RawDataHook, StrandDefersTheCallInOrderAndKeepsTheRecordAlive) {
    boost::asio::io_service io;
    auto strand = boost::make_shared<kvi::Strand>(io);
    registerOnRawBsonDataFunc(&hookA);

    qzservice::IDataPtr first = command(7);
    qzservice::IDataPtr second = command(8);
    kvi::tryCallOnRawBsonData(first, strand, &callbackA);
    kvi::tryCallOnRawBsonData(second, strand, &callbackB);
    EXPECT_TRUE(g_calls.empty());  // nothing before the strand runs

    // The tasks hold the same records, not copies: a change made now is what the hook sees,
    // and dropping the caller's references does not lose them.
    boost::static_pointer_cast<qzservice::COrderCommand>(first)->m_nID = 70;
    first.reset();
    second.reset();

    io.run();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(bson::BSONObj(g_calls[0].bytes.data())["m_nID"].numberInt(), 70);
    EXPECT_EQ(g_calls[0].callback, &callbackA);
    EXPECT_EQ(bson::BSONObj(g_calls[1].bytes.data())["m_nID"].numberInt(), 8);
    EXPECT_EQ(g_calls[1].callback, &callbackB);
}

TEST_F(RawDataHook, HookChangedAfterPostingIsTheOneCalled) {
    boost::asio::io_service io;
    auto strand = boost::make_shared<kvi::Strand>(io);
    kvi::OnRawBsonDataFunc* slot = registerOnRawBsonDataFunc(&hookA);
    kvi::tryCallOnRawBsonData(command(1), strand, &callbackA);
    *slot = &hookB;
    kvi::tryCallOnRawBsonData(command(2), strand, &callbackA);
    io.run();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].hook, 2);
    EXPECT_EQ(g_calls[1].hook, 2);

    // Removed after posting: the task finds no hook and does nothing.
    io.restart();
    kvi::tryCallOnRawBsonData(command(3), strand, &callbackA);
    registerOnRawBsonDataFunc(nullptr);
    io.run();
    EXPECT_EQ(g_calls.size(), 2u);
}

}  // namespace
