// WorkerGate: holds the engine's worker on a job of its own until opened (or destroyed), so a
// test can act between a save being started and its writing, whatever the machine's speed.
// The state is shared with the job, which may still be waking when the gate is gone.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/system/Worker.h"

class WorkerGate {
public:
    WorkerGate() : state_(std::make_shared<State>()) {
        engine::Worker::getInstance().run([state = state_] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->opened.wait(lock, [&state] { return state->open; });
        });
    }
    ~WorkerGate() { open(); }
    void open() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->opened.notify_all();
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};
