#pragma once
// Error codes that carry their own explanation.
//
// A proxy's refusal or a failed certificate check is reported with the numeric
// code callers already know (31826, 11130, a TLS error value, ...), but the
// text behind it should say what actually happened: the proxy's reply, the
// certificate problem, the file that could not be read. withText() returns a
// code with the same value whose message() is that text. For system-category
// and generic-category codes the result also compares equal to the plain code,
// so callers that test for a particular errno keep working.

#include <string>

#include <boost/system/error_code.hpp>

namespace net {

// `ec` with `text` as its message. The texts are kept for the life of the
// process; after a few thousand distinct ones the plain code is returned.
boost::system::error_code withText(const boost::system::error_code& ec, const std::string& text);

// Bytes from a peer, fit for an error text: printable ASCII only, at most
// `limit` characters.
std::string printableText(const std::string& bytes, std::size_t limit = 160);

}  // namespace net
