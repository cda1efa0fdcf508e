// WorkerGate: holds the engine's worker on a job of its own until opened (or destroyed), so a
// test can act between a save being started and its writing, whatever the machine's speed.
#pragma once

#include <condition_variable>
#include <mutex>

#include "engine/system/Worker.h"

class WorkerGate {
public:
    WorkerGate() {
        engine::Worker::getInstance().run([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        });
    }
    ~WorkerGate() { open(); }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
