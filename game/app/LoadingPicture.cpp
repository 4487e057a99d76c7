/*
 * Builds the picture shared by the loading scene and the loading overlay, placed by the screen
 * size passed in; the caller adds it to its own node.
 */
#include "game/app/LoadingPicture.h"

#include "engine/director/Director.h"
#include "engine/drawing/Sprite.h"
#include "game/common/CommonUtils.h"

namespace vantorelle {

namespace {

constexpr float kPictureY = 713;
constexpr float kDesignHeight = 1366;

}  // namespace

engine::Sprite* createLoadingPicture(const engine::Size& screen) {
    const bool chinese =
        engine::Director::getInstance().getCurrentLanguage() == engine::Language::Chinese;
    engine::Sprite* picture =
        engine::Sprite::createWithSpriteFrameName(chinese ? "load-cn.png" : "load-en.png");
    if (!picture) {
        return nullptr;
    }
    float y = kPictureY;
    if (CommonUtils::designiPhoneX()) {
        // On a 1663-high screen the factor is 1663 / 1366, about 1.217, so y moves from 713 to
        // about 868.
        const float factor = screen.height / kDesignHeight;
        picture->setScale(factor);
        y *= factor;
    }
    picture->setPosition(engine::Vec2(screen.width / 2, y));
    return picture;
}

}  // namespace vantorelle
