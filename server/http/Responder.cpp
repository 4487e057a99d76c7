/*
 * Turns each request into one HTTP response: an action path goes to the endpoint, /health asks the
 * store, and another GET or HEAD falls to the static files when a web root is set. respond() makes
 * that choice, and respondReads() does the same for a batch, pulling out the loadinfo posts so
 * that the endpoint gets them in one call. Answers held in memory go through text(), which also
 * adds the cross-origin headers. The endpoint and store are held by reference and must outlive the
 * responder.
 */
#include "server/http/Responder.h"

#include <algorithm>

#include "server/app/Log.h"

namespace vantorelle::server {

namespace http = boost::beast::http;

namespace {

constexpr const char* kAnswerType = "text/plain";
// How long a browser may keep a preflight's answer.
constexpr const char* kPreflightMaxAge = "86400";

}  // namespace

// For /loadinfo.do, 12 characters long, substr(1, 8) drops the slash and the .do suffix. The
// result is a view into `path`, so it must not outlive that string. A second slash, as in /a/b.do,
// means no action.
std::optional<std::string_view> actionOf(std::string_view path) {
    if (path.size() >= 4 && path.ends_with(".do") && path.find('/', 1) == std::string_view::npos) {
        return path.substr(1, path.size() - 4);
    }
    return std::nullopt;
}

Responder::Responder(const Settings& settings, Endpoint& endpoint, Store& store)
    : endpoint_(endpoint),
      store_(store),
      files_(settings.webRoot),
      origins_(settings.allowedOrigins) {}

bool Responder::onlyReads(const Request& request) {
    if (request.path == "/health") {
        return true;
    }
    auto action = actionOf(request.path);
    return action && request.method == "POST" && Endpoint::onlyReads(*action);
}

bool Responder::allowed(const std::string& origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

TextResponse Responder::text(const Request& request, int status, std::string body) const {
    TextResponse response(static_cast<http::status>(status), 11);
    response.set(http::field::content_type, kAnswerType);
    if (!origins_.empty()) {
        if (allowed(request.origin)) {
            response.set(http::field::access_control_allow_origin, request.origin);
        }
        // Set even when this origin did not get the header above, since a shared cache could
        // otherwise hand that answer to a page of an allowed origin.
        response.set(http::field::vary, "Origin");
    }
    response.body() = std::move(body);
    // Must run before the HEAD branch empties the body, because it takes Content-Length from the
    // body's size.
    response.prepare_payload();
    if (request.method == "HEAD") {
        response.body().clear();  // the head alone, with the length a GET would have
    }
    response.keep_alive(request.keepAlive);
    return response;
}

TextResponse Responder::preflight(const Request& request) const {
    if (!allowed(request.origin)) {
        logLine("refused a preflight: origin not allowed");
        return text(request, 403, "origin not allowed\n");
    }
    TextResponse response = text(request, 204, {});
    response.set(http::field::access_control_allow_methods, "POST");
    response.set(http::field::access_control_allow_headers, "Content-Type");
    response.set(http::field::access_control_max_age, kPreflightMaxAge);
    response.erase(http::field::content_type);
    response.erase(http::field::content_length);  // a 204 has no body to measure
    return response;
}

Response Responder::file(const Request& request) const {
    auto found = files_.locate(request.path);
    if (!found) {
        return text(request, 404, "not found\n");
    }
    FileResponse response(http::status::ok, 11);
    boost::beast::error_code error;
    response.body().open(found->c_str(), boost::beast::file_mode::scan, error);
    if (error) {
        return text(request, 404, "not found\n");
    }
    response.set(http::field::content_type, StaticFiles::contentTypeOf(*found));
    // A new build must reach the players: revalidate every time, the service worker keeps
    // the copies for offline play.
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    if (allowed(request.origin)) {
        response.set(http::field::access_control_allow_origin, request.origin);
    }
    response.prepare_payload();
    response.keep_alive(request.keepAlive);
    // Copying the header fields keeps the file's Content-Length while its contents stay unsent, so
    // every header has to be set before this point.
    if (request.method == "HEAD") {
        TextResponse head(http::status::ok, 11);
        head.base() = response.base();
        return head;
    }
    return response;
}

Response Responder::respond(const Request& request) {
    // Action paths are settled first, so a .do file at the top of the web root is never served.
    // With no allowed origins, a preflight is treated like any other non-POST and gets the
    // encrypted 404.
    if (auto action = actionOf(request.path)) {
        if (request.preflight && !origins_.empty()) {
            return preflight(request);
        }
        if (request.method != "POST") {
            Reply reply = endpoint_.refusal(Answer::Kind::UnknownAction, 404);
            return text(request, reply.httpStatus, std::move(reply.body));
        }
        Reply reply = endpoint_.respond(*action, request.body, request.peer);
        return text(request, reply.httpStatus, std::move(reply.body));
    }
    bool get = request.method == "GET" || request.method == "HEAD";
    if (request.path == "/health" && get) {
        bool healthy = store_.healthy();
        return text(request, healthy ? 200 : 503, healthy ? "ok\n" : "storage unavailable\n");
    }
    if (files_.enabled() && get) {
        return file(request);
    }
    return text(request, 404, "not found\n");
}

std::vector<Response> Responder::respondReads(const std::vector<const Request*>& reads) {
    std::vector<Response> responses(reads.size());
    std::vector<std::size_t> loadInfo;
    std::vector<std::string_view> bodies;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (reads[i]->method == "POST" && actionOf(reads[i]->path) == "loadinfo" &&
            !reads[i]->preflight) {
            loadInfo.push_back(i);
            bodies.emplace_back(reads[i]->body);
        } else {
            responses[i] = respond(*reads[i]);
        }
    }
    if (!bodies.empty()) {
        // Replies are matched to bodies by position: if reads 1 and 3 are loadinfo, loadInfo is
        // {1, 3} and replies[1] becomes responses[3]. The bodies are views into the requests,
        // which must stay alive through this call.
        std::vector<Reply> replies = endpoint_.respondLoadInfo(bodies);
        for (std::size_t k = 0; k < loadInfo.size(); ++k) {
            responses[loadInfo[k]] =
                text(*reads[loadInfo[k]], replies[k].httpStatus, std::move(replies[k].body));
        }
    }
    return responses;
}

TextResponse Responder::refusal(int status) const {
    // A blank request stands in for the refused one: it has no origin, and keepAlive false makes
    // the response announce that the connection closes. Only 413 carries an encrypted body; other
    // statuses go out with an empty one.
    Request none;
    none.keepAlive = false;
    std::string body;
    if (status == 413) {
        body = endpoint_.refusal(Answer::Kind::BadRequest, 413).body;
    }
    return text(none, status, std::move(body));
}

}  // namespace vantorelle::server
