/*
 * Runs HTTP requests on background threads and hands the responses to the director. send queues a
 * job for one worker thread that takes them in order, sendImmediate gives its request a thread of
 * its own, and both end in runJob. mutex_ guards the queue, the running job's control, the
 * immediate transfers and the stopping flag. shutdown cancels what runs, drops what waits and
 * joins the threads before the client goes away.
 */
#include "engine/net/HttpClient.h"

#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/net/CurlTransferInternal.h"

namespace engine {

namespace {

HttpClient* instance = nullptr;

}  // namespace

struct HttpClient::Job {
    HttpRequest request;
    net_internal::TransferSettings settings;
};

struct HttpClient::Immediate {
    std::shared_ptr<net_internal::TransferControl> control;
    std::shared_ptr<std::atomic<bool>> done;
    std::thread thread;
};

HttpClient* HttpClient::getInstance() {
    if (!instance) {
        // The static registers the handler once, even when the client is destroyed and made again.
        static const bool registered = std::atexit(&HttpClient::destroyInstance) == 0;
        (void)registered;
        instance = new HttpClient();
    }
    return instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = instance;
    instance = nullptr;
    // Deleting null does nothing, so the exit handler may follow an earlier destroyInstance.
    delete client;
}

HttpClient::HttpClient() : alive_(std::make_shared<std::atomic<bool>>(true)) {
    net_internal::initCurlOnce();
}

HttpClient::~HttpClient() {
    shutdown();
}

HttpClient::Job HttpClient::makeJob(HttpRequest request) const {
    // Responses are handed to the director from worker threads; make sure there is one.
    Director::getInstance();
    // Settings are copied into the job, so a later change does not touch requests already made.
    return Job{std::move(request), {connectTimeout_, readTimeout_, caFile_}};
}

void HttpClient::send(HttpRequest request) {
    Job job = makeJob(std::move(request));
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    ++pending_;
    queue_.push_back(std::move(job));
    // The worker starts with the first request. It needs mutex_ first, so it finds the job already
    // queued.
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { runQueue(); });
    }
    wake_.notify_one();
}

void HttpClient::sendImmediate(HttpRequest request) {
    auto job = std::make_shared<Job>(makeJob(std::move(request)));
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    // Finished threads are joined here, on the next immediate request, or else in shutdown.
    reapFinishedImmediates();
    ++pending_;
    auto control = std::make_shared<net_internal::TransferControl>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    immediates_.push_back({control, done, std::thread([this, job, control, done] {
                               runJob(*job, *control);
                               done->store(true);
                           })});
}

void HttpClient::reapFinishedImmediates() {
    for (auto it = immediates_.begin(); it != immediates_.end();) {
        // done is set as the thread's last step, so this join hardly waits.
        if (it->done->load()) {
            it->thread.join();
            it = immediates_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpClient::runQueue() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        auto control = std::make_shared<net_internal::TransferControl>();
        // Set under the same lock as the pop, so shutdown finds a job either in the queue or here.
        current_ = control;
        lock.unlock();
        runJob(job, *control);
        lock.lock();
        current_ = nullptr;
    }
}

void HttpClient::runJob(Job& job, net_internal::TransferControl& control) {
    HttpResponse response = net_internal::performTransfer(job.request, job.settings, control);
    // A cancelled request gets no callback.
    if (!control.isCancelled()) {
        Director* director = Director::peekInstance();
        if (director && job.request.callback) {
            // The lambda shares the alive flag, which therefore outlives the client; a response
            // delivered after shutdown is dropped.
            director->performOnMainThread([alive = alive_,
                                           callback = std::move(job.request.callback),
                                           response = std::move(response)] {
                if (alive->load()) {
                    callback(response);
                }
            });
        } else if (!director) {
            logWarning("HttpClient: no director to deliver a response to");
        }
    }
    --pending_;
}

void HttpClient::shutdown() {
    alive_->store(false);
    std::list<Immediate> immediates;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Only waiting jobs are subtracted; a running one counts itself down in runJob. With one
        // running and two queued, 3 becomes 1 here.
        pending_ -= queue_.size();
        queue_.clear();
        if (current_) {
            current_->cancel();
        }
        for (auto& immediate : immediates_) {
            immediate.control->cancel();
        }
        // The threads are joined outside the lock, because the worker needs mutex_ once more
        // before it can leave its loop. No new thread can start, as stopping_ is set.
        immediates.swap(immediates_);
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
    for (auto& immediate : immediates) {
        immediate.thread.join();
    }
}

}  // namespace engine
