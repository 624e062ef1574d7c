// Record types written by hand the way the generator writes them: members with their
// defaults, a static descriptor and a registration function. Shared by the data-model
// tests, the benchmark and the fuzz target.
#pragma once

#include <cfloat>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qzservice/FieldParse.h"
#include "qzservice/IData.h"
#include "qzservice/TypeManager.h"
#include "utils/QZError.h"
#include "utils/commonFunc.h"

namespace testrec {

enum ESide { SIDE_BUY = 48, SIDE_SELL = 49 };

class CTestInner : public qzservice::IData {
    QZ_DECLARE_RECORD(CTestInner)
  public:
    CTestInner() { constructor(9001); }
    void toStream(bson::StringBuilder& sb) const override {
        sb << m_nA << qzservice::KEY_SPLITTER << m_strB;
    }
    long long getHashKey(long long start, bool) const override {
        long long h = static_cast<long long>(utils::genHash(start, m_nA));
        h = static_cast<long long>(
            crc64(static_cast<uint64_t>(h), qzservice::KEY_SPLITTER.data(), 4));
        return static_cast<long long>(
            crc64(static_cast<uint64_t>(h), m_strB.data(), m_strB.size()));
    }

    int m_nA = INT_MAX;
    std::string m_strB;
    long long m_llC = LLONG_MAX;
    double m_dD = DBL_MAX;
};

class CTestDerived : public CTestInner {
    QZ_DECLARE_RECORD(CTestDerived)
  public:
    CTestDerived() { constructor(9003); }

    int m_nExtra = INT_MAX;
};

class CTestRecord : public qzservice::IData {
    QZ_DECLARE_RECORD(CTestRecord)
  public:
    CTestRecord() { constructor(9002); }

    bool m_bFlag = false;
    int m_nCount = INT_MAX;
    long long m_llVolume = LLONG_MAX;
    double m_dPrice = DBL_MAX;
    std::string m_strName;
    int m_eSide = SIDE_BUY;
    qzservice::IDataPtr m_pInner;
    CTestInner m_inner;
    std::vector<int> m_vInts;
    std::vector<std::string> m_vStrs;
    std::vector<qzservice::IDataPtr> m_vRecs;
    std::map<int, std::string> m_mIntStr;
    std::map<std::string, qzservice::IDataPtr> m_mStrRec;
    std::pair<int, std::string> m_pair;
    bson::BSONObj m_obj;
    std::vector<boost::shared_ptr<utils::QZError> > m_vErrors;
    std::vector<long long> m_vLongs;
    std::vector<double> m_vDoubles;
    std::vector<CTestInner> m_vInner;
    std::map<long long, std::vector<int> > m_mLongVec;
};

// Registers the three types once; later calls do nothing.
void registerTestRecords();

}  // namespace testrec

