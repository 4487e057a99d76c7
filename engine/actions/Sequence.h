#pragma once

#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"

namespace engine {

// Runs its actions one after the other. Time left over when one ends goes to the next in the
// same frame, and instant actions due in a frame all happen in that frame, in order.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped; an empty list gives null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Sequence* clone() const override;

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> ends_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
