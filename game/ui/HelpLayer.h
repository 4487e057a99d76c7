#pragma once

#include "game/ui/PopupLayer.h"

namespace engine {
class ScrollView;
}  // namespace engine

namespace vantorelle {

// The help pages: six sections, each a title ("Help_%d_0") and a body ("Help_%d_1") whose lines
// become wrapped paragraphs, then the picture credits ("Credits"), one body paragraph a line, top
// to bottom in a vertical scroll view that starts at the top.
class HelpLayer : public PopupLayer {
public:
    static constexpr float kHeight = 950;
    static constexpr int kSections = 6;
    static constexpr float kTitleSize = 32;
    static constexpr float kBodySize = 24;
    static constexpr float kSectionGap = 20;
    static constexpr float kTitleGap = 5;
    static constexpr float kLineGap = 5;
    static constexpr const char* kCreditsKey = "Credits";
    static constexpr const char* kScrollViewName = "HelpScrollView";

    static HelpLayer* create();
    using PopupLayer::init;
    bool init() override;

    // Opens the help over `opener` (the pause or settings popup): the opener is hidden while the
    // help is shown and comes back when it closes. The help goes to the opener's parent.
    static HelpLayer* openOver(PopupLayer* opener);

    engine::ScrollView* getScrollView() const { return scrollView_; }

private:
    // Owned by the node tree.
    engine::ScrollView* scrollView_ = nullptr;
};

}  // namespace vantorelle
