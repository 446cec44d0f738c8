#pragma once

#include "support/Lifetime.h"
#include "support/MainLoop.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace velmora {

/// A thread of its own that runs jobs one at a time, in order. It starts with the first job.
class SerialQueue {
public:
    enum class Priority { normal, utility };

    SerialQueue(MainLoop& loop, const QString& label, Priority priority = Priority::normal);
    /// Runs the jobs that are left, and ends the thread.
    ~SerialQueue();

    /// Adds `job` and returns. From any thread.
    void async(Callback job);
    /// Adds `job` and waits until it, and so every job before it, has run. Not from the queue.
    void sync(Callback job);

    bool isCurrent() const;

private:
    std::uint64_t enqueue(Callback job);
    void release(std::uint64_t ticket);
    void runThrough(std::uint64_t ticket);
    void serve();

    MainLoop& loop_;
    const Priority priority_;
    const std::unique_ptr<QThread> thread_;
    Lifetime lifetime_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Callback> jobs_;
    // Jobs are numbered from 1. The thread may run those that have been released.
    std::uint64_t enqueued_ = 0;
    std::uint64_t released_ = 0;
    std::uint64_t finished_ = 0;
    bool closing_ = false;
};

} // namespace velmora
