#pragma once
// Self-signed certificates made at test time (P-256 keys, valid for a day), so no key material
// is committed and none expires.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>

namespace engine {

class TestCertificate {
  public:
    // `subjectAltName` in OpenSSL's notation, e.g. "IP:127.0.0.1,DNS:localhost". The PEM file of
    // the certificate (what a client trusts) is written into `folder`.
    TestCertificate(const std::string& subjectAltName, const std::filesystem::path& folder);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* certificate() const { return certificate_; }
    EVP_PKEY* key() const { return key_; }
    const std::filesystem::path& pemFile() const { return pemFile_; }

  private:
    X509* certificate_ = nullptr;
    EVP_PKEY* key_ = nullptr;
    std::filesystem::path pemFile_;
};

}  // namespace engine
