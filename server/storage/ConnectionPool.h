/*
 * Lends connections out under a lock and gets them back without a call by the borrower. borrow()
 * moves one from idle_ into a Lease, whose destructor returns it through giveBack() and add(),
 * waking one waiter. A Lease points to its pool, so the pool must outlive it.
 */
#pragma once

// A fixed set of database connections shared by the request threads: a request borrows one for
// its transaction and gives it back, waiting while all are busy.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vantorelle::server {

template <typename Connection>
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool_(other.pool_), connection_(std::move(other.connection_)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        // A moved-from Lease holds null and returns nothing, so a connection goes back only once.
        ~Lease() {
            if (connection_) {
                pool_->giveBack(std::move(connection_));
            }
        }
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    void add(std::unique_ptr<Connection> connection) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
        available_.notify_one();
    }

    Lease borrow() {
        std::unique_lock lock(mutex_);
        // The test is repeated after each wake-up, as another thread may have taken the connection
        // first. If no connection is ever added, this waits forever.
        available_.wait(lock, [this] { return !idle_.empty(); });
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }

private:
    void giveBack(std::unique_ptr<Connection> connection) { add(std::move(connection)); }

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace vantorelle::server
