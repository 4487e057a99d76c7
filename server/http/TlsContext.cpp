/*
 * Builds the TLS context in one pass, stopping at the first certificate or key step that fails and
 * returning null with its message.
 */
#include "server/http/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace vantorelle::server {

std::unique_ptr<TlsContext> TlsContext::load(const std::string& certificateFile,
                                             const std::string& keyFile, std::string& error) {
    std::unique_ptr<TlsContext> context(new TlsContext());
    SSL_CTX* ctx = context->context_.native_handle();
    if (!ctx) {
        error = "cannot set up TLS";
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(ctx, certificateFile.c_str()) != 1) {
        error = "cannot read the TLS certificate " + certificateFile;
    } else if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "cannot read the TLS key " + keyFile;
    } else if (SSL_CTX_check_private_key(ctx) != 1) {
        error = "the TLS key " + keyFile + " does not match the certificate " + certificateFile;
    }
    // OpenSSL's error queue belongs to the thread, so entries left here could be taken for the
    // failure of a later call. The text in `error` then decides the result, so callers must pass
    // it in empty.
    ERR_clear_error();
    if (!error.empty()) {
        return nullptr;
    }
    return context;
}

}  // namespace vantorelle::server
