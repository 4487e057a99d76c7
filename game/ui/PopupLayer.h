#pragma once

#include <functional>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/ui/Control.h"

namespace engine {
class ControlButton;
}  // namespace engine

namespace vantorelle {

// The base of every popup: a dimmed full-screen layer that takes every touch while it is shown
// (nothing below it hears one), a 620-wide content panel in its middle with the title and its
// divider, an optional close button on the panel's top-right corner and an optional bottom
// divider. The back key acts as a tap on the close button, or is ignored without one; no key
// reaches anything below. Subclasses call init first from their own init and lay their content
// out in the panel's coordinates (origin at its bottom-left corner).
class PopupLayer : public engine::LayerColor {
public:
    static constexpr float kPanelWidth = 620;
    // Node names, for code and tests that look for the parts.
    static constexpr const char* kPanelName = "PopupContentPanel";
    static constexpr const char* kTitleName = "PopupTitle";
    static constexpr const char* kCloseButtonName = "PopupCloseButton";

    // A plain popup; subclasses call init from their own construction instead.
    static PopupLayer* create(const std::string& title, float height, bool closable,
                              bool bottomLine);

    using engine::LayerColor::init;
    // False only when the layer itself cannot be set up.
    bool init(const std::string& title, float height, bool closable, bool bottomLine);

    // The close action, for the close button, the back key and subclasses that close
    // themselves: the click sound, the close callback, removal from the parent. A popup closes
    // once: later calls do nothing.
    virtual void closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);

    // Run when the popup closes; creators that hide something while it is open show it again
    // here. Empty by default.
    void setCloseCallback(std::function<void()> callback) { closeCallback_ = std::move(callback); }
    const std::function<void()>& getCloseCallback() const { return closeCallback_; }

    // 620 x the height given to init, centred on the layer, cascading its opacity.
    engine::Node* getContentPanel() const { return contentPanel_; }
    // Null for a popup without one.
    engine::ControlButton* getCloseButton() const { return closeButton_; }

protected:
    // Owned by the node tree as children of the layer.
    engine::Node* contentPanel_ = nullptr;
    engine::ControlButton* closeButton_ = nullptr;
    std::function<void()> closeCallback_;

private:
    void addCloseButton();
    void listenForTouchesAndKeys();

    bool closed_ = false;
};

}  // namespace vantorelle
