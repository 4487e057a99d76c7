#pragma once

#include <mbedtls/md5.h>

#include <string>
#include <string_view>

namespace vantorelle {

// MD5 (RFC 1321) over bytes fed in pieces, for the tokens of the info files. Not a security
// primitive: it only detects edits and copies.
class MD5 {
public:
    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed so far as 32 lower-case hexadecimal digits, or "" if the
    // library failed; the object then starts over.
    std::string hexDigest();

    // One-shot digest of `bytes`.
    static std::string hex(std::string_view bytes);

private:
    void restart();

    mbedtls_md5_context context_;
    bool failed_ = false;
};

}  // namespace vantorelle
