#include "qzservice/records/rpc_RiskControlCommon_plain.h"

#include "utils/Codec.h"

namespace qzservice {

namespace {

void appendText(bson::BSONObjBuilder& b, const char* name, const std::string& v) {
    utils::Codec<std::string>::instance().appendToBuilder(b, name, v);
}

void readText(const bson::BSONObj& obj, const char* name, std::string& out) {
    bson::BSONElement e = obj.getField(name);
    if (!e.eoo() && e.type() == bson::String) {
        utils::Codec<std::string>::instance().bsonValue(e, out);
    }
}

void readSwitch(const bson::BSONObj& obj, const char* name, bool& out) {
    bson::BSONElement e = obj.getField(name);
    if (e.eoo()) {
        return;
    }
    out = e.type() == bson::Bool && e.boolean();
}

template <class T>
void appendValue(bson::BSONObjBuilder& b, const char* name, const T& v) {
    utils::Codec<T>::instance().appendToBuilder(b, name, v);
}

template <class T>
void readValue(const bson::BSONObj& obj, const char* name, T& out) {
    bson::BSONElement e = obj.getField(name);
    if (!e.eoo()) {
        utils::Codec<T>::instance().bsonValue(e, out);
    }
}

}  // namespace

void CStkBasicRate::appendElements(bson::BSONObjBuilder& builder) const {
    appendText(builder, "warn_value", warn_value);
    appendText(builder, "stop_value", stop_value);
    appendText(builder, "key", key);
    appendText(builder, "desc", desc);
}

void CStkBasicRate::bsonValueFromObj(bson::BSONObj obj) {
    readText(obj, "warn_value", warn_value);
    readText(obj, "stop_value", stop_value);
    readText(obj, "key", key);
    readText(obj, "desc", desc);
}

void CGlobalReverseBucketRC::appendElements(bson::BSONObjBuilder& builder) const {
    builder.appendBool("m_bReverseEnabled", m_bReverseEnabled);
    appendValue(builder, "m_reverseGroups", m_reverseGroups);
    builder.appendBool("m_bBucketEnabled", m_bBucketEnabled);
    appendValue(builder, "m_bucketGroups", m_bucketGroups);
    builder.appendBool("m_bIgnoreCanceldOrder", m_bIgnoreCanceldOrder);
    appendValue(builder, "m_reverseExemptCategorys", m_reverseExemptCategorys);
    appendValue(builder, "m_bucketExemptCategorys", m_bucketExemptCategorys);
    builder.appendBool("m_reverseCheckProduct", m_reverseCheckProduct);
    builder.appendBool("m_bReverseCheckWarning", m_bReverseCheckWarning);
    builder.appendBool("m_bReverseRCApprove", m_bReverseRCApprove);
    appendValue(builder, "m_bucketExemptCategorys2", m_bucketExemptCategorys2);
    appendValue(builder, "m_bucketExemptCode2", m_bucketExemptCode2);
}

void CGlobalReverseBucketRC::bsonValueFromObj(bson::BSONObj obj) {
    readSwitch(obj, "m_bReverseEnabled", m_bReverseEnabled);
    readValue(obj, "m_reverseGroups", m_reverseGroups);
    readSwitch(obj, "m_bBucketEnabled", m_bBucketEnabled);
    readValue(obj, "m_bucketGroups", m_bucketGroups);
    readSwitch(obj, "m_bIgnoreCanceldOrder", m_bIgnoreCanceldOrder);
    readValue(obj, "m_reverseExemptCategorys", m_reverseExemptCategorys);
    readValue(obj, "m_bucketExemptCategorys", m_bucketExemptCategorys);
    readSwitch(obj, "m_reverseCheckProduct", m_reverseCheckProduct);
    readSwitch(obj, "m_bReverseCheckWarning", m_bReverseCheckWarning);
    readSwitch(obj, "m_bReverseRCApprove", m_bReverseRCApprove);
    readValue(obj, "m_bucketExemptCategorys2", m_bucketExemptCategorys2);
    readValue(obj, "m_bucketExemptCode2", m_bucketExemptCode2);
}

}  // namespace qzservice
