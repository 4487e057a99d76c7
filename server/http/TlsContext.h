#pragma once

// The server's TLS settings: the certificate chain and private key from PEM files, TLS 1.2 or
// later, no renegotiation. One context serves every connection.

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

namespace vantorelle::server {

class TlsContext {
public:
    // Null with `error` set when a file cannot be read or the key does not match the
    // certificate. The error names the files, never their contents.
    static std::unique_ptr<TlsContext> load(const std::string& certificateFile,
                                            const std::string& keyFile, std::string& error);
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    boost::asio::ssl::context& context() { return context_; }

private:
    TlsContext() : context_(boost::asio::ssl::context::tls_server) {}
    boost::asio::ssl::context context_;
};

}  // namespace vantorelle::server
