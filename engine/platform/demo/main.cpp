// engine_window_demo: sprites from the real sheets, labels in English and Chinese, a nine-slice,
// a character-map label, a parallax background and clipping nodes, in an SDL window.
//
//   engine_window_demo [--offscreen] [--frames N] [--screenshot FILE] [--res DIR]
//                      [--frame WxH] [--scale S]
//
// --offscreen renders without a display (SDL's offscreen driver, EGL) and stops after N frames
// (default 60), writing FILE (default demo.png). Without it a window opens until closed; the
// mouse drags the map, the wheel pinches, Escape or Backspace quits. The resources default to
// the asset build's res/ next to the build tree holding this program.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/ParallaxNode.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileUtils.h"

namespace {

using namespace engine;

// One family for every label built below, so that the two languages and the marker numbers come
// out in one style.
constexpr const char* kFont = "HelveticaNeue-Light";

// The asset build's res/: beside the build tree's root, found from this program's path.
std::string findResources() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        dir = dir.parent_path();
        // Looks for a known sheet and not just for a directory called res, so that an unrelated
        // res/ on the way up does not end the search.
        if (std::filesystem::exists(dir / "res" / "hd" / "texture.plist")) {
            return (dir / "res").string();
        }
    }
    return "res";
}

// Makes a centred label; `at` is in the coordinates of the node it is later added to. The default
// empty `dimensions` sets no text box.
Label* label(const std::string& text, float size, const Color4B& color, const Vec2& at,
             const Size& dimensions = Size()) {
    Label* l = Label::createWithSystemFont(text, kFont, size, dimensions, TextAlignment::Center);
    l->setTextColor(color);
    l->setPosition(at);
    return l;
}

class Demo : public ApplicationDelegate {
public:
    explicit Demo(std::string res) : res_(std::move(res)) {}

    void initGLContextAttributes(GLContextAttributes& attributes) override {
        // The values follow the order of the struct's fields: red, green, blue, alpha, depth,
        // stencil, samples. The stencil bits must stay, since the clipping node in buildScene
        // needs a stencil buffer.
        attributes = GLContextAttributes{8, 8, 8, 8, 24, 8, 0};
    }

    // Sets up in an order that matters: the window first, because the frame size picks the
    // resource set, then search path and scales, then the sheets, and last the scene, which takes
    // its sprites from them. Returns false when no window can be made.
    bool applicationDidFinishLaunching() override {
        Application* app = Application::getInstance();
        if (!app->getWindow() && !app->createWindow("Vantorelle")) {
            return false;
        }
        Director& director = Director::getInstance();
        director.setAnimationInterval(1.0 / 60.0);
        // The default frame of 1080 pixels takes the fhd sheets with a content scale of 2; a frame
        // of 768 or narrower takes hd and leaves the scale as it is.
        const bool fhd = director.getFrameSize().width > 768;
        FileUtils::getInstance()->setSearchPaths({res_ + (fhd ? "/fhd" : "/hd")});
        if (fhd) {
            director.setContentScaleFactor(2);
        }
        director.setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
        for (const char* sheet : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
            // A missing sheet is reported but does not stop the demo: buildScene checks each
            // sprite it makes from a frame and leaves out those it cannot get.
            if (SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet) == 0) {
                std::fprintf(stderr, "engine_window_demo: no %s under %s\n", sheet, res_.c_str());
            }
        }
        director.runWithScene(buildScene());
        return true;
    }
    void applicationDidEnterBackground() override {
        std::printf("background\n");
        Director::getInstance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        std::printf("foreground\n");
        Director::getInstance().startAnimation();
    }

