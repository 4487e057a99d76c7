#include "host/web/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
// The widest a frame gets, as width over height: a 3:4 tablet in portrait.
EM_JS(void, vantorelle_page_viewport, (float* out), {
    const ratio = window.devicePixelRatio || 1;
    const height = window.innerHeight;
    const width = Math.min(window.innerWidth, height * 0.75);
    HEAPF32[out >> 2] = Math.round(width * ratio);
    HEAPF32[(out >> 2) + 1] = Math.round(height * ratio);
    HEAPF32[(out >> 2) + 2] = ratio;
});

EM_JS(char*, vantorelle_page_parameter, (const char* namePtr), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
    return value === null ? 0 : allocateUTF8(value);
});

// The game server for this page. A page address is anyone's to write, and the game sends its
// device id and saves to the server, so `?server=` is taken only for this page's own origin or
// this machine (the tests' servers). Without it: the page's origin when the page comes from
// another machine (the game server serving the page), else the build's setting (empty).
EM_JS(char*, vantorelle_page_server, (const char* buildUrlPtr), {
    const loopback = function(host) {
        return host === "127.0.0.1" || host === "localhost" || host === "[::1]";
    };
    const here = window.location;
    const asked = new URLSearchParams(here.search).get("server");
    if (asked !== null) {
        try {
            const url = new URL(asked, here.href);
            if ((url.protocol === "http:" || url.protocol === "https:") &&
                (url.origin === here.origin || loopback(url.hostname))) {
                return allocateUTF8(url.href.endsWith("/") ? url.href : url.href + "/");
            }
        } catch (error) {
        }
        console.warn("vantorelle: ignoring ?server=" + asked +
                     ": only this page's origin or this machine may be the game server");
    }
    if (!loopback(here.hostname) && (here.protocol === "http:" || here.protocol === "https:")) {
        return allocateUTF8(here.origin + "/");
    }
    return allocateUTF8(UTF8ToString(buildUrlPtr));
});

EM_JS(void, vantorelle_page_frame, (double frames, int ready), {
    const status = window.vantorelle || (window.vantorelle = {});
    status.frames = frames;
    if (ready && !status.ready) {
        status.ready = true;
        if (status.onReady) {
            status.onReady();
        }
    }
});

EM_JS(void, vantorelle_page_leave, (), {
    const status = window.vantorelle || (window.vantorelle = {});
    status.ended = true;
    if (status.onEnded) {
        status.onEnded();
    }
});
// clang-format on

namespace vantorelle::web {

PageViewport pageViewport() {
    float values[3] = {1080, 1920, 1};
    vantorelle_page_viewport(values);
    PageViewport viewport;
    viewport.frame =
        engine::Size(values[0] > 0 ? values[0] : 1080, values[1] > 0 ? values[1] : 1920);
    viewport.pixelRatio = values[2] > 0 ? values[2] : 1;
    return viewport;
}

std::string pageParameter(const std::string& name) {
    char* value = vantorelle_page_parameter(name.c_str());
    if (!value) {
        return {};
    }
    std::string text = value;
    std::free(value);
    return text;
}

std::string pageServerUrl(const std::string& buildUrl) {
    char* value = vantorelle_page_server(buildUrl.c_str());
    std::string text = value ? value : buildUrl;
    std::free(value);
    return text;
}

void reportFrame(unsigned long long frames, bool ready) {
    vantorelle_page_frame(double(frames), ready ? 1 : 0);
}

void leavePage() {
    vantorelle_page_leave();
}

}  // namespace vantorelle::web
