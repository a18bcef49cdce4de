/*
 * Makes a self-signed X.509 certificate around a fresh P-256 key and saves it as a PEM file. The
 * constructor works in one pass: key, certificate fields, extensions, signature, file. The
 * signature covers what was set before it, so a new field or extension belongs ahead of X509_sign.
 * The destructor frees the certificate and the key.
 */
#include "test_certificate.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace engine {
namespace {

void require(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + step + " failed");
}

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate stands as both issuer and subject, since it signs itself. The "hash" value
    // of the subject key identifier is computed from the subject's public key, so X509_set_pubkey
    // must have run before.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, value);
    require(X509_add_ext(certificate, extension, -1) == 1, "X509_add_ext");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate::TestCertificate(const std::string& subjectAltName,
                                 const std::filesystem::path& folder) {
    static std::atomic<long> serial = 1;
    key_ = EVP_EC_gen("P-256");
    require(key_ != nullptr, "EVP_EC_gen");
    certificate_ = X509_new();
    require(certificate_ != nullptr, "X509_new");
    // X.509 versions count from zero: 2 means v3, the version that allows extensions.
    X509_set_version(certificate_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate_), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);
    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("maze3d test"), -1, -1, 0);
    X509_set_issuer_name(certificate_, name);
    addExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate_, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate_, NID_ext_key_usage, "serverAuth");
    addExtension(certificate_, NID_subject_key_identifier, "hash");
    addExtension(certificate_, NID_subject_alt_name, subjectAltName.c_str());
    require(X509_sign(certificate_, key_, EVP_sha256()) > 0, "X509_sign");

    pemFile_ = folder / ("certificate-" + std::to_string(serial.load()) + ".pem");
    FILE* file = std::fopen(pemFile_.c_str(), "w");
    require(file != nullptr, "writing the PEM file");
    // The result is kept so that the file is closed before a failure throws.
    const bool written = PEM_write_X509(file, certificate_) == 1;
    std::fclose(file);
    require(written, "PEM_write_X509");
}

TestCertificate::~TestCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

}  // namespace engine
