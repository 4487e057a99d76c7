#pragma once

#include <cstdint>

#include "engine/actions/Action.h"

namespace engine {

// Changes the node's opacity from its value at the start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    FadeTo* clone() const override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}

private:
    std::uint8_t from_ = 255;
    std::uint8_t to_;
};

// FadeTo full opacity / to transparent.
struct FadeIn {
    static FadeTo* create(float duration) { return FadeTo::create(duration, 255); }
};
struct FadeOut {
    static FadeTo* create(float duration) { return FadeTo::create(duration, 0); }
};

}  // namespace engine
