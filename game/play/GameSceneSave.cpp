// The in-progress save: the header (level, time, assist counters) and every move of the
// history, undone ones included; the board is rebuilt on restore by replaying the moves.

#include <optional>
#include <string>

#include "engine/core/Variant.h"
#include "engine/drawing/Label.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {
namespace {

// The moves of a stored record, or nothing when any part of it cannot be read: a save is taken
// whole or not at all, so no move that was not made reaches the board.
std::optional<std::vector<GameScene::Move>> readMoves(const engine::Variant& record,
                                                      int blockCount) {
    if (record.getType() != engine::Variant::Type::Vector) {
        return std::nullopt;
    }
    std::vector<GameScene::Move> moves;
    for (const engine::Variant& element : record.asVector()) {
        if (element.getType() != engine::Variant::Type::String) {
            return std::nullopt;
        }
        const std::string& stored = element.asString();
        const std::string text =
            stored.empty() ? std::string() : CommonUtils::decrypt(stored.c_str());
        // Only the empty move is stored as an empty text.
        if (text.empty() && !stored.empty()) {
            return std::nullopt;
        }
        auto move = puzzle::parseMove(text, blockCount);
        if (!move) {
            return std::nullopt;
        }
        moves.push_back(std::move(*move));
    }
    return moves;
}

constexpr const char* kSaveKey = "SaveSoon";

}  // namespace

void GameScene::scheduleSave(float delay) {
    if (!isScheduled(kSaveKey)) {
        scheduleOnce([this](float) { save(); }, delay, kSaveKey);
    }
}

void GameScene::saveElapsedTime() {
    if (elapsed_ - savedElapsed_ >= kTimeSaveInterval) {
        scheduleSave(0);
    }
}

void GameScene::save() {
    // Whatever happens below, this save covers every change made so far.
    unschedule(kSaveKey);
    savedElapsed_ = elapsed_;
    // A solved level writes nothing after its solved board (the recorded pass removes that
    // one), the first level (the course) never has a save, and a scene that could not read its
    // level must not overwrite the save it could not restore.
    if (completed_ || levelIndex_ == 0 || blocks_.empty()) {
        return;
    }
    const std::string header =
        puzzle::formatSaveHeader({levelIndex_, elapsed_, checksUsed_, hintsUsed_});
    engine::VariantVector record;
    record.reserve(history_.size());
    for (const Move& move : history_) {
        const std::string text = puzzle::formatMove(move);
        record.emplace_back(text.empty() ? std::string() : CommonUtils::encrypt(text.c_str()));
    }
    // A failed write is not reported; the game in memory goes on and the next save retries.
    LevelInfo::saveLevelInfo(levelIndex_, header, engine::Variant(std::move(record)));
}

void GameScene::restore() {
    const std::string stored = LevelInfo::getLevelInfo(levelIndex_);
    if (stored.empty()) {
        return;
    }
    const auto header = puzzle::parseSaveHeader(stored, levelIndex_);
    if (!header) {
        return;
    }
    elapsed_ = header->elapsed;
    savedElapsed_ = elapsed_;
    checksUsed_ = header->checksUsed;
    hintsUsed_ = header->hintsUsed;
    timeLabel_->setString(timeText(elapsed_));

    const engine::Variant record = LevelInfo::getLevelRecord(levelIndex_);
    if (record.isNull()) {
        return;
    }
    auto moves = readMoves(record, width_ * height_);
    if (!moves || moves->empty()) {
        return;
    }
    history_ = std::move(*moves);
    historyPosition_ = static_cast<int>(history_.size());
    updateUndoRedoButtons();
    // Every saved move is applied again, the undone ones included.
    const std::vector<Move> replay = history_;
    for (const Move& move : replay) {
        for (const Record& r : move) {
            blockChange({r.index}, r.after, false);
        }
    }
}

}  // namespace vantorelle
