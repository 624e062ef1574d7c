// The request envelope of the API object (golden bytes), its document form, the mapping of
// server answers and core errors into the API's error value, and the transport operations
// without an RPC client.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvi/api/APIParamBuilder.h"
#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/NetPackageAlloc.h"
#include "utils/QZError.h"
#include "utils/bson.h"
#include "utils/sysutils.h"

namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string pidHex() {
    const uint32_t pid = static_cast<uint32_t>(utils::getPid());
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", pid & 0xff, (pid >> 8) & 0xff,
                  (pid >> 16) & 0xff, (pid >> 24) & 0xff);
    return text;
}

std::vector<uint8_t> bytesOf(const bson::BSONObj& o) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(o.objdata());
    return std::vector<uint8_t>(p, p + o.objsize());
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x ", b);
        out += two;
    }
    return out;
}

// The order command envelope before login, with one parameter {"req": 1}.
std::string createCommandGolden() {
    return "84 00 00 00"                                   // 132 bytes
           "02 66 75 6e 63 00 0d 00 00 00"                 // "func", 13
           "66 75 74 75 72 65 5f 74 72 61 64 65 00"        // "future_trade"
           "03 70 61 72 61 6d 73 00"                       // "params" (object)
           "60 00 00 00"                                   // 96 bytes
           "02 66 75 6e 63 74 69 6f 6e 00 0e 00 00 00"     // "function", 14
           "63 72 65 61 74 65 43 6f 6d 6d 61 6e 64 00"     // "createCommand"
           "10 63 6c 69 65 6e 74 5f 69 64 00 06 00 00 00"  // "client_id" int32 6
           "10 70 72 6f 63 65 73 73 5f 69 64 00" +         // "process_id"
           pidHex() +                                      // the pid
           "02 75 73 65 72 00 01 00 00 00 00"              // "user" ""
           "03 70 61 72 61 6d 00"                          // "param" (object)
           "0e 00 00 00 10 72 65 71 00 01 00 00 00 00"     // {"req": 1}
           "00"                                            // end of "params"
           "00";                                           // end of document
}

TEST(ApiParamBuilderTest, EnvelopeGoldenBytes) {
    kvi::APIParamBuilder builder("");
    builder.init("createCommand");
    builder.getParamBuilder()->append("req", 1);
    builder.done();
    EXPECT_EQ(hexOf(bytesOf(builder.getObj())), hexOf(fromHex(createCommandGolden())));

    // The frame buffer holds the same document after the 12 header bytes.
    net::NetPackageAlloc* alloc = builder.getAlloc();
    ASSERT_NE(alloc, nullptr);
    const std::vector<uint8_t> want = fromHex(createCommandGolden());
    ASSERT_GE(alloc->bytes().size(), want.size() + 12);
    EXPECT_EQ(0, std::memcmp(alloc->bytes().data() + 12, want.data(), want.size()));
}

TEST(ApiParamBuilderTest, ParamIsLeftOutWhenNotAskedFor) {
    kvi::APIParamBuilder builder("alice");
    builder.init("queryTradeDay");
    builder.done();
    // {"func": "future_trade", "params": {"function": "queryTradeDay", "client_id": 6,
    //  "process_id": pid, "user": "alice"}}
    const std::string golden =
        "74 00 00 00"
        "02 66 75 6e 63 00 0d 00 00 00"
        "66 75 74 75 72 65 5f 74 72 61 64 65 00"
        "03 70 61 72 61 6d 73 00"
        "50 00 00 00"
        "02 66 75 6e 63 74 69 6f 6e 00 0e 00 00 00"
        "71 75 65 72 79 54 72 61 64 65 44 61 79 00"
        "10 63 6c 69 65 6e 74 5f 69 64 00 06 00 00 00"
        "10 70 72 6f 63 65 73 73 5f 69 64 00" +
        pidHex() +
        "02 75 73 65 72 00 06 00 00 00 61 6c 69 63 65 00"
        "00"
        "00";
    EXPECT_EQ(hexOf(bytesOf(builder.getObj())), hexOf(fromHex(golden)));
}

