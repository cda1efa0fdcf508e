// DiskWriter: the one way the program keeps its files (pictures, settings, a game in progress):
// each write runs on the engine's worker, after everything queued before it, so the main thread
// never waits for the disk and files reach it in the order they were queued. Writes are keyed by
// path: a write queued while an older one of the same file has not started replaces it and takes
// its place at the back of the queue, so a file changed every frame costs one write, and a file
// written before another (a picture before the list naming it) still reaches the disk first.
// Main thread, but for the jobs themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class DiskWriter {
public:
    static DiskWriter& getInstance();

    // On the worker: makes and writes the file (encodes, renames into place...); false when it
    // could not (the job logs why).
    using Job = std::function<bool()>;
    // On the main thread, at a frame's end, once the write ran: whether the file is in place.
    // A write replaced by a newer one hears how the newer one went.
    using Written = std::function<void(bool written)>;

    // Queues job as the write of path.
    void write(const std::string& path, Job job, Written done = {});
    // Queues bytes to be written to path atomically (FileUtils::writeFileAtomically).
    void write(const std::string& path, std::string bytes, Written done = {});
    // Queues the removal of path (a missing file counts as removed); a pending write of it goes.
    void remove(const std::string& path, Written done = {});

    // Whether a write of path is queued and has not finished.
    bool isPending(const std::string& path) const;
    // Main thread: waits until every write queued so far has finished (before reading a file
    // back, or when the host stops). The results reach their callbacks at the next frame's end.
    void waitUntilWritten();

    // Writes that ran and writes replaced before they ran, since the start (tests, benchmarks).
    uint64_t getWritesRun() const;
    uint64_t getWritesReplaced() const;

private:
    DiskWriter() = default;

    struct Pending {
        uint64_t ticket = 0;
        Job job;
        std::vector<Written> done;
    };
    void queue(const std::string& path, Job job, Written done);
    void runWrite(const std::string& path, uint64_t ticket);

    mutable std::mutex mutex_;
    std::map<std::string, Pending> pending_;   // not started yet, by path
    std::map<std::string, int> running_;       // started, not finished (one at most per path)
    uint64_t nextTicket_ = 1;
    uint64_t writesRun_ = 0;
    uint64_t writesReplaced_ = 0;
};

}  // namespace engine
