/*
 * Checks that the shared worker can be moved to a lower scheduling priority without changing the
 * calling thread's. The nice values of both threads are compared before and after the request, the
 * worker's being read by a job run on it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <future>

#include "engine/system/Worker.h"

namespace {

using engine::Worker;

// On Linux a nice value belongs to a thread, so the thread id is passed here in place of a process
// id.
int niceOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

int niceOfTheWorker() {
    std::promise<int> nice;
    Worker::getInstance().run([&nice] { nice.set_value(niceOfThisThread()); });
    // Blocks until the job has delivered its value.
    return nice.get_future().get();
}

// Asked to run behind the frames, the worker alone gives way: the thread that draws keeps its priority.
TEST(WorkerTest, RunningBehindFramesLowersTheWorkersPriorityAndNoOtherThreads) {
    const int mainBefore = niceOfThisThread();
    const int workerBefore = niceOfTheWorker();
    EXPECT_EQ(workerBefore, mainBefore) << "until asked, the worker runs as the frames do";
    Worker::getInstance().runBehindFrames();
    // 19 is the highest nice value on Linux: from 0 the worker goes to 10, from 12 it stops at 19.
    EXPECT_EQ(niceOfTheWorker(), std::min(workerBefore + 10, 19));
    EXPECT_EQ(niceOfThisThread(), mainBefore);
    Worker::getInstance().runBehindFrames();
    EXPECT_EQ(niceOfTheWorker(), std::min(workerBefore + 10, 19)) << "asked again, it stays where it is";
}

}  // namespace