TEST(ApiParamBuilderTest, ParamBuilderIsOpenedOnce) {
    kvi::APIParamBuilder builder("u");
    builder.init("op");
    bson::BSONObjBuilder* first = builder.getParamBuilder();
    first->append("a", 1);
    EXPECT_EQ(first, builder.getParamBuilder());
    builder.getParamBuilder()->append("b", "x");
    builder.done();
    const bson::BSONObj params = builder.getObj()["params"].Obj();
    EXPECT_EQ(params["param"].Obj().toString(), "{ a: 1, b: \"x\" }");
    EXPECT_EQ(params["param"].type(), mongo::Object);
    EXPECT_EQ(builder.getObj()["params"].type(), mongo::Object);
}

TEST(ApiParamBuilderTest, ObjectHandsOutBuildersWithTheCurrentUser) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    auto before = api.createParamBuilder();
    before->init("x");
    before->done();
    EXPECT_EQ(before->getObj()["params"]["user"].String(), "");
    api.m_strUserName = "trader01";
    auto after = api.createParamBuilder();
    after->init("x");
    after->done();
    EXPECT_EQ(after->getObj()["params"]["user"].String(), "trader01");
    EXPECT_NE(dynamic_cast<kvi::APIParamBuilder*>(after.get()), nullptr);
}

TEST(ApiEnvelopeTest, DocumentEnvelopeFieldOrder) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.m_strUserName = "u1";
    api.m_strMacAddr = "01:02:03:04:05:06";
    const bson::BSONObj doc = api.genParam("queryX", BSON("k" << 5));
    // {"function": "queryX", "param": {"k": 5}, "user": "u1", "client_id": 6,
    //  "mac": "01:02:03:04:05:06"}
    const std::string golden =
        "64 00 00 00"
        "02 66 75 6e 63 74 69 6f 6e 00 07 00 00 00 71 75 65 72 79 58 00"
        "03 70 61 72 61 6d 00 0c 00 00 00 10 6b 00 05 00 00 00 00"
        "02 75 73 65 72 00 03 00 00 00 75 31 00"
        "10 63 6c 69 65 6e 74 5f 69 64 00 06 00 00 00"
        "02 6d 61 63 00 12 00 00 00"
        "30 31 3a 30 32 3a 30 33 3a 30 34 3a 30 35 3a 30 36 00"
        "00";
    EXPECT_EQ(hexOf(bytesOf(doc)), hexOf(fromHex(golden)));
}

TEST(ApiEnvelopeTest, TransportWithoutClientFailsAsValues) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    int calls = 0;
    auto handler = [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) { ++calls; };
    EXPECT_EQ(api._emitRequest(std::string("op"), bson::BSONObj(), handler, 0), -1);
    EXPECT_EQ(api._emitSubscribe(std::string("op"), bson::BSONObj(), handler), -1);
    try {
        api._request(std::string("op"), bson::BSONObj(), 0);
        ADD_FAILURE() << "no exception";
    } catch (const bson::BSONObj& error) {
        EXPECT_EQ(error["ErrorID"].numberInt(), 200000);
    }
    EXPECT_EQ(calls, 0);
}

struct ErrorCase {
    const char* name;
    bson::BSONObj reply;
    int id;
    std::string msg;
};

