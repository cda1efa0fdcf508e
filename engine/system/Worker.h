// Worker: the engine's one background thread, which runs jobs in order (PNG encoding, picture
// decoding), and the two main-thread queues that meet the frame loop: work to run after the
// frame's drawing, and what jobs hand back. The Director drains both at the end of each frame
// (see its header for the rule that makes headless runs deterministic). A job must never wait for
// the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class Worker {
public:
    static Worker& getInstance();

    // On the worker thread, after the jobs queued before it.
    void run(std::function<void()> job);
    // On the main thread at the end of the frame; safe to call from any thread.
    void postToMainThread(std::function<void()> fn);
    // On the main thread after this frame's drawing (main thread only).
    void runAfterDraw(std::function<void()> fn);

    // Main thread: runs the after-draw work queued so far (work it queues waits for the next call).
    void runAfterDrawWork();
    // Main thread: runs what jobs posted back; with waitForIdle, first waits until no job is queued
    // or running. True if anything ran.
    bool runPosted(bool waitForIdle);
    // Main thread: forgets the after-draw work (a host shutting down; tests).
    void dropAfterDrawWork() { afterDraw_.clear(); }
    // From the next job on, the worker runs at the priority of background work (10 nice levels
    // below the frames where threads have their own), so while frames are drawn on other threads (a software driver's
    // own, the main thread) a PNG being encoded takes the CPU they leave. Frames that wait for
    // jobs (the headless host) do not ask for it. Once lowered it stays: a thread may not raise
    // its own priority again.
    void runBehindFrames() { behindFramesWanted_.store(true, std::memory_order_relaxed); }

private:
    Worker();
    ~Worker();
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> afterDraw_;   // main thread only
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<bool> behindFramesWanted_{false};
    bool behindFrames_ = false;   // worker thread only
    std::thread thread_;
};

}  // namespace engine
