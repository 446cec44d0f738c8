#include "support/SerialQueue.h"

#include <QThread>

#include <algorithm>

namespace velmora {

SerialQueue::SerialQueue(MainLoop& loop, const QString& label, Priority priority)
    : loop_(loop), priority_(priority), thread_(QThread::create([this] { serve(); })) {
    thread_->setObjectName(label);
}

SerialQueue::~SerialQueue() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        release(enqueued_);
    }
    thread_->wait();
}

void SerialQueue::async(Callback job) {
    const std::uint64_t ticket = enqueue(std::move(job));
    if (loop_.clock() == MainLoop::Clock::manual) {
        loop_.post(lifetime_.guard([this, ticket] { runThrough(ticket); }));
    } else {
        const std::lock_guard lock(mutex_);
        release(ticket);
    }
}

void SerialQueue::sync(Callback job) {
    Q_ASSERT(!isCurrent());
    runThrough(enqueue(std::move(job)));
}

bool SerialQueue::isCurrent() const {
    return QThread::currentThread() == thread_.get();
}

std::uint64_t SerialQueue::enqueue(Callback job) {
    loop_.beginOffThreadWork();
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    return ++enqueued_;
}

/// Lets the thread run the jobs up to `ticket`. The caller holds the mutex.
void SerialQueue::release(std::uint64_t ticket) {
    if (released_ == 0 && ticket > 0) {
        thread_->start(priority_ == Priority::utility ? QThread::LowPriority
                                                      : QThread::InheritPriority);
    }
    released_ = std::max(released_, ticket);
    changed_.notify_all();
}

void SerialQueue::runThrough(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    release(ticket);
    changed_.wait(lock, [&] { return finished_ >= ticket; });
}

void SerialQueue::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return finished_ < released_ || closing_; });
        if (jobs_.empty()) {
            return;
        }
        Callback job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        loop_.endOffThreadWork();
        lock.lock();
        ++finished_;
        changed_.notify_all();
    }
}

} // namespace velmora