TEST(ApiErrorMappingTest, AnswersIntoErrorValues) {
    const std::vector<ErrorCase> cases = {
        {"success with text",
         BSON("ErrorID" << 0 << "ErrorMsg"
                        << "成功"),
         0, "成功"},
        {"embedded error",
         BSON("error" << BSON("ErrorID" << 200003 << "ErrorMsg"
                                        << "超时")),
         200003, "超时"},
        {"error text",
         BSON("error"
              << "字段解析错误"),
         300000, "字段解析错误"},
        {"empty answer", bson::BSONObj(), 300000, "{}"},
        {"double id truncated", BSON("ErrorID" << 3.9), 3, ""},
        {"negative double id",
         BSON("ErrorID" << -2.5 << "ErrorMsg"
                        << "x"),
         -2, "x"},
        {"64-bit id",
         BSON("ErrorID" << 200001LL << "ErrorMsg"
                        << "y"),
         200001, "y"},
        {"id as text ignored",
         BSON("ErrorID"
              << "5"),
         300000, "{ \"ErrorID\" : \"5\" }"},
        {"message only",
         BSON("ErrorMsg"
              << "only text"),
         0, "only text"},
        {"top level empty, embedded wins",
         BSON("ErrorID" << 0 << "ErrorMsg"
                        << ""
                        << "error"
                        << BSON("ErrorID" << 13 << "ErrorMsg"
                                          << "inner")),
         13, "inner"},
        {"empty error text",
         BSON("error"
              << ""),
         300000, "{ \"error\" : \"\" }"},
        {"id out of int range",
         BSON("ErrorID" << 1e12 << "ErrorMsg"
                        << "big"),
         0, "big"},
        {"message not text", BSON("ErrorID" << 7 << "ErrorMsg" << 8), 7, ""},
    };
    for (const ErrorCase& c : cases) {
        kvi::KvError error(99, "stale");
        kvi::KvTraderApiImplement::parseErrorBson(c.reply, error);
        EXPECT_EQ(error.errorID(), c.id) << c.name;
        EXPECT_EQ(std::string(error.errorMsg()), c.msg) << c.name;
    }
}

TEST(ApiErrorMappingTest, ClientFailureDocumentsMap) {
    // What the trader-service client hands its reply handlers on transport failures.
    kvi::KvError error;
    kvi::KvTraderApiImplement::parseErrorBson(utils::QZError::makeErrorBson(200000, "未建立连接"),
                                              error);
    EXPECT_EQ(error.errorID(), 200000);
    EXPECT_STREQ(error.errorMsg(), "未建立连接");

    const kvi::KvError fromCore =
        kvi::KvTraderApiImplement::toKvError(utils::QZError(200003, "超时"));
    EXPECT_EQ(fromCore.errorID(), 200003);
    EXPECT_STREQ(fromCore.errorMsg(), "超时");
    const utils::QZError core = kvi::KvTraderApiImplement::makeQzErrorMsg(5, "m");
    EXPECT_EQ(core.errorID(), 5);
    EXPECT_EQ(core.errorMsg(), "m");
}

