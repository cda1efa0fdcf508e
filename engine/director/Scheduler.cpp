// Scheduler: the scheduled nodes in the order they asked. Unscheduling only marks an entry;
// entries are dropped at the end of update(), so a tick can walk the list by index while
// updates schedule and unschedule nodes. A tick with nothing to drop allocates nothing.
#include "engine/director/Scheduler.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

namespace {
struct Scheduled {
    RefPtr<Node> node;        // kept until the entry is dropped
    bool paused;
    bool removed;
    uint64_t firstTick;       // the first update() that calls it
};
}  // namespace

struct Scheduler::Impl {
    std::vector<Scheduled> entries;
    uint64_t tickCount = 0;
    bool ticking = false;
    bool anyRemoved = false;

    Scheduled* find(const Node* node) {
        for (Scheduled& entry : entries)
            if (!entry.removed && entry.node.get() == node) return &entry;
        return nullptr;
    }

    void compact() {
        if (!anyRemoved) return;
        anyRemoved = false;
        std::vector<Scheduled> dropped;   // released after the list is consistent again
        for (Scheduled& entry : entries)
            if (entry.removed) dropped.push_back(std::move(entry));
        std::erase_if(entries, [](const Scheduled& entry) { return entry.removed; });
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    std::vector<Scheduled> entries = std::move(impl_->entries);
    impl_->entries.clear();
}

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    if (!node) return;
    if (Scheduled* entry = impl_->find(node)) {
        entry->paused = paused;
        return;
    }
    impl_->entries.push_back({RefPtr<Node>(node), paused, false, impl_->tickCount + 1});
}

void Scheduler::unscheduleUpdate(Node* node) {
    Scheduled* entry = impl_->find(node);
    if (!entry) return;
    // Released at the end of the next tick, never inside the node's own call.
    entry->removed = true;
    impl_->anyRemoved = true;
}

void Scheduler::pauseTarget(Node* node) {
    if (Scheduled* entry = impl_->find(node)) entry->paused = true;
}

void Scheduler::resumeTarget(Node* node) {
    if (Scheduled* entry = impl_->find(node)) entry->paused = false;
}

bool Scheduler::isScheduled(const Node* node) const { return impl_->find(node) != nullptr; }

void Scheduler::update(float dt) {
    if (impl_->ticking) return;   // re-entered from an update: the outer tick goes on
    const uint64_t thisTick = ++impl_->tickCount;
    impl_->ticking = true;
    for (size_t i = 0; i < impl_->entries.size(); ++i) {
        const Scheduled& entry = impl_->entries[i];
        if (entry.removed || entry.paused || entry.firstTick > thisTick) continue;
        RefPtr<Node> node = entry.node;   // alive through its update even if it unschedules
        node->update(dt);
    }
    impl_->ticking = false;
    impl_->compact();
}

}  // namespace engine
