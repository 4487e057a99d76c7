#include "host/web/WebShare.h"

#include <emscripten.h>

#include <map>
#include <utility>

#include "engine/director/Director.h"

// clang-format off
// outcome: 0 shared, 1 copied, 2 cancelled, 3 failed. `share` 0: the clipboard only.
EM_JS(void, vantorelle_share_start, (int id, const char* textPtr, int share), {
    const text = UTF8ToString(textPtr);
    const done = function(outcome) { _vantorelle_share_done(id, outcome); };
    const copy = function() {
        if (!navigator.clipboard || !navigator.clipboard.writeText) {
            done(3);
            return;
        }
        navigator.clipboard.writeText(text).then(function() { done(1); },
                                                 function() { done(3); });
    };
    if (share && navigator.share) {
        navigator.share({ text: text }).then(function() { done(0); }, function(error) {
            // Dismissed by the player; anything else falls back to the clipboard.
            if (error && error.name === "AbortError") {
                done(2);
            } else {
                copy();
            }
        });
    } else {
        copy();
    }
});

EM_JS(int, vantorelle_open_tab, (const char* urlPtr), {
    const opened = window.open(UTF8ToString(urlPtr), "_blank", "noopener");
    // With noopener the browser may hand back null although the tab opened.
    return opened !== undefined ? 1 : 0;
});
// clang-format on

namespace vantorelle::web {

namespace {

int lastId = 0;

std::map<int, std::function<void(ShareOutcome)>>& waiting() {
    static std::map<int, std::function<void(ShareOutcome)>> callbacks;
    return callbacks;
}

void start(const std::string& text, bool share, std::function<void(ShareOutcome)> done) {
    const int id = ++lastId;
    waiting().emplace(id, std::move(done));
    vantorelle_share_start(id, text.c_str(), share ? 1 : 0);
}

}  // namespace

void copyText(const std::string& text, std::function<void(bool copied)> done) {
    start(text, false, [done = std::move(done)](ShareOutcome outcome) {
        done(outcome == ShareOutcome::Copied);
    });
}

void shareText(const std::string& text, std::function<void(ShareOutcome)> done) {
    start(text, true, std::move(done));
}

bool openInNewTab(const std::string& url) {
    return vantorelle_open_tab(url.c_str()) != 0;
}

}  // namespace vantorelle::web

extern "C" EMSCRIPTEN_KEEPALIVE void vantorelle_share_done(int id, int outcome) {
    using namespace vantorelle::web;
    auto found = waiting().find(id);
    if (found == waiting().end()) {
        return;
    }
    auto done = std::move(found->second);
    waiting().erase(found);
    // At the start of the next frame, as every other report reaches the game.
    engine::Director::getInstance().performOnMainThread(
        [done = std::move(done), outcome] { done(ShareOutcome(outcome)); });
}
