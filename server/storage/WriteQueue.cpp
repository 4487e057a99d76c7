/*
 * Funnels writes from many threads through one database thread. A caller queues a pointer to a job
 * on its own stack and sleeps until the writer marks it done. The writer takes up to 128 jobs at a
 * time and runs them without holding the lock, so new writes can queue up meanwhile.
 */
#include "server/storage/WriteQueue.h"

#include "server/storage/Store.h"

namespace vantorelle::server {

namespace {

// Bounds the work one commit carries, so the first write of a long queue is not held back.
constexpr std::size_t kMaxBatch = 128;

}  // namespace

// thread_ is declared last, so the mutex, queue and connection exist before loop() starts using
// them.
WriteQueue::WriteQueue(std::unique_ptr<SqlConnection> connection)
    : db_(std::move(connection)), thread_([this] { loop(); }) {}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WriteQueue::run(const std::function<void(SqlConnection&)>& work) {
    Job job;
    job.work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    wake_.notify_one();
    job.finished.wait(lock, [&] { return job.done; });
    if (job.error) {
        std::rethrow_exception(job.error);
    }
}

void WriteQueue::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping alone does not end the loop: jobs still queued are run first, since their
        // callers are waiting.
        if (queue_.empty()) {
            return;
        }
        std::vector<Job*> batch;
        std::size_t take = std::min(queue_.size(), kMaxBatch);
        batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
        lock.unlock();
        runBatch(batch);
        lock.lock();
        // Results are published under the lock, because a woken caller may return and destroy its
        // job as soon as the mutex is free.
        for (Job* job : batch) {
            job->done = true;
            job->finished.notify_one();
        }
    }
}

void WriteQueue::runBatch(std::vector<Job*>& batch) {
    try {
        db_->begin(true);
        for (Job* job : batch) {
            db_->script("SAVEPOINT write_job");
            try {
                (*job->work)(*db_);
                db_->script("RELEASE write_job");
            } catch (...) {
                job->error = std::current_exception();
                // Undoing the job fails only when the database dropped the whole transaction.
                db_->script("ROLLBACK TO write_job");
                db_->script("RELEASE write_job");
            }
        }
        db_->commit();
    } catch (const std::exception& failure) {
        db_->rollback();
        StoreError error(std::string("a write transaction failed: ") + failure.what());
        for (Job* job : batch) {
            // A job that failed by itself keeps its own exception.
            if (!job->error) {
                job->error = std::make_exception_ptr(error);
            }
        }
    }
}

}  // namespace vantorelle::server