TEST(ApiErrorMappingTest, SafeParseStringField) {
    struct Case {
        const char* name;
        bson::BSONObj doc;
        const char* field;
        bool found;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"text",
         BSON("a"
              << "x"),
         "a", true, "x"},
        {"empty text",
         BSON("a"
              << ""),
         "a", true, ""},
        {"integer", BSON("a" << 5), "a", false, "unchanged"},
        {"missing",
         BSON("b"
              << "x"),
         "a", false, "unchanged"},
        {"dotted path not followed",
         BSON("a" << BSON("b"
                          << "x")),
         "a.b", false, "unchanged"},
        {"null name",
         BSON("a"
              << "x"),
         nullptr, false, "unchanged"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(kvi::safeParseBsonStdString(out, c.doc, c.field), c.found) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

}  // namespace

namespace {

std::vector<std::string> keysOf(const bson::BSONObj& o) {
    std::vector<std::string> keys;
    for (bson::BSONObjIterator it(o); it.more();) {
        keys.push_back(it.next().fieldName());
    }
    return keys;
}

TEST(ApiLoginEnvelopeTest, PasswordDigest) {
    EXPECT_EQ(kvi::KvTraderApiImplement::getPassword("abc"),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(kvi::KvTraderApiImplement::getPassword(""),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(ApiLoginEnvelopeTest, FieldsInOrder) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.m_strMacAddr = "0A:0B:0C:0D:0E:0F";
    const bson::BSONObj e = api.genUserLoginBsonPackage("u1", "abc", "1.2.3.4|AA", "", "");
    const std::vector<std::string> top = {"function", "client_id", "process_id", "user",
                                          "version",  "mac",       "param",      "param1"};
    EXPECT_EQ(keysOf(e), top);
    EXPECT_EQ(e["function"].String(), "login");
    EXPECT_EQ(e["client_id"].type(), mongo::NumberInt);
    EXPECT_EQ(e["client_id"].numberInt(), 6);
    EXPECT_EQ(e["process_id"].numberInt(), utils::getPid());
    EXPECT_EQ(e["user"].String(), "u1");
    EXPECT_EQ(e["version"].String(), "1.0.1.000");
    EXPECT_EQ(e["mac"].String(), "0A:0B:0C:0D:0E:0F");
    const std::vector<std::string> param = {
        "user",     "pass",    "cmd",         "client_id",  "mac",         "cpuid",
        "diskid",   "guid",    "cpuidex",     "biosId",     "diskname",    "hostName",
        "diskInfo", "localip", "sysinfo_ctp", "sysinfo_hs", "clientappid", "clientauthcode"};
    EXPECT_EQ(keysOf(e["param"].Obj()), param);
    EXPECT_EQ(e["param"]["pass"].String(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(e["param"]["cmd"].type(), mongo::NumberInt);
    EXPECT_EQ(e["param"]["cmd"].numberInt(), 0);
    const std::vector<std::string> param1 = {
        "user", "pass",        "cmd",        "client_id",   "localip",
        "mac",  "sysinfo_ctp", "sysinfo_hs", "clientappid", "clientauthcode"};
    EXPECT_EQ(keysOf(e["param1"].Obj()), param1);
    EXPECT_EQ(e["param1"]["localip"].String(), "1.2.3.4");
    EXPECT_EQ(e["param1"]["mac"].String(), "AA");
}

TEST(ApiLoginEnvelopeTest, MachineInformationPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;  // after user, pass, cmd, client_id
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"", {"localip"}, {""}},
        {"a", {"localip"}, {"a"}},
        {"a||c", {"localip", "mac", "diskid"}, {"a", "", "c"}},
        {"1|2|3|4|5|6|7|8|9|10",
         {"localip", "mac", "diskid", "guid", "hostName", "diskInfo", "cpuidex", "biosId"},
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"x|", {"localip", "mac"}, {"x", ""}},
    };
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    for (const Case& c : cases) {
        const bson::BSONObj envelope = api.genUserLoginBsonPackage("u", "p", c.text, "", "");
        const bson::BSONObj p = envelope["param1"].Obj();
        std::vector<std::string> keys = keysOf(p);
        ASSERT_EQ(keys.size(), 4 + c.keys.size() + 4) << c.text;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(keys[4 + i], c.keys[i]) << c.text;
            EXPECT_EQ(p[c.keys[i]].String(), c.values[i]) << c.text;
        }
    }
}

TEST(ApiLoginEnvelopeTest, ApplicationPair) {
    struct Case {
        const char* name;
        bool relay;
        const char* appId;
        const char* authCode;
        const char* wantAppId;
        const char* wantAuthCode;
    };
    const std::vector<Case> cases = {
        {"relay off ignores the host's pair", false, "app", "0123456789abcdef", "ef_nia_3.5",
         "a1d5b08e3c6f2947"},
        {"relay on sends the host's pair", true, "app", "0123456789abcdef", "app",
         "0123456789abcdef"},
        {"relay on, only one given", true, "app", "", "ef_nia_3.5", "a1d5b08e3c6f2947"},
        {"relay on, none given", true, "", "", "ef_nia_3.5", "a1d5b08e3c6f2947"},
    };
    for (const Case& c : cases) {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.m_bRelay = c.relay;
        const bson::BSONObj e = api.genUserLoginBsonPackage("u", "p", "", c.appId, c.authCode);
        for (const char* part : {"param", "param1"}) {
            EXPECT_EQ(e[part]["clientappid"].String(), c.wantAppId) << c.name << " " << part;
            EXPECT_EQ(e[part]["clientauthcode"].String(), c.wantAuthCode) << c.name << " " << part;
        }
    }
}

TEST(ApiLoginEnvelopeTest, LoggedFormHasNoSecrets) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    const bson::BSONObj e = api.genUserLoginBsonPackage("u", "secret", "", "", "");
    const bson::BSONObj logged = kvi::KvTraderApiImplement::redactLoginEnvelope(e);
    const std::string text = logged.toString();
    EXPECT_EQ(text.find(kvi::KvTraderApiImplement::getPassword("secret")), std::string::npos);
    EXPECT_EQ(text.find("a1d5b08e3c6f2947"), std::string::npos);
    EXPECT_FALSE(logged["param"].Obj().hasField("pass"));
    EXPECT_FALSE(logged["param1"].Obj().hasField("clientauthcode"));
    EXPECT_TRUE(logged["param1"].Obj().hasField("clientappid"));
    EXPECT_EQ(logged["user"].String(), "u");
}

TEST(ApiLoginResultTest, ResultsIntoErrors) {
    struct Case {
        const char* name;
        bson::BSONObj reply;
        int id;
        std::string msg;
    };
    const std::vector<Case> cases = {
        {"accepted",
         BSON("result" << 0 << "sessionTag"
                       << "s"),
         0, ""},
        {"1 with reason",
         BSON("result" << 1 << "reason"
                       << "locked"),
         1, "locked"},
        {"1 without reason", BSON("result" << 1), 300001, ""},
        {"3",
         BSON("result" << 3 << "reason"
                       << "x"),
         3, "用户未激活"},
        {"3 without reason", BSON("result" << 3), 300001, "未知错误"},
        {"4",
         BSON("result" << 4 << "reason"
                       << ""),
         4, "用户已到期"},
        {"8",
         BSON("result" << 8 << "reason"
                       << "x"),
         8, "密码输入错误"},
        {"9",
         BSON("result" << 9 << "reason"
                       << "x"),
         9, "用户不存在"},
        {"10 needs no reason", BSON("result" << 10), 10, "ILLEGAL mac addr"},
        {"12",
         BSON("result" << 12 << "reason"
                       << "x"),
         12, "查询数据库失败"},
        {"16 needs no reason", BSON("result" << 16), 16, "ILLEAG ip addr"},
        {"200006",
         BSON("result" << 200006 << "reason"
                       << "x"),
         200006, "您输入的参数有误"},
        {"other with reason",
         BSON("result" << 7 << "reason"
                       << "server says"),
         300000, "server says"},
        {"other without reason", BSON("result" << 7), 300001, "未知错误"},
        {"no result is no acceptance",
         BSON("sessionTag"
              << "s"),
         300001, "未知错误"},
        {"result as text is no acceptance",
         BSON("result"
              << "0"),
         300001, "未知错误"},
    };
    for (const Case& c : cases) {
        const kvi::KvError e = kvi::KvTraderApiImplement::mapLoginResult(c.reply);
        EXPECT_EQ(e.errorID(), c.id) << c.name;
        EXPECT_EQ(std::string(e.errorMsg()), c.msg) << c.name;
    }
}

TEST(ApiLoginResultTest, ErrorTextAdjustments) {
    struct Case {
        int id;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {300005, "x",
         "当前用户不存在或者没有开通程序化接口权限，请联系管理员检查用户或者在管理端--用户管理--"
         "开通程序化接口权限"},
        {8, "用户名或密码错误, 还可尝试2次", "密码错误, 还可尝试2次"},
        {8, "用户名或密码错误", "用户名或密码错误"},
        {8, "登录失败: 用户名或密码错误, 锁定", "密码错误, 锁定"},
        {8, "a, b", "a, b"},
    };
    for (const Case& c : cases) {
        kvi::KvError e(c.id, c.in);
        kvi::KvTraderApiImplement::adjustLoginError(e);
        EXPECT_EQ(std::string(e.errorMsg()), c.out) << c.in;
        EXPECT_EQ(e.errorID(), c.id);
    }
}

}  // namespace