namespace testrec {

qzservice::StructDes CTestInner::s_desc(9001, -1, "CTestInner", nullptr);
qzservice::StructDes CTestDerived::s_desc(9003, 9001, "CTestDerived", nullptr);
qzservice::StructDes CTestRecord::s_desc(9002, -1, "CTestRecord", nullptr);

namespace detail {

using namespace qzservice;

inline void add(StructDes& sd, int id, EKV_DATA_TYPE kind, const char* type, const char* member,
                IFieldParse* parser, int offset, signed char precision = 0, unsigned property = 0,
                int nested = -1) {
    static const char* names[] = {"名称"};
    sd.insertField(id, kind, 1, names, 1, 0, nested, 2046, type, property, nullptr, member, parser,
                   offset, precision);
}

}  // namespace detail

inline void registerTestRecords() {
    using namespace qzservice;
    using detail::add;
    static bool s_isRegisted = false;
    if (s_isRegisted) {
        return;
    }
    s_isRegisted = true;

    const CTestInner* pi = new CTestInner();
    StructDes& si = CTestInner::s_desc;
    si.prototype = pi;
    add(si, 900101, EKV_INT, "int", "m_nA", CFieldParse<int>::instance(),
        fieldOffset(pi, &CTestInner::m_nA), 0, 0x2000);
    add(si, 900102, EKV_STRING, "std::string", "m_strB", CFieldParse<std::string>::instance(),
        fieldOffset(pi, &CTestInner::m_strB), 0, 0x2000);
    add(si, 900103, EKV_LONGLONG, "long long", "m_llC", CFieldParse<long long>::instance(),
        fieldOffset(pi, &CTestInner::m_llC));
    add(si, 900104, EKV_DOUBLE, "double", "m_dD", CFieldParse<double>::instance(),
        fieldOffset(pi, &CTestInner::m_dD), 2);
    TypeManager::instance()->registerType(&si, &fCreateInstance<CTestInner>);

    const CTestDerived* pd = new CTestDerived();
    StructDes& sdv = CTestDerived::s_desc;
    sdv.prototype = pd;
    add(sdv, 900301, EKV_INT, "int", "m_nExtra", CFieldParse<int>::instance(),
        fieldOffset(pd, &CTestDerived::m_nExtra));
    sdv.insertFields(si.fields);
    TypeManager::instance()->registerType(&sdv, &fCreateInstance<CTestDerived>);

    const CTestRecord* pr = new CTestRecord();
    StructDes& sr = CTestRecord::s_desc;
    sr.prototype = pr;
    typedef CTestRecord R;
    add(sr, 900201, EKV_BOOL, "bool", "m_bFlag", CFieldParse<bool>::instance(),
        fieldOffset(pr, &R::m_bFlag));
    add(sr, 900202, EKV_INT, "int", "m_nCount", CFieldParse<int>::instance(),
        fieldOffset(pr, &R::m_nCount));
    add(sr, 900203, EKV_LONGLONG, "long long", "m_llVolume", CFieldParse<long long>::instance(),
        fieldOffset(pr, &R::m_llVolume));
    add(sr, 900204, EKV_DOUBLE, "double", "m_dPrice", CFieldParse<double>::instance(),
        fieldOffset(pr, &R::m_dPrice), 3);
    add(sr, 900205, EKV_STRING, "std::string", "m_strName", CFieldParse<std::string>::instance(),
        fieldOffset(pr, &R::m_strName), 0, 0x2000);
    add(sr, 900206, EKV_ENUM, "qzservice::ESide", "m_eSide", CFieldParse<int, ESide>::instance(),
        fieldOffset(pr, &R::m_eSide));
    add(sr, 900207, EKV_OBJECT, "qzservice::CTestInnerPtr", "m_pInner",
        CFieldParse<IDataPtr, boost::shared_ptr<CTestInner> >::instance(),
        fieldOffset(pr, &R::m_pInner), 0, 0, 9001);
    add(sr, 900208, EKV_OBJECT, "qzservice::CTestInner", "m_inner",
        CFieldParse<IData, CTestInner>::instance(), fieldOffset(pr, &R::m_inner));
    add(sr, 900209, EKV_VEC_INT, "std::vector< int >", "m_vInts",
        CFieldParse<std::vector<int> >::instance(), fieldOffset(pr, &R::m_vInts));
    add(sr, 900210, EKV_VEC_STRING, "std::vector< std::string >", "m_vStrs",
        CFieldParse<std::vector<std::string> >::instance(), fieldOffset(pr, &R::m_vStrs));
    add(sr, 900211, EKV_VEC_OBJECT, "std::vector< qzservice::IDataPtr >", "m_vRecs",
        CFieldParse<std::vector<IDataPtr> >::instance(), fieldOffset(pr, &R::m_vRecs));
    add(sr, 900212, EKV_OBJECT, "std::map< int, std::string >", "m_mIntStr",
        CFieldParse<std::map<int, std::string> >::instance(), fieldOffset(pr, &R::m_mIntStr));
    add(sr, 900213, EKV_OBJECT, "std::map< std::string, qzservice::IDataPtr >", "m_mStrRec",
        CFieldParse<std::map<std::string, IDataPtr> >::instance(), fieldOffset(pr, &R::m_mStrRec));
    add(sr, 900214, EKV_OBJECT, "std::pair< int, std::string >", "m_pair",
        CFieldParse<std::pair<int, std::string> >::instance(), fieldOffset(pr, &R::m_pair));
    add(sr, 900215, EKV_OBJECT, "bson::bo", "m_obj", CFieldParse<bson::BSONObj>::instance(),
        fieldOffset(pr, &R::m_obj));
    add(sr, 900216, EKV_OBJECT, "std::vector< utils::QZErrorPtr >", "m_vErrors",
        CFieldParse<std::vector<boost::shared_ptr<utils::QZError> > >::instance(),
        fieldOffset(pr, &R::m_vErrors));
    add(sr, 900217, EKV_VEC_LONGLONG, "std::vector< long long >", "m_vLongs",
        CFieldParse<std::vector<long long> >::instance(), fieldOffset(pr, &R::m_vLongs));
    add(sr, 900218, EKV_VEC_DOUBLE, "std::vector< double >", "m_vDoubles",
        CFieldParse<std::vector<double> >::instance(), fieldOffset(pr, &R::m_vDoubles));
    add(sr, 900219, EKV_VEC_OBJECT, "std::vector< qzservice::CTestInner >", "m_vInner",
        CFieldParse<std::vector<CTestInner> >::instance(), fieldOffset(pr, &R::m_vInner));
    add(sr, 900220, EKV_OBJECT, "std::map< long long, std::vector< int > >", "m_mLongVec",
        CFieldParse<std::map<long long, std::vector<int> > >::instance(),
        fieldOffset(pr, &R::m_mLongVec));
    TypeManager::instance()->registerType(&sr, &fCreateInstance<CTestRecord>);
}

}  // namespace testrec
