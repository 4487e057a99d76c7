/*
 * Feeds byte pieces through an mbed TLS MD5 context and renders the result as hexadecimal. An
 * error from starting or updating the context is kept in failed_, which turns later updates into
 * no-ops. hexDigest() reports it as an empty string and restarts the context for the next message.
 */
#include "game/progress/MD5.h"

#include <mbedtls/version.h>

#include "engine/storage/Hex.h"

namespace vantorelle {

namespace {

// mbed TLS 3 dropped the "_ret" suffix of the 2.x names.
#if MBEDTLS_VERSION_MAJOR >= 3
int md5Starts(mbedtls_md5_context* c) {
    return mbedtls_md5_starts(c);
}
int md5Update(mbedtls_md5_context* c, const unsigned char* in, size_t n) {
    return mbedtls_md5_update(c, in, n);
}
int md5Finish(mbedtls_md5_context* c, unsigned char out[16]) {
    return mbedtls_md5_finish(c, out);
}
#else
int md5Starts(mbedtls_md5_context* c) {
    return mbedtls_md5_starts_ret(c);
}
int md5Update(mbedtls_md5_context* c, const unsigned char* in, size_t n) {
    return mbedtls_md5_update_ret(c, in, n);
}
int md5Finish(mbedtls_md5_context* c, unsigned char out[16]) {
    return mbedtls_md5_finish_ret(c, out);
}
#endif

}  // namespace

MD5::MD5() {
    mbedtls_md5_init(&context_);
    restart();
}

MD5::~MD5() {
    mbedtls_md5_free(&context_);
}

void MD5::restart() {
    failed_ = md5Starts(&context_) != 0;
}

void MD5::update(std::string_view bytes) {
    if (!failed_ && !bytes.empty()) {
        failed_ = md5Update(&context_, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) != 0;
    }
}

std::string MD5::hexDigest() {
    unsigned char digest[16];
    const bool ok = !failed_ && md5Finish(&context_, digest) == 0;
    // Restarting on both outcomes leaves the object ready for a new message. It overwrites
    // failed_, so ok has to be worked out first.
    restart();
    if (!ok) {
        return {};
    }
    return engine::hexOf(digest, sizeof digest);
}

std::string MD5::hex(std::string_view bytes) {
    MD5 md5;
    md5.update(bytes);
    return md5.hexDigest();
}

}  // namespace vantorelle
