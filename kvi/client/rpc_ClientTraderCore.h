// What the generated members of the trader-service client share: the result
// fields (how one answer key is decoded, and how it merges over the parts of a
// streamed reply), the reply collection of every handler, the blocking call's
// decoding into the caller's outputs, and the parameter writers that the value
// codecs do not cover.
//
// Included by the generated units only; the record headers they include make
// the typed record fields complete.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "kvi/client/rpc_KvTraderApi.h"
#include "utils/Codec.h"
#include "utils/QZError.h"
#include "utils/bson.h"

namespace qzservice {
namespace client_detail {

// {"error": "字段解析错误"}: the failure document of a reply that cannot be decoded.
bson::BSONObj decodeFailure();

inline bool isEmptyDocument(const bson::BSONObj& doc) {
    return doc.objsize() <= 5;
}

// How a part of a reply stands in its stream, from its "last": absent, the
// reply is complete in itself; true, the final part; false or any value that
// is not a boolean, a part with more to come.
enum class PartKind { kComplete, kMore, kFinal };
PartKind partKind(const bson::BSONObj& reply);

// A value taken from the final (or only) reply; stored parts add nothing.
template <class T>
struct Scalar {
    typedef T value_type;
    static constexpr bool kMerged = false;

    explicit Scalar(const char* k, T d = T()) : key(k), def(std::move(d)) {}

    void part(const bson::BSONObj&, T&) const {}
    void final(const bson::BSONObj& reply, T& value) const {
        utils::safeParseBson(reply, key, value);
    }
    // Blocking call: from the final part; an absent key leaves the output.
    void output(const std::vector<bson::BSONObj>& parts, T& out) const { final(parts.back(), out); }

    const char* key;
    T def;
};

// A list whose items are appended part by part, in arrival order. An absent
// key, or one that is not an array, adds nothing.
template <class V>
struct List {
    typedef V value_type;
    static constexpr bool kMerged = true;

    explicit List(const char* k) : key(k) {}

    void part(const bson::BSONObj& reply, V& acc) const {
        V items;
        if (utils::safeParseBson(reply, key, items)) {
            acc.insert(acc.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
        }
    }
    void final(const bson::BSONObj& reply, V& acc) const { part(reply, acc); }
    // Blocking call: the array of a single answer replaces the output as the
    // codec reads it; over a stream, the items of every part that holds an array
    // replace it. No array anywhere leaves the output as the caller passed it.
    void output(const std::vector<bson::BSONObj>& parts, V& out) const {
        if (parts.size() == 1) {
            utils::safeParseBson(parts.front(), key, out);
            return;
        }
        V acc;
        bool seen = false;
        for (const bson::BSONObj& p : parts) {
            if (p.getField(key).type() == bson::Array) {
                seen = true;
                part(p, acc);
            }
        }
        if (seen) {
            out.swap(acc);
        }
    }

    const char* key;
    V def;
};

// A map merged part by part: a key keeps the value of its first occurrence.
template <class M>
struct Map {
    typedef M value_type;
    static constexpr bool kMerged = true;

    explicit Map(const char* k) : key(k) {}

    void part(const bson::BSONObj& reply, M& acc) const {
        M items;
        if (utils::safeParseBson(reply, key, items)) {
            for (auto& kv : items) {
                acc.insert(std::move(kv));
            }
        }
    }
    void final(const bson::BSONObj& reply, M& acc) const { part(reply, acc); }
    // Blocking call: the pairs are added to the caller's map, whose own keys keep
    // their values.
    void output(const std::vector<bson::BSONObj>& parts, M& out) const {
        for (const bson::BSONObj& p : parts) {
            part(p, out);
        }
    }

