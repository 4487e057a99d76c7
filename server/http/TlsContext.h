#pragma once

// The server's TLS settings as OpenSSL holds them: the certificate chain and private key from
// PEM files, TLS 1.2 or later. One context serves every connection.

#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

namespace vantorelle::server {

class TlsContext {
public:
    // Null with `error` set when a file cannot be read or the key does not match the
    // certificate. The error names the files, never their contents.
    static std::unique_ptr<TlsContext> load(const std::string& certificateFile,
                                            const std::string& keyFile, std::string& error);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // A new server-side session on the socket; null when OpenSSL cannot make one.
    ssl_st* accept(int fd) const;

private:
    TlsContext() = default;
    ssl_ctx_st* ctx_ = nullptr;
};

}  // namespace vantorelle::server
