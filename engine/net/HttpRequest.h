#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpResponse {
    // True for a completed transfer with a 2xx status.
    bool succeeded = false;
    // The HTTP status, 0 when no response came (connection refused, time-out, ...).
    long statusCode = 0;
    // The response body, also for a non-2xx status.
    std::string body;
    // Why it failed, empty on success.
    std::string errorMessage;
    // The request's tag, handed back unchanged.
    std::string tag;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Whole header lines, e.g. "Content-Type: application/x-www-form-urlencoded".
    std::vector<std::string> headers;
    // Sent as it is, byte for byte (Post and Put; Get sends none).
    std::string body;
    std::string tag;
    // Runs on the main thread with the response. May be empty.
    std::function<void(const HttpResponse&)> callback;
};

}  // namespace engine
