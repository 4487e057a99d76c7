/*
 * Draws a rectangle of one colour over the layer's content size. Both create functions end in the
 * three-argument initWithColor, which splits the colour into node colour and opacity, so draw
 * picks up any cascade from the parent.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/director/Director.h"
#include "engine/nodes/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    const Size visible = Director::getInstance().getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    // A failed init deletes the layer directly, as it has not been handed to autorelease yet.
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size visible = Director::getInstance().getVisibleSize();
    return initWithColor(color, visible.width, visible.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call matters: a virtual init() would come back here without end. It also sets
    // the visible size, so the requested size must follow it.
    if (!Layer::init()) {
        return false;
    }
    setContentSize(Size(width, height));
    setColor(color.rgb());
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    const Size& size = getContentSize();
    renderer.drawSolidRect(transform, Rect(0, 0, size.width, size.height),
                           Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
