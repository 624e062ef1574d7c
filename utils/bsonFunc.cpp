#include "utils/bsonFunc.h"

#include <cstring>

#include "utils/convFunc.h"
#include "utils/strings.h"

namespace utils {

const char* const kLargestDouble16 = "1.797693134862316e+308";
const char* const kLargestDoubleExact = "1.7976931348623157e+308";

namespace {

const char* const kLargestDoubleDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368";

void repairLargestDouble(std::string& text) {
    string_replace(text, kLargestDouble16, kLargestDoubleExact);
    string_replace(text, kLargestDoubleDigits, kLargestDoubleExact);
}

void blankControls(std::string& text) {
    string_replace(text, '\r', " ");
    string_replace(text, '\n', " ");
    string_replace(text, '\t', " ");
}

}  // namespace

bson::BSONObj bsonNull() {
    return bson::BSONObj();
}

bson::BSONObj bsonSuccess() {
    bson::BSONObjBuilder b;
    b.append("success", true);
    return b.obj();
}

bson::BSONObj utf8StringToBson(std::string text) {
    repairLargestDouble(text);
    return bson::fromjson(text);
}

bson::BSONObj utf8StringToBsonForQueryHis(std::string text) {
    repairLargestDouble(text);
    if (safeUtf82Gbk(text) == -1) {
        safeUtf82GbkByPiece(text);
    }
    return bson::fromjson(text);
}

bson::BSONObj utf8StringToBsonEx(std::string text) {
    blankControls(text);
    repairLargestDouble(text);
    safeUtf82Gbk(text);
    safeUFormatToString(text);
    return bson::fromjson(text);
}

std::string getValidDataString(const std::string& text) {
    std::string out(text);
    blankControls(out);
    repairLargestDouble(out);
    return out;
}

void fixJsonString(std::string& text) {
    string_replace(text, kLargestDouble16, kLargestDoubleExact);
}

std::string bsonToString(bson::BSONObj obj) {
    try {
        return obj.toString();
    } catch (...) {
        return std::string();
    }
}

}  // namespace utils
