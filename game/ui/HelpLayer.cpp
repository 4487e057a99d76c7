#include "game/ui/HelpLayer.h"

#include <string>
#include <string_view>

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/drawing/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/ui/GamePassLayerParts.h"

namespace vantorelle {

namespace {

using engine::Size;
using engine::Vec2;

constexpr float kW = PopupLayer::kPanelWidth;
// Below the title's divider, 30 points short of the bottom divider.
constexpr float kViewHeight = HelpLayer::kHeight - 110 - 30;
constexpr float kViewBottom = 15;

// A paragraph wrapped to the view's width, hung from depth `depth` below the content's top.
float addParagraph(engine::Node* content, const std::string& text, float size,
                   const engine::Color4B& color, float depth) {
    auto* label = engine::Label::createWithSystemFont(text, CommonUtils::getSystemFont(false), size,
                                                      Size(kW, 0));
    label->setTextColor(color);
    label->setAnchorPoint(Vec2(0, 0.5f));
    const float height = label->getContentSize().height;
    label->setPosition(Vec2(0, -(depth + height / 2)));
    content->addChild(label);
    return height;
}

// One body paragraph per line of `text`, each a line gap below the one before; blank lines
// leave no gap of their own. Returns the depth the lines take.
float addLines(engine::Node* content, const std::string& text, float depth) {
    const float top = depth;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty()) {
            depth += HelpLayer::kLineGap + addParagraph(content, std::string(line),
                                                        HelpLayer::kBodySize, popup_parts::kDimText,
                                                        depth + HelpLayer::kLineGap);
        }
    }
    return depth - top;
}

std::string key(int section, int part) {
    return "Help_" + std::to_string(section) + "_" + std::to_string(part);
}

}  // namespace

HelpLayer* HelpLayer::create() {
    return engine::createAutoreleased<HelpLayer>();
}

bool HelpLayer::init() {
    if (!PopupLayer::init(popup_parts::localized("Help"), kHeight, true, true)) {
        return false;
    }
    engine::Layer* content = engine::Layer::create();
    float depth = 0;
    for (int i = 0; i < kSections; ++i) {
        if (i > 0) {
            depth += kSectionGap;
        }
        depth += addParagraph(content, popup_parts::localized(key(i, 0).c_str()), kTitleSize,
                              popup_parts::kBrightText, depth) +
                 kTitleGap;
        depth += addLines(content, popup_parts::localized(key(i, 1).c_str()), depth);
    }
    // The picture sets' licences ask for their attribution where the player can read it: one
    // line a set, as large as the rest of the help.
    depth += kSectionGap;
    depth += addLines(content, popup_parts::localized(kCreditsKey), depth);
    // Laid out downwards from 0; lifted so the content spans 0 to its depth.
    for (engine::Node* child : content->getChildren()) {
        child->setPosition(child->getPosition() + Vec2(0, depth));
    }

    scrollView_ = engine::ScrollView::create(Size(kW, kViewHeight), content);
    scrollView_->setName(kScrollViewName);
    scrollView_->setContainerSize(Size(kW, depth));
    scrollView_->setDirection(engine::ScrollView::Direction::Vertical);
    scrollView_->setContentOffset(scrollView_->getMinContainerOffset());
    scrollView_->setPosition(Vec2(0, kViewBottom));
    contentPanel_->addChild(scrollView_);
    return true;
}

HelpLayer* HelpLayer::openOver(PopupLayer* opener) {
    engine::Node* parent = opener ? opener->getParent() : nullptr;
    HelpLayer* help = parent ? create() : nullptr;
    if (!help) {
        return nullptr;
    }
    opener->setVisible(false);
    // Held until the help closes, so showing the opener again never reaches a freed popup.
    help->setCloseCallback([keep = engine::RefPtr<PopupLayer>(opener)] { keep->setVisible(true); });
    parent->addChild(help);
    return help;
}

}  // namespace vantorelle
