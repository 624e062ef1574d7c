// Encoding and decoding of a 60-field record in each record encoding, alone and as a
// list of 10,000, next to the same document built and read with raw BSON calls.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "qzservice/FieldParse.h"
#include "qzservice/IData.h"
#include "qzservice/TypeManager.h"
#include "utils/Codec.h"

namespace {

using namespace qzservice;

// 60 fields: 15 int, 15 double (precision 2), 15 text, 10 long long, 5 bool.
class CBench60 : public IData {
    QZ_DECLARE_RECORD(CBench60)
  public:
    CBench60() {
        for (int i = 0; i < 15; ++i) {
            n[i] = INT_MAX;
            d[i] = DBL_MAX;
        }
        for (int i = 0; i < 10; ++i) {
            ll[i] = LLONG_MAX;
        }
        for (int i = 0; i < 5; ++i) {
            b[i] = false;
        }
        constructor(9101);
    }
    int n[15];
    double d[15];
    std::string s[15];
    long long ll[10];
    bool b[5];
};

StructDes CBench60::s_desc(9101, -1, "CBench60", nullptr);

char g_names[60][8];

void registerBench() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    CBench60* p = new CBench60();
    StructDes& sd = CBench60::s_desc;
    sd.prototype = p;
    int id = 910101;
    int k = 0;
    auto add = [&](EKV_DATA_TYPE kind, IFieldParse* parser, const void* member, signed char prec) {
        std::snprintf(g_names[k], sizeof(g_names[k]), "f%d", k);
        int off =
            static_cast<int>(static_cast<const char*>(member) - reinterpret_cast<const char*>(p));
        sd.insertField(id++, kind, 0, nullptr, 1, 0, -1, 2046, "", 0, nullptr, g_names[k], parser,
                       off, prec);
        ++k;
    };
    for (int i = 0; i < 15; ++i)
        add(EKV_INT, CFieldParse<int>::instance(), &p->n[i], 0);
    for (int i = 0; i < 15; ++i)
        add(EKV_DOUBLE, CFieldParse<double>::instance(), &p->d[i], 2);
    for (int i = 0; i < 15; ++i)
        add(EKV_STRING, CFieldParse<std::string>::instance(), &p->s[i], 0);
    for (int i = 0; i < 10; ++i)
        add(EKV_LONGLONG, CFieldParse<long long>::instance(), &p->ll[i], 0);
    for (int i = 0; i < 5; ++i)
        add(EKV_BOOL, CFieldParse<bool>::instance(), &p->b[i], 0);
    TypeManager::instance()->registerType(&sd, &fCreateInstance<CBench60>);
}

boost::shared_ptr<CBench60> sample(int seed) {
    auto r = boost::make_shared<CBench60>();
    for (int i = 0; i < 15; ++i) {
        r->n[i] = seed + i;
        r->d[i] = 10.25 + i + seed;
        r->s[i] = "text-" + std::to_string(i);
    }
    for (int i = 0; i < 10; ++i)
        r->ll[i] = 1000000LL * i + seed;
    for (int i = 0; i < 5; ++i)
        r->b[i] = (i + seed) % 2;
    return r;
}

bson::BSONObj encode(const IData& r, int encoding) {
    bson::BSONObjBuilder b;
    if (encoding == 1) {
        r.appendElements(b);
    } else if (encoding == 2) {
        r.appendElements_v2(b);
    } else {
        r.appendElements_v3(b, true, nullptr);
    }
    return b.obj();
}

// The same 60 values under the member names, by hand.
void rawAppend(bson::BSONObjBuilder& b, const CBench60& r) {
    int k = 0;
    b.append("_typeId", 9101);
    for (int i = 0; i < 15; ++i)
        b.append(g_names[k++], r.n[i]);
    for (int i = 0; i < 15; ++i)
        b.append(g_names[k++], r.d[i]);
    for (int i = 0; i < 15; ++i)
        b.append(g_names[k++], r.s[i]);
    for (int i = 0; i < 10; ++i)
        b.append(g_names[k++], r.ll[i]);
    for (int i = 0; i < 5; ++i)
        b.appendBool(g_names[k++], r.b[i]);
    b.append("999999", "");
}

