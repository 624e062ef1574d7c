// Helpers shared by the converters and the push handling: the public security-type code
// of an instrument, the market code of a counter's exchange type, the account id shown
// for an account, and the named values of an algorithm-vendor parameter text. All are
// pure: no state, no lock, callable from any thread.
#pragma once

#include <map>
#include <string>

#include "qzservice/records_fwd.h"

namespace kvi {

// Public security-type code from the instrument's 64-bit type code (category in bits
// 52-57, subtype in bits 44-51) and its market ("SH", "SZ", "NEEQ", compared exactly);
// 0 when no rule applies.
int getStockType(unsigned long long code, const std::string& market);

// Market code of a securities counter's one-character exchange type: "D" and "1" give
// "SH"; "2", "8" and "H" give "SZ"; any other single byte comes back unchanged; a text
// of any other length gives the empty text.
std::string getExchangeType(const std::string& exchangeType);

// The account id public structs show: the sub-account when it is not empty, else the
// account id. A null account gives the empty text.
std::string getAccountID(qzservice::CAccountInfoPtr account);

// Adds the recognised fields of an algorithm-vendor parameter text to `values` (keys
// already present keep their value; the map is not cleared). Tagged fields are
// 0x01 <tag> "=" <value> up to the next 0x01; named fields are <name> "&&" <value> "||".
void get3rdPartyTradeParamValues(const std::string& text,
                                 std::map<std::string, std::string>& values);

namespace detail {
// A decimal number at the start of a text, as the lending platform's rate texts hold
// them: leading blanks skipped, the number ends at the first character that does not
// fit; no number gives 0.0; a number beyond a double gives infinity or 0. Independent
// of the process locale, which the host may change.
double parseRateText(const std::string& text);
}  // namespace detail

}  // namespace kvi
