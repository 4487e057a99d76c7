#pragma once

namespace engine {

class ScrollView;

// Hears a scroll view's changes; both default to nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset, and after every setContentOffset.
    virtual void onScrolled(ScrollView* view) { (void)view; }
    // After every change of the zoom, and after every setZoomScale.
    virtual void onZoomed(ScrollView* view) { (void)view; }
};

}  // namespace engine