void rawRead(const bson::BSONObj& doc, CBench60& r) {
    bson::BSONObjIterator it(doc);
    it.next();
    for (int i = 0; i < 15; ++i)
        r.n[i] = it.next().numberInt();
    for (int i = 0; i < 15; ++i)
        r.d[i] = it.next().numberDouble();
    for (int i = 0; i < 15; ++i)
        r.s[i] = it.next().str();
    for (int i = 0; i < 10; ++i)
        r.ll[i] = it.next().numberLong();
    for (int i = 0; i < 5; ++i)
        r.b[i] = it.next().trueValue();
}

void BM_Encode(benchmark::State& state) {
    registerBench();
    auto r = sample(1);
    int encoding = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode(*r, encoding));
    }
}
BENCHMARK(BM_Encode)->Arg(1)->Arg(2)->Arg(3);

void BM_Decode(benchmark::State& state) {
    registerBench();
    bson::BSONObj doc = encode(*sample(1), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TypeManager::instance()->parse(doc));
    }
}
BENCHMARK(BM_Decode)->Arg(1)->Arg(2)->Arg(3);

void BM_RawEncode(benchmark::State& state) {
    registerBench();
    auto r = sample(1);
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        rawAppend(b, *r);
        benchmark::DoNotOptimize(b.obj());
    }
}
BENCHMARK(BM_RawEncode);

void BM_RawDecode(benchmark::State& state) {
    registerBench();
    bson::BSONObjBuilder b;
    rawAppend(b, *sample(1));
    bson::BSONObj doc = b.obj();
    for (auto _ : state) {
        auto r = boost::make_shared<CBench60>();
        rawRead(doc, *r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RawDecode);

std::vector<IDataPtr> sampleList() {
    std::vector<IDataPtr> list;
    for (int i = 0; i < 10000; ++i) {
        list.push_back(sample(i % 3));
    }
    return list;
}

void BM_EncodeList(benchmark::State& state) {
    registerBench();
    std::vector<IDataPtr> list = sampleList();
    int encoding = static_cast<int>(state.range(0));
    const utils::Codec<std::vector<IDataPtr> >& c =
        utils::Codec<std::vector<IDataPtr> >::instance();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        if (encoding == 1) {
            c.appendToBuilder(b, "value", list);
        } else if (encoding == 2) {
            c.appendToBuilderV2(b, "value", list);
        } else {
            c.appendToBuilderV3(b, "value", list, true, nullptr);
        }
        benchmark::DoNotOptimize(b.obj());
    }
}
BENCHMARK(BM_EncodeList)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DecodeList(benchmark::State& state) {
    registerBench();
    std::vector<IDataPtr> list = sampleList();
    int encoding = static_cast<int>(state.range(0));
    const utils::Codec<std::vector<IDataPtr> >& c =
        utils::Codec<std::vector<IDataPtr> >::instance();
    bson::BSONObjBuilder b;
    if (encoding == 1) {
        c.appendToBuilder(b, "value", list);
    } else if (encoding == 2) {
        c.appendToBuilderV2(b, "value", list);
    } else {
        c.appendToBuilderV3(b, "value", list, true, nullptr);
    }
    bson::BSONObj doc = b.obj();
    for (auto _ : state) {
        std::vector<IDataPtr> out;
        c.bsonValue(doc["value"], out, true, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeList)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RawEncodeList(benchmark::State& state) {
    registerBench();
    std::vector<IDataPtr> list = sampleList();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        {
            bson::BSONArrayBuilder a(b.subarrayStart("value"));
            for (const IDataPtr& p : list) {
                bson::BSONObjBuilder sub(a.subobjStart());
                rawAppend(sub, static_cast<const CBench60&>(*p));
                sub.done();
            }
        }
        benchmark::DoNotOptimize(b.obj());
    }
}
BENCHMARK(BM_RawEncodeList)->Unit(benchmark::kMillisecond);

void BM_RawDecodeList(benchmark::State& state) {
    registerBench();
    std::vector<IDataPtr> list = sampleList();
    bson::BSONObjBuilder b;
    utils::Codec<std::vector<IDataPtr> >::instance().appendToBuilder(b, "value", list);
    bson::BSONObj doc = b.obj();
    for (auto _ : state) {
        std::vector<IDataPtr> out;
        bson::BSONObjIterator it(doc["value"].embeddedObject());
        while (it.more()) {
            auto r = boost::make_shared<CBench60>();
            rawRead(it.next().embeddedObject(), *r);
            out.push_back(r);
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RawDecodeList)->Unit(benchmark::kMillisecond);

}  // namespace
