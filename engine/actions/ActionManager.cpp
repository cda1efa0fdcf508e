// ActionManager: targets in the order they first got an action, each with its actions in the
// order they were added. Removal only clears an entry; entries and targets are dropped at the end
// of update(), so indices stay valid while callbacks change the lists, and a node is never
// released from inside one of its own calls (stopAllActions, cleanup).
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/system/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
struct Entry {
    RefPtr<Action> action;   // null once removed
    uint64_t firstUpdate;    // the first update() that steps it
};

struct TargetActions {
    RefPtr<Node> target;
    std::vector<Entry> entries;
    bool paused = false;
};
}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<TargetActions>> targets;
    std::unordered_map<const Node*, TargetActions*> byTarget;
    std::unordered_map<const Action*, TargetActions*> byAction;   // running actions only
    std::vector<RefPtr<Node>> releasing;   // kept between compactions for its room
    uint64_t updateCount = 0;
    bool updating = false;

    TargetActions* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Stops and forgets one entry; the entry itself stays until compact().
    void clearEntry(Entry& entry) {
        if (!entry.action) return;
        RefPtr<Action> action = std::move(entry.action);
        entry.action = nullptr;
        byAction.erase(action.get());
        action->stop();
    }

    void compact() {
        // Targets released here may hold the last reference to nodes whose destructors run now:
        // collect them first so the lists are consistent when that happens.
        std::vector<RefPtr<Node>> released;
        released.swap(releasing);
        for (auto& targetActions : targets) {
            std::erase_if(targetActions->entries, [](const Entry& entry) { return !entry.action; });
            if (targetActions->entries.empty()) {
                byTarget.erase(targetActions->target.get());
                released.push_back(std::move(targetActions->target));
            }
        }
        std::erase_if(targets, [](const std::unique_ptr<TargetActions>& targetActions) {
            return targetActions->entries.empty();
        });
        released.clear();   // the nodes may go now
        if (releasing.empty()) releasing.swap(released);
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    // Dropped without stopping (the program is ending); the lists are emptied first in case a
    // node's destructor asks about its actions.
    std::vector<std::unique_ptr<TargetActions>> targets = std::move(impl_->targets);
    impl_->targets.clear();
    impl_->byTarget.clear();
    impl_->byAction.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log::warn("ActionManager: addAction needs an action and a target; ignored");
        return;
    }
    if (impl_->byAction.count(action)) {
        log::warn("ActionManager: the action is already running; it is not started twice");
        return;
    }
    TargetActions* targetActions = impl_->find(target);
    if (!targetActions) {
        auto created = std::make_unique<TargetActions>();
        created->target = target;
        created->paused = paused;
        targetActions = created.get();
        impl_->targets.push_back(std::move(created));
        impl_->byTarget[target] = targetActions;
    }
    RefPtr<Action> kept(action);
    targetActions->entries.push_back({kept, impl_->updateCount + 1});
    impl_->byAction[action] = targetActions;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto it = impl_->byAction.find(action);
    if (it == impl_->byAction.end()) return;
    for (Entry& entry : it->second->entries)
        if (entry.action.get() == action) {
            impl_->clearEntry(entry);
            break;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetActions* targetActions = impl_->find(target);
    if (!targetActions) return;
    for (Entry& entry : targetActions->entries)
        if (entry.action && entry.action->getTag() == tag) {
            impl_->clearEntry(entry);
            break;
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetActions* targetActions = impl_->find(target);
    if (!targetActions) return;
    // By index: a stopping action may not add, but be safe if the list grows.
    for (size_t i = 0; i < targetActions->entries.size(); ++i) impl_->clearEntry(targetActions->entries[i]);
}

void ActionManager::removeAllActions() {
    for (size_t t = 0; t < impl_->targets.size(); ++t) {
        TargetActions* targetActions = impl_->targets[t].get();
        for (size_t i = 0; i < targetActions->entries.size(); ++i) impl_->clearEntry(targetActions->entries[i]);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const TargetActions* targetActions = impl_->find(target))
        for (const Entry& entry : targetActions->entries)
            if (entry.action && entry.action->getTag() == tag) return entry.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetActions* targetActions = impl_->find(target);
    if (!targetActions) return 0;
    return static_cast<size_t>(std::count_if(targetActions->entries.begin(), targetActions->entries.end(),
                                             [](const Entry& entry) { return entry.action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* targetActions = impl_->find(target)) targetActions->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* targetActions = impl_->find(target)) targetActions->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetActions* targetActions = impl_->find(target);
    return targetActions && targetActions->paused;
}

void ActionManager::setSpeed(float speed) {
    if (!(speed > 0)) {
        log::warn("ActionManager: speed ", speed, " refused; it stays ", speed_);
        return;
    }
    speed_ = speed;
}

void ActionManager::update(float dt) {
    if (impl_->updating) return;   // re-entered from a callback: the outer step goes on
    dt *= speed_;
    const uint64_t thisUpdate = ++impl_->updateCount;
    impl_->updating = true;
    // By index throughout: callbacks may add targets and actions (both only appended).
    for (size_t t = 0; t < impl_->targets.size(); ++t) {
        TargetActions* targetActions = impl_->targets[t].get();
        RefPtr<Node> target = targetActions->target;   // alive while its actions run
        for (size_t i = 0; i < targetActions->entries.size() && !targetActions->paused; ++i) {
            if (!targetActions->entries[i].action || targetActions->entries[i].firstUpdate > thisUpdate) continue;
            RefPtr<Action> action = targetActions->entries[i].action;
            action->advance(dt);
            Entry& entry = targetActions->entries[i];   // the list may have grown
            if (entry.action == action && action->isDone()) impl_->clearEntry(entry);
        }
    }
    impl_->updating = false;
    impl_->compact();
}

}  // namespace engine
