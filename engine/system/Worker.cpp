#include "engine/system/Worker.h"

#include <algorithm>
#include <cerrno>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

constexpr int kBehindFramesNice = 10;   // levels below the frames: what Linux and Android give background threads

void lowerThisThreadsPriority() {
#if defined(__linux__)
    // On Linux a thread has a nice level of its own, set through its thread id.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, thread);
    if (nice == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, thread, std::min(nice + kBehindFramesNice, 19));
#endif
}

}  // namespace

Worker& Worker::getInstance() {
    static Worker* instance = new Worker();   // never destroyed: jobs may still post at exit
    return *instance;
}

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;   // quit, with nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        if (!behindFrames_ && behindFramesWanted_.load(std::memory_order_relaxed)) {
            lowerThisThreadsPriority();
            behindFrames_ = true;
        }
        job();
        job = nullptr;   // what it held goes before the worker counts as idle
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void Worker::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::postToMainThread(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
}

void Worker::runAfterDraw(std::function<void()> fn) { afterDraw_.push_back(std::move(fn)); }

void Worker::runAfterDrawWork() {
    std::vector<std::function<void()>> now;
    now.swap(afterDraw_);
    for (auto& fn : now) fn();
}

bool Worker::runPosted(bool waitForIdle) {
    std::vector<std::function<void()>> posted;
    {
        std::unique_lock lock(mutex_);
        if (waitForIdle) idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        posted.swap(posted_);
    }
    for (auto& fn : posted) fn();
    return !posted.empty();
}

}  // namespace engine
