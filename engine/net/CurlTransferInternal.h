#pragma once

// Internal to engine/net: one blocking transfer on libcurl that another thread can cancel.

#include <atomic>
#include <mutex>
#include <string>

#include "engine/net/HttpRequest.h"

namespace engine::net_internal {

struct TransferSettings {
    // Seconds; 0 leaves libcurl's default.
    int connectTimeout = 0;
    // Seconds without receiving a byte before the transfer is abandoned; 0 for no limit.
    int readTimeout = 0;
    // PEM file of the certificate authorities HTTPS servers are verified against; empty for
    // the system's. Verification itself is never turned off.
    std::string caFile;
};

// Shared between the thread running a transfer and the one that may cancel it.
class TransferControl {
public:
    // Safe from any thread; the transfer stops at once, or never starts.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

private:
    friend HttpResponse performTransfer(const HttpRequest&, const TransferSettings&,
                                        TransferControl&);
    // Registers the transfer's multi handle so cancel can wake it; false if already cancelled.
    bool attach(void* multi);
    void detach();

    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    void* multi_ = nullptr;  // the transfer's CURLM
};

// Once per process, before the first transfer; thread-safe.
void initCurlOnce();

// Runs the request to completion, failure or cancellation (then `succeeded` is false and the
// message says "cancelled").
HttpResponse performTransfer(const HttpRequest& request, const TransferSettings& settings,
                             TransferControl& control);

}  // namespace engine::net_internal
