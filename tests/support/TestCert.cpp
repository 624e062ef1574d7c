#include "support/TestCert.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/filesystem.hpp>

namespace testsupport {

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("TestCert: ") + what);
    }
}

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "X509V3_EXT_conf_nid");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// `issuer` null: self-signed with `key`.
// Valid from `fromSeconds` to `toSeconds` relative to now.
X509* makeCert(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
               const char* san, long serial, long fromSeconds = -3600,
               long toSeconds = 7L * 24 * 3600) {
    X509* cert = X509_new();
    check(cert != nullptr, "X509_new");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), toSeconds);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("kv test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (isCa) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyAgreement");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth,clientAuth");
    }
    if (san != nullptr) {
        addExtension(cert, signer, NID_subject_alt_name, san);
    }
    check(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

void writeCert(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "fopen");
    const bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    check(ok, "PEM_write_X509");
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "fopen");
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    check(ok, "PEM_write_PrivateKey");
}

void writeDhParams(const std::string& path) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    check(ctx != nullptr, "EVP_PKEY_CTX_new_from_name");
    EVP_PKEY* params = nullptr;
    const bool made = EVP_PKEY_paramgen_init(ctx) > 0 &&
                      EVP_PKEY_CTX_set_group_name(ctx, "ffdhe2048") > 0 &&
                      EVP_PKEY_paramgen(ctx, &params) > 0;
    EVP_PKEY_CTX_free(ctx);
    check(made, "DH paramgen");
    BIO* bio = BIO_new_file(path.c_str(), "w");
    const bool ok = bio != nullptr && PEM_write_bio_Parameters(bio, params) == 1;
    BIO_free(bio);
    EVP_PKEY_free(params);
    check(ok, "PEM_write_bio_Parameters");
}

}  // namespace

TestCert::TestCert() {
    char templ[] = "/tmp/kvcert.XXXXXX";
    check(::mkdtemp(templ) != nullptr, "mkdtemp");
    m_dir = templ;
    try {
        const char* goodSan = "DNS:localhost,IP:127.0.0.1";
        EVP_PKEY* caKey = newKey();
        X509* ca = makeCert("kv test ca", caKey, nullptr, nullptr, true, nullptr, 1);
        writeCert(caFile(), ca);
        writeKey(caKeyFile(), caKey);

        EVP_PKEY* serverKey = newKey();
        X509* server = makeCert("localhost", serverKey, ca, caKey, false, goodSan, 2);
        writeCert(certFile(), server);
        writeKey(keyFile(), serverKey);

        EVP_PKEY* wrongKey = newKey();
        X509* wrong = makeCert("other.invalid", wrongKey, ca, caKey, false,
                               "DNS:other.invalid,IP:10.0.0.1", 3);
        writeCert(wrongHostCertFile(), wrong);
        writeKey(wrongHostKeyFile(), wrongKey);

        EVP_PKEY* otherKey = newKey();
        X509* other = makeCert("kv other ca", otherKey, nullptr, nullptr, true, nullptr, 4);
        writeCert(otherCaFile(), other);

        EVP_PKEY* selfKey = newKey();
        X509* self = makeCert("localhost", selfKey, nullptr, nullptr, false, goodSan, 5);
        writeCert(selfSignedCertFile(), self);
        writeKey(selfSignedKeyFile(), selfKey);

        // Issued by the CA for the right names, but its time ended yesterday.
        EVP_PKEY* expiredKey = newKey();
        X509* expired = makeCert("localhost", expiredKey, ca, caKey, false, goodSan, 6,
                                 -30L * 24 * 3600, -24L * 3600);
        writeCert(expiredCertFile(), expired);
        writeKey(expiredKeyFile(), expiredKey);

        // Unreadable by its owner too: mode 000 (root reads it anyway).
        writeKey(unreadableKeyFile(), serverKey);
        ::chmod(unreadableKeyFile().c_str(), 0);

        for (X509* c : {ca, server, wrong, other, self, expired}) {
            X509_free(c);
        }
        for (EVP_PKEY* k : {caKey, serverKey, wrongKey, otherKey, selfKey, expiredKey}) {
            EVP_PKEY_free(k);
        }
        writeDhParams(dhFile());
    } catch (...) {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(m_dir, ignored);
        throw;
    }
}

TestCert::~TestCert() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(m_dir, ignored);
}

}  // namespace testsupport