    const char* key;
    M def;
};

// One output of a blocking call: the field and the caller's variable.
template <class F>
struct Out {
    const F& field;
    typename F::value_type& ref;
};

template <class F>
Out<F> out(const F& field, typename F::value_type& ref) {
    return Out<F>{field, ref};
}

// Plain records (outside the registry) as embedded documents of their members;
// a null pointer gives an empty document.
void putPlain(bson::BSONObjBuilder& b, const char* key, const UpdateTradeConfigReq& rec);
void putPlain(bson::BSONObjBuilder& b, const char* key,
              const boost::shared_ptr<AccountCommissionInfo>& rec);

struct Access {
    // The reply collection of every handler: a failure document skips decoding;
    // a non-final part is stored under `seq` and nothing is reported; the final
    // part merges the stored parts (when a field merges) or drops them; a
    // decoding failure replaces the failure document. `done` runs once, after
    // every lock is released, with the results and the document.
    template <class Done, class... F>
    static void reply(rpc_ClientTrader_client& self, const bson::BSONObj& reply,
                      bson::BSONObj errorDoc, int seq, const Done& done, const F&... fields) {
        std::tuple<typename F::value_type...> values(fields.def...);
        if (!collect(self, reply, errorDoc, seq, values, std::index_sequence_for<F...>(),
                     fields...)) {
            return;
        }
        if (done) {
            call(done, values, errorDoc, std::index_sequence_for<F...>());
        }
    }

    // The blocking call after its request is built: waits for every part, then
    // decodes into copies of the outputs and hands them over only when all of
    // them decoded. A failure leaves every output as it was and goes to `err`.
    template <class... F>
    static void blocking(rpc_ClientTrader_client& self, const char* name,
                         const net::RPCParamBuilderPtr& builder, r_uint8 compress,
                         bson::BSONObj* err, Out<F>... outs) {
        std::vector<bson::BSONObj> parts;
        bson::BSONObj failure;
        if (!self.requestParts(name, builder, compress, parts, failure)) {
            if (err != nullptr) {
                *err = failure;
            }
            return;
        }
        std::tuple<typename F::value_type...> copies(outs.ref...);
        try {
            decodeOutputs(parts, copies, std::index_sequence_for<F...>(), outs...);
        } catch (...) {
            if (err != nullptr) {
                *err = decodeFailure();
            }
            return;
        }
        commit(copies, std::index_sequence_for<F...>(), outs...);
    }

  private:
    template <class Tuple, std::size_t... I, class... F>
    static bool collect(rpc_ClientTrader_client& self, const bson::BSONObj& reply,
                        bson::BSONObj& errorDoc, int seq, Tuple& values, std::index_sequence<I...>,
                        const F&... fields) {
        if (!isEmptyDocument(errorDoc)) {
            // A failure ends the request (time-out, error answer, lost
            // connection): parts stored for it can never be completed.
            self.dropParts(seq);
            return true;
        }
        constexpr bool merged = (false || ... || F::kMerged);
        try {
            switch (partKind(reply)) {
                case PartKind::kMore:
                    self.storePart(seq, reply);
                    return false;
                case PartKind::kFinal:
                    if (merged) {
                        const std::vector<bson::BSONObj> parts = self.takeParts(seq);
                        for (const bson::BSONObj& p : parts) {
                            (fields.part(p, std::get<I>(values)), ...);
                        }
                    } else {
                        self.dropParts(seq);
                    }
                    break;
                case PartKind::kComplete:
                    break;
            }
            (fields.final(reply, std::get<I>(values)), ...);
        } catch (...) {
            errorDoc = decodeFailure();
        }
        return true;
    }

    template <class Done, class Tuple, std::size_t... I>
    static void call(const Done& done, const Tuple& values, const bson::BSONObj& errorDoc,
                     std::index_sequence<I...>) {
        done(std::get<I>(values)..., errorDoc);
    }

    template <class Tuple, std::size_t... I, class... F>
    static void decodeOutputs(const std::vector<bson::BSONObj>& parts, Tuple& copies,
                              std::index_sequence<I...>, const Out<F>&... outs) {
        (outs.field.output(parts, std::get<I>(copies)), ...);
    }

    template <class Tuple, std::size_t... I, class... F>
    static void commit(Tuple& copies, std::index_sequence<I...>, const Out<F>&... outs) {
        ((outs.ref = std::move(std::get<I>(copies))), ...);
    }
};

}  // namespace client_detail
}  // namespace qzservice
