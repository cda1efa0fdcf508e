#include "engine/system/DiskWriter.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/system/FileUtils.h"
#include "engine/system/Log.h"
#include "engine/system/Worker.h"

namespace engine {

DiskWriter& DiskWriter::getInstance() {
    static DiskWriter* instance = new DiskWriter();   // never destroyed, like the worker it feeds
    return *instance;
}

void DiskWriter::write(const std::string& path, Job job, Written done) { queue(path, std::move(job), std::move(done)); }

void DiskWriter::write(const std::string& path, std::string bytes, Written done) {
    queue(path, [path, bytes = std::move(bytes)] { return FileUtils::writeFileAtomically(path, bytes.data(), bytes.size()); },
          std::move(done));
}

void DiskWriter::remove(const std::string& path, Written done) {
    queue(path,
          [path] {
              if (FileUtils::removeFile(path) || errno == ENOENT) return true;   // never through a link
              log::error("files: cannot remove '", path, "' (", std::strerror(errno), ")");
              return false;
          },
          std::move(done));
}

void DiskWriter::queue(const std::string& path, Job job, Written done) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = nextTicket_++;
        Pending& entry = pending_[path];
        if (entry.job) ++writesReplaced_;   // the older write never runs: this one takes its place
        entry.ticket = ticket;
        entry.job = std::move(job);
        if (done) entry.done.push_back(std::move(done));
    }
    // A replaced write's own turn still comes, finds a later ticket and does nothing.
    Worker::getInstance().run([this, path, ticket] { runWrite(path, ticket); });
}

void DiskWriter::runWrite(const std::string& path, uint64_t ticket) {
    Pending write;
    {
        std::lock_guard lock(mutex_);
        auto found = pending_.find(path);
        if (found == pending_.end() || found->second.ticket != ticket) return;
        write = std::move(found->second);
        pending_.erase(found);
        ++running_[path];
    }
    const bool written = write.job();
    write.job = nullptr;   // what it held goes on this thread, before anyone waits on it
    {
        std::lock_guard lock(mutex_);
        if (--running_[path] == 0) running_.erase(path);
        ++writesRun_;
    }
    if (write.done.empty()) return;
    Worker::getInstance().postToMainThread([done = std::move(write.done), written] {
        for (const Written& each : done) each(written);
    });
}

bool DiskWriter::isPending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return pending_.count(path) != 0 || running_.count(path) != 0;
}

void DiskWriter::waitUntilWritten() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty() && running_.empty()) return;
    }
    // The worker runs in order: once this job runs, every write queued before it has finished.
    std::mutex reached;
    std::condition_variable wake;
    bool done = false;
    Worker::getInstance().run([&] {
        std::lock_guard lock(reached);
        done = true;
        wake.notify_all();
    });
    std::unique_lock lock(reached);
    wake.wait(lock, [&] { return done; });
}

uint64_t DiskWriter::getWritesRun() const {
    std::lock_guard lock(mutex_);
    return writesRun_;
}

uint64_t DiskWriter::getWritesReplaced() const {
    std::lock_guard lock(mutex_);
    return writesReplaced_;
}

}  // namespace engine
