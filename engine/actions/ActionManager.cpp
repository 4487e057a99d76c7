/*
 * Keeps running actions grouped by target node and steps them on each update. elements_ owns the
 * groups in the order they were added, while index_ maps a node to its live group. Removing a
 * group marks it dead and takes it out of the index at once, but during an update its memory stays
 * until the loop has ended. That lets actions add, stop or pause others from inside their own
 * step.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <iterator>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    if (action->getTarget()) {
        logWarning("runAction: the action already runs on a node; clone it instead");
        return;
    }
    Element* element = find(target);
    if (!element) {
        auto fresh = std::make_unique<Element>();
        fresh->target = target;
        // Applies only to a new group; a target that already has one keeps its current pause
        // state.
        fresh->paused = paused;
        element = fresh.get();
        elements_.push_back(std::move(fresh));
        index_[target] = element;
    }
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    // An action that is not running has a null target, which is never in the index, so the call
    // does nothing.
    Element* element = find(action->getTarget());
    if (!element) {
        return;
    }
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it == element->actions.end()) {
        return;
    }
    // The list may hold the last reference, and stop() still needs the action after the erase.
    RefPtr<Action> keep = *it;
    element->actions.erase(it);
    action->stop();
    removeElementIfEmpty(element);
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* action = getActionByTag(tag, target)) {
        removeAction(action);
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* element = find(target);
    if (!element) {
        return;
    }
    // Detach first: stopping an action may run code that touches this manager again.
    std::vector<RefPtr<Action>> actions;
    actions.swap(element->actions);
    removeElement(element);
    for (const RefPtr<Action>& action : actions) {
        action->stop();
    }
}

void ActionManager::removeAllActions() {
    // Targets are collected first because each removal can change elements_.
    std::vector<const Node*> targets;
    for (const auto& element : elements_) {
        if (element->alive) {
            targets.push_back(element->target);
        }
    }
    for (const Node* target : targets) {
        removeAllActionsFromTarget(target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* element = find(target)) {
        for (const RefPtr<Action>& action : element->actions) {
            if (action->getTag() == tag) {
                return action.get();
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    return element ? element->actions.size() : 0;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

void ActionManager::removeElementIfEmpty(Element* element) {
    if (element->actions.empty()) {
        removeElement(element);
    }
}

void ActionManager::removeElement(Element* element) {
    // A repeated call must not reach the index: the same target may have a new group by then, and
    // the erase would drop that one.
    if (!element->alive) {
        return;
    }
    element->alive = false;
    index_.erase(element->target);
    if (!updating_) {
        compact();
    }
}

// The stable partition keeps live groups in stepping order: A, dead B, C becomes A, C.
void ActionManager::compact() {
    // Destroy dead elements only once the list is consistent again: releasing their actions
    // may destroy nodes, whose destructors call back into this manager.
    auto end = std::stable_partition(elements_.begin(), elements_.end(),
                                     [](const std::unique_ptr<Element>& e) { return e->alive; });
    std::vector<std::unique_ptr<Element>> dead;
    std::move(end, elements_.end(), std::back_inserter(dead));
    elements_.erase(end, elements_.end());
}

void ActionManager::update(float dt) {
    // A nested call from inside a step would advance actions twice and compact the list under the
    // outer loop.
    if (updating_) {
        return;
    }
    updating_ = true;
    // Groups added during the loop wait for the next update: with 3 at the start, a fourth is not
    // stepped now. Nothing is erased meanwhile, so every index below count stays valid.
    const std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* element = elements_[i].get();
        if (!element->alive || element->paused) {
            continue;
        }
        // Holds the node through its group's steps, even if one of them drops the last other
        // reference.
        RefPtr<Node> keepTarget(element->target);
        // Steps may change the group's list, so the loop walks a copy that also keeps the actions
        // alive. An action added to this group now is first stepped next time.
        const std::vector<RefPtr<Action>> actions = element->actions;
        for (const RefPtr<Action>& action : actions) {
            // Checked again before each action, as the previous one may have paused or removed the
            // whole group.
            if (!element->alive || element->paused) {
                break;
            }
            // Stopped by an earlier action of this frame.
            if (action->getTarget() != element->target) {
                continue;
            }
            action->step(dt);
            // The step may have stopped the action itself, so the target is compared again before
            // finishing it.
            if (action->getTarget() == element->target && action->isDone()) {
                removeAction(action.get());
            }
        }
    }
    // Cleared before compacting, so that removals set off by destructors there are compacted at
    // once and not left for the next update.
    updating_ = false;
    compact();
}

}  // namespace engine
