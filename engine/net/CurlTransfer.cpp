/*
 * Runs one HTTP request to its end on the calling thread. performTransfer sets up an easy handle,
 * drives it through a multi handle in a loop of perform, read messages and poll, and turns the
 * outcome into an HttpResponse. The multi handle is what lets another thread end a wait:
 * TransferControl holds it between attach and detach, and cancel wakes it under the same mutex.
 */
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/net/CurlTransferInternal.h"

namespace engine::net_internal {

namespace {

// How long a wait for socket activity lasts before the cancel flag is looked at again; a cancel
// also wakes the wait at once.
constexpr int kPollMilliseconds = 1000;

// libcurl may call this many times for one response. Returning any other count than it passed in
// would make it abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

HttpResponse failure(const HttpRequest& request, std::string message) {
    HttpResponse response;
    response.tag = request.tag;
    response.errorMessage = std::move(message);
    return response;
}

}  // namespace

void initCurlOnce() {
    // The static lets the first caller do the setup while others arriving meanwhile wait for it.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

void TransferControl::cancel() {
    // Flag and handle share the mutex, so no cancel is lost: one before attach makes attach
    // refuse, one after it finds multi_. A wakeup sent between two polls makes the next poll
    // return at once.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (multi_) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

bool TransferControl::attach(void* multi) {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        return false;
    }
    multi_ = multi;
    return true;
}

void TransferControl::detach() {
    // Waits for a cancel in progress, so the handle is not cleaned up while cancel is waking it.
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
}

HttpResponse performTransfer(const HttpRequest& request, const TransferSettings& settings,
                             TransferControl& control) {
    initCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        return failure(request, "cannot start a transfer");
    }
    CURL* handle = easy.get();
    HttpResponse response;
    response.tag = request.tag;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not go with transfers on
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    if (!settings.caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    if (settings.connectTimeout > 0) {
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                         static_cast<long>(settings.connectTimeout));
    }
    if (settings.readTimeout > 0) {
        // Gives up after readTimeout seconds below one byte per second. It does not limit the
        // total time, so a slow but steady download goes on.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.readTimeout));
    }

    switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            break;
        case HttpMethod::Put:
            // Changes only the method word; the body is sent through the POST fields below.
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case HttpMethod::Delete:
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    // Post and Put set a body even when it is empty, so a length of 0 is sent; Delete does so only
    // when there is one.
    if (request.method != HttpMethod::Get &&
        (request.method != HttpMethod::Delete || !request.body.empty())) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // libcurl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. The size set above lets the body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    }

    // No "Expect: 100-continue": it costs a round trip and some servers never answer it.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
    for (const auto& line : request.headers) {
        if (curl_slist* grown = curl_slist_append(headers.get(), line.c_str())) {
            // The append returns the same head it was given, so it is released first; otherwise
            // reset would free the list it is about to hold. A failed append returns null and
            // keeps the old list.
            headers.release();
            headers.reset(grown);
        }
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    if (!control.attach(multi.get())) {
        return failure(request, "cancelled");
    }
    curl_multi_add_handle(multi.get(), handle);
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished && !control.isCancelled()) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (!finished && running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
        } else if (!finished) {
            // Nothing is running and no message came, so polling again would wait for nothing.
            finished = true;
        }
    }
    control.detach();
    curl_multi_remove_handle(multi.get(), handle);

    // A transfer that finished just as the cancel arrived still returns its real outcome.
    if (control.isCancelled() && !finished) {
        return failure(request, "cancelled");
    }
    if (result != CURLE_OK) {
        // Part of the body may have arrived before the error; it is not handed out.
        response.body.clear();
        response.errorMessage = errorText[0] ? errorText : curl_easy_strerror(result);
        return response;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.statusCode);
    // 204 succeeds. Redirects are not followed, so a 302 ends as "HTTP status 302" with its body
    // kept.
    response.succeeded = response.statusCode >= 200 && response.statusCode < 300;
    if (!response.succeeded) {
        response.errorMessage = "HTTP status " + std::to_string(response.statusCode);
    }
    return response;
}

}  // namespace engine::net_internal