private:
    // Builds the whole scene from sheets loaded beforehand. The z orders decide what the shade
    // dims: grey backdrop and map at 0, shade at 3, finger at 4, header, panel and digits at 5.
    // Anything that should stay bright needs a z above 3.
    Scene* buildScene() {
        Scene* scene = Scene::create();
        const Size size = scene->getContentSize();
        scene->addChild(LayerColor::create(Color4B(216, 216, 216, 255)));

        // A map strip that the mouse drags, over a background moving at 0.055 of its speed.
        Node* map = Node::create();
        map->setContentSize(Size(size.width, 3000));
        scene->addChild(map);
        ParallaxNode* background = ParallaxNode::create();
        float stacked = 0;
        // Stacks pieces, alternating mbg1.png and mbg2.png, until they cover the screen and the
        // distance the background travels. While the map moves 3000 units the background moves
        // 3000 x 0.055 = 165, so a 1366 high screen needs 1531 units.
        for (int k = 0; stacked < 3000 * 0.055f + size.height; ++k) {
            Sprite* piece =
                Sprite::createWithSpriteFrameName("mbg" + std::to_string(k % 2 + 1) + ".png");
            // Without a piece `stacked` would not grow and the loop would not end, so a missing
            // frame stops the stacking.
            if (!piece) {
                break;
            }
            // With the anchor at the lower left corner, the offset (0, stacked) is where the piece
            // starts, and each one begins where the last ended.
            piece->setAnchorPoint(Vec2());
            piece->setScale(size.width / piece->getContentSize().width);
            background->addChild(piece, 0, Vec2(0, 0.055f), Vec2(0, stacked));
            // Adds the scaled height: a piece of 384 x 500 on a 768 wide scene is scaled by 2 and
            // takes 1000 units.
            stacked += piece->getContentSize().height * piece->getScaleY();
        }
        // Below the markers, which are added to the map at the default z.
        map->addChild(background, -3);
        for (int i = 0; i < 40; ++i) {
            const char* kinds[] = {"map-level-2.png", "map-level-3.png", "map-level-1.png"};
            // Markers 0 to 11 get the first kind, 12 the second and 13 to 39 the third.
            Sprite* marker = Sprite::createWithSpriteFrameName(kinds[i < 12 ? 0 : i == 12 ? 1 : 2]);
            if (!marker) {
                continue;
            }
            // The path winds up to 220 units to either side of the middle: marker 0 is at the
            // middle and y 120, marker 1 about 142 to the right at y 260.
            marker->setPosition(Vec2(size.width / 2 + 220 * std::sin(i * 0.7f), 120 + i * 140.f));
            Label* number = Label::createWithSystemFont(std::to_string(i + 1), kFont, 20);
            number->setTextColor(Color4B(0, 0, 0, 255));
            // A child's position is measured from its parent's lower left corner, so half the
            // marker's size is its middle.
            number->setPosition(
                Vec2(marker->getContentSize().width / 2, marker->getContentSize().height / 2));
            marker->addChild(number);
            map->addChild(marker);
        }
        auto* drag = EventListenerTouchOneByOne::create();
        // Returning true claims the touch; without it the moves would not arrive.
        drag->onTouchBegan = [](Touch*, Event*) { return true; };
        // Follows the vertical part of the drag and sets no limit. The lambda holds the map as a
        // plain pointer, so the listener must not be called after the map is gone; it is
        // registered with that same node.
        drag->onTouchMoved = [map](Touch* touch, Event*) {
            map->setPosition(map->getPosition() + Vec2(0, touch->getDelta().y));
        };
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(drag,
                                                                                            map);

        // Header with a nine-slice panel, labels and a character-map label.
        LayerColor* header = LayerColor::create(Color4B(46, 46, 46, 255), size.width, 114);
        // The header's children use its own coordinates, where y 57 is the middle of its 114
        // units.
        header->setPosition(Vec2(0, size.height - 114));
        scene->addChild(header, 5);
        header->addChild(label("Level 128", 36, Color4B(240, 240, 240, 255), Vec2(140, 57)));
        if (Sprite* pause = Sprite::createWithSpriteFrameName("top-btn-pause.png")) {
            pause->setPosition(Vec2(size.width - 48, 57));
            header->addChild(pause);
        }
        // The small inner rectangle is the part that stretches; the corners around it keep their
        // size when the panel is enlarged.
        Scale9Sprite* panel =
            Scale9Sprite::createWithSpriteFrameName("course-bar.png", Rect(13, 13, 2.5f, 2.5f));
        if (panel) {
            panel->setPreferredSize(Size(size.width - 60, 200));
            panel->setPosition(Vec2(size.width / 2, size.height - 260));
            // The text wraps at the given width, and height 0 leaves the number of lines open. 354
            // is the panel's middle on a 768 wide scene: (768 - 60) / 2.
            panel->addChild(label("Tap a block to make it black, tap again to mark it white.", 30,
                                  Color4B(255, 255, 255, 255), Vec2(354, 130),
                                  Size(size.width - 120, 0)));
            panel->addChild(label("点击方块把它涂黑，再点一次标记为白色。", 30,
                                  Color4B(255, 255, 255, 255), Vec2(354, 50)));
            scene->addChild(panel, 5);
        }
        // The digit cells are given in texture pixels, so they grow with the content scale: 45 x
        // 60 becomes 90 x 120 with the fhd sheets. '0' is the character of the first cell.
        if (LabelAtlas* digits = LabelAtlas::create(
                "1138", "digit-l.png", int(Director::getInstance().getContentScaleFactor() * 45),
                int(Director::getInstance().getContentScaleFactor() * 60), '0')) {
            digits->setPosition(Vec2(size.width / 2, size.height - 420));
            digits->setColor(Color3B(46, 46, 46));
            scene->addChild(digits, 5);
        }

        // The course shade: everything dimmed but a highlighted square that pulses.
        Scale9Sprite* hole =
            Scale9Sprite::createWithSpriteFrameName("course-shade-square.png", Rect(4, 4, 2, 2));
        if (hole) {
            hole->setPreferredSize(Size(260, 260));
            hole->setPosition(Vec2(size.width / 2, 520));
            // One pulse takes 1.6 seconds and swells the 260 unit square to 299 and back.
            hole->runAction(RepeatForever::create(
                Sequence::create({ScaleTo::create(0.8f, 1.15f), ScaleTo::create(0.8f, 1.0f)})));
            // The square is the stencil and not a child of the scene. Inverted, it lets the
            // translucent black layer through everywhere except inside the square, and the
            // threshold keeps its nearly transparent pixels from cutting the layer.
            ClippingNode* shade = ClippingNode::create(hole);
            shade->setInverted(true);
            shade->setAlphaThreshold(0.05f);
            shade->addChild(LayerColor::create(Color4B(0, 0, 0, 140)));
            scene->addChild(shade, 3);
        }
        if (Sprite* finger = Sprite::createWithSpriteFrameName("course-finger.png")) {
            // The anchor is the point of the picture that lands on the position, 45 units right of
            // and below the highlight's. Scaling keeps that point in place.
            finger->setAnchorPoint(Vec2(0.064f, 0.852f));
            finger->setPosition(Vec2(size.width / 2 + 45, 475));
            finger->setScale(1.1f);
            scene->addChild(finger, 4);
        }

        auto* keys = EventListenerKeyboard::create();
        // Escape, Backspace and the Android back key all arrive as Back, so one test covers them.
        keys->onKeyReleased = [](KeyCode key, Event*) {
            if (key == KeyCode::Back) {
                Application::getInstance()->quit();
            }
        };
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                            scene);
        return scene;
    }

    // The directory above hd and fhd; the launch appends the one it chooses.
    std::string res_;
};

}  // namespace

