#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/RefPtr.h"

namespace engine {

class Action;
class Node;

// Steps every running action once per frame (the director schedules `update`). Targets are
// stepped in the order their first action arrived, actions in the order they were added.
// Actions may be added, stopped or removed from inside an action's own step: an action added
// then waits for the next frame, and a node removed by its own action stays alive until the
// end of the frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. An action that already runs is reported and ignored.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<RefPtr<Action>> actions;
        bool paused;
        bool alive = true;
    };

    Element* find(const Node* target) const;
    void removeElementIfEmpty(Element* element);
    void removeElement(Element* element);
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> index_;
    bool updating_ = false;
};

}  // namespace engine
