// The help pages: titles and wrapped paragraphs from the string table, laid out top down in a
// vertical scroll view that opens at the top.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GamePassLayerFixture.h"
#include "engine/drawing/Label.h"
#include "engine/storage/Plist.h"
#include "engine/ui/ScrollView.h"
#include "game/common/LocalLanguage.h"
#include "game/ui/HelpLayer.h"

namespace vantorelle {
namespace {

using engine::Vec2;

// Each test opens the popup in the fixture's scene and reads the page back through the labels in
// the scroll view's container. A test that needs other texts must call useStringTable before open.
class HelpLayerTest : public test::PopupFlowFixture {
protected:
    HelpLayer* open() {
        HelpLayer* popup = HelpLayer::create();
        EXPECT_NE(popup, nullptr);
        scene()->addChild(popup);
        return popup;
    }

    // The labels of the content, top to bottom.
    static std::vector<engine::Label*> paragraphs(const HelpLayer* help) {
        // Labels come in the order of the container's children and are not sorted by position.
        // That this is also top to bottom is confirmed by the positions checked in
        // SectionsStackTopDownAndOpenAtTheTop.
        std::vector<engine::Label*> labels;
        for (engine::Node* child : help->getScrollView()->getContainer()->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                labels.push_back(label);
            }
        }
        return labels;
    }

    static std::vector<std::string> texts(const HelpLayer* help) {
        std::vector<std::string> result;
        for (const engine::Label* label : paragraphs(help)) {
            result.push_back(label->getString());
        }
        return result;
    }

    // Replaces the English table with these entries.
    void useStringTable(const engine::VariantMap& entries) {
        const std::string root = dir_ + "strings/";
        // Opening an output file does not create its folders, so they must exist first.
        std::filesystem::create_directories(root + "localized/en");
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before anything reads the table.
        std::ofstream(root + "localized/en/string.plist")
            << engine::Plist::writeDictionary(entries);
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // The new root goes in front so that its table is found before the real one.
        paths.insert(paths.begin(), root);
        files->setSearchPaths(paths);
        // Drops the table already loaded; the next getInstance starts afresh. This has to follow
        // the file and the search path, or the old texts could be loaded again.
        LocalLanguage::destroyInstance();
    }
};

// The non-empty lines of a text, each one paragraph.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> creditLines() {
    return linesOf(LocalLanguage::getInstance()->localizedString(HelpLayer::kCreditsKey));
}

std::vector<std::string> expectedTexts() {
    std::vector<std::string> expected;
    for (int i = 0; i < HelpLayer::kSections; ++i) {
        const std::string prefix = "Help_" + std::to_string(i) + "_";
        expected.push_back(LocalLanguage::getInstance()->localizedString((prefix + "0").c_str()));
        for (std::string& line :
             linesOf(LocalLanguage::getInstance()->localizedString((prefix + "1").c_str()))) {
            expected.push_back(std::move(line));
        }
    }
    for (std::string& line : creditLines()) {
        expected.push_back(std::move(line));
    }
    return expected;
}

TEST_F(HelpLayerTest, SectionsStackTopDownAndOpenAtTheTop) {
    HelpLayer* help = open();
    ASSERT_EQ(texts(help), expectedTexts());

    engine::ScrollView* view = help->getScrollView();
    EXPECT_EQ(view->getViewSize(), engine::Size(620, 810));
    EXPECT_EQ(view->getPosition(), Vec2(0, 15));
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::Vertical);
    EXPECT_EQ(view->getContentOffset(), view->getMinContainerOffset());

    // Walk down from the top: the gaps between paragraphs, and the content ends at 0.
    const std::vector<engine::Label*> labels = paragraphs(help);
    const float height = view->getContainerSize().height;
    EXPECT_EQ(view->getContainerSize().width, 620);
    float depth = 0;
    std::size_t section = 0;
    ASSERT_GT(creditLines().size(), 1u);
    const std::size_t firstCredit = labels.size() - creditLines().size();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]->getString());
        const engine::Label* label = labels[i];
        const bool title = label->getSystemFontSize() == HelpLayer::kTitleSize;
        // The credits close the page, a section's gap below the last one, a line a set, as
        // large as the body text.
        if ((title && section++ > 0) || i == firstCredit) {
            depth += HelpLayer::kSectionGap;
        }
        if (i >= firstCredit) {
            EXPECT_EQ(label->getSystemFontSize(), HelpLayer::kBodySize);
        }
        if (!title) {
            depth += HelpLayer::kLineGap;
        }
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(label->getDimensions().width, 620);
        const float labelHeight = label->getContentSize().height;
        EXPECT_NEAR(label->getPosition().y, height - depth - labelHeight / 2, 1e-3);
        EXPECT_EQ(label->getPosition().x, 0);
        depth += labelHeight + (title ? HelpLayer::kTitleGap : 0);
    }
    EXPECT_EQ(section, 6u);
    EXPECT_NEAR(depth, height, 1e-3);

    // The first title is at the top of the view.
    const float viewTop = engine::test::HeadlessDriver::worldBounds(view).getMaxY();
    if (height > 810) {
        EXPECT_NEAR(engine::test::HeadlessDriver::worldBounds(labels[0]).getMaxY(), viewTop, 1e-3);
    }
}

TEST_F(HelpLayerTest, BlankLinesLeaveNoEmptyParagraphsAndMissingTextsShowTheirKeys) {
    // Only the first section has texts here. The line breaks at the start, in the middle and at
    // the end would each leave an empty label if blank lines were kept.
    useStringTable({{"Help_0_0", engine::Variant("Rules")},
                    {"Help_0_1", engine::Variant("\nfirst\n\nsecond\n")}});
    HelpLayer* help = open();
    const std::vector<std::string> expected{
        "Rules",    "first",    "second",   "Help_1_0", "Help_1_1", "Help_2_0", "Help_2_1",
        "Help_3_0", "Help_3_1", "Help_4_0", "Help_4_1", "Help_5_0", "Help_5_1", "Credits"};
    EXPECT_EQ(texts(help), expected);
    // A short page sits at the top of the view, not at its bottom.
    engine::ScrollView* view = help->getScrollView();
    // The check below means something only while the page is shorter than the view, so a taller
    // one stops the test.
    ASSERT_LT(view->getContainerSize().height, 810);
    EXPECT_NEAR(engine::test::HeadlessDriver::worldBounds(paragraphs(help)[0]).getMaxY(),
                engine::test::HeadlessDriver::worldBounds(view).getMaxY(), 1e-3);
}

TEST_F(HelpLayerTest, DraggingUpShowsLaterSections) {
    HelpLayer* help = open();
    engine::ScrollView* view = help->getScrollView();
    ASSERT_GT(view->getContainerSize().height, 810) << "the page is too short to scroll";
    const Vec2 before = view->getContentOffset();
    driver().drag(Vec2(384, 500), Vec2(384, 700));
    // The content follows the finger one to one: from 500 to 700 is 200 up, which brings lower
    // parts of the page into view.
    EXPECT_NEAR(view->getContentOffset().y, before.y + 200, 1e-3);
    EXPECT_EQ(view->getContentOffset().x, before.x);
    // It stays open: a drag is no tap on the close button.
    EXPECT_EQ(help->getParent(), scene());
}

}  // namespace
}  // namespace vantorelle
