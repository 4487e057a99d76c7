#pragma once

// One connection that runs every write of the process, one after another. Writes that queue up
// while a commit runs share the next transaction, each in a savepoint of its own, so one sync
// to disk covers them all and no writer ever waits in the database's busy handler.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/storage/SqlConnection.h"

namespace vantorelle::server {

class WriteQueue {
public:
    explicit WriteQueue(std::unique_ptr<SqlConnection> connection);
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Runs `work` on the writer connection and returns once its transaction committed. When
    // `work` throws, its own changes are undone and the exception comes back here; when the
    // commit fails, every write of that transaction gets a StoreError.
    void run(const std::function<void(SqlConnection&)>& work);

private:
    struct Job {
        const std::function<void(SqlConnection&)>* work = nullptr;
        std::exception_ptr error;
        bool done = false;
        std::condition_variable finished;  // only this job's caller waits on it
    };

    void loop();
    void runBatch(std::vector<Job*>& batch);

    std::unique_ptr<SqlConnection> db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job*> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vantorelle::server
