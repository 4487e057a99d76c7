// What the first levels do once the scene has entered: the guided courses of levels 1 and 2
// (their steps in GameSceneCourseScript.cpp), the partly solved levels 3 to 6, and the timer.

#include "game/play/GameScene.h"
#include "game/puzzle/PresolvedBlocks.h"
#include "game/puzzle/Rules.h"

namespace vantorelle {

void GameScene::runEnteringScript() {
    switch (levelIndex_) {
        case 0:
            startLevelOneCourse();
            break;
        case 1:
            startLevelTwoCourse();
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            presolve();
            startTime();
            break;
        default:
            startTime();
            break;
    }
}

void GameScene::presolve() {
    for (const int block : puzzle::presolvedBlocks(levelIndex_, width_ * height_)) {
        blockChange({block}, puzzle::solutionState(solution_[static_cast<std::size_t>(block)]),
                    false);
    }
}

}  // namespace vantorelle