// Reads the options, then runs the demo and returns the run's exit code. An unknown option, or one
// whose value is missing at the end of the line, is passed over silently.
int main(int argc, char** argv) {
    RunOptions options;
    options.window.frameSize = Size(1080, 1920);
    options.window.windowScale = 0.4f;
    std::string res;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            offscreen = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            options.maxFrames = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            options.screenshotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--res") == 0 && hasValue) {
            res = argv[++i];
        } else if (std::strcmp(argv[i], "--frame") == 0 && hasValue) {
            float w = 0, h = 0;
            // Both numbers must be read and be positive, as in "720x1280"; otherwise the default
            // frame stays.
            if (std::sscanf(argv[++i], "%fx%f", &w, &h) == 2 && w > 0 && h > 0) {
                options.window.frameSize = Size(w, h);
            }
        } else if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
            options.window.windowScale = std::strtof(argv[++i], nullptr);
        }
    }
    // Applied after the loop so that the order of the options does not matter. It replaces any
    // --scale with 0.5, so the default frame gives a 540 x 960 window, while --frames and
    // --screenshot keep the values given.
    if (offscreen) {
        options.window.offscreen = true;
        options.window.windowScale = 0.5f;
        if (options.maxFrames == 0) {
            options.maxFrames = 60;
        }
        if (options.screenshotPath.empty()) {
            options.screenshotPath = "demo.png";
        }
    }
    // `demo` is declared before `app`, so it outlives the application that calls it. An explicit
    // --res skips the search.
    Demo demo(res.empty() ? findResources() : res);
    Application app(demo);
    const int code = app.run(options);
    if (code == 0 && !options.screenshotPath.empty()) {
        std::printf("screenshot: %s\n", options.screenshotPath.c_str());
    }
    return code;
}
