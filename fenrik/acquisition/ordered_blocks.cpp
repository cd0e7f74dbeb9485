#include "ordered_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace fenrik {

struct OrderedBlocks::State {
    std::mutex mutex;
    std::condition_variable work; // the helpers wait for a block to prepare
    std::condition_variable done; // the caller waits for a prepared block
    std::vector<std::thread> helpers;
    bool quit = false;
    // The run.
    std::function<void(size_t, size_t)> fn;
    const std::function<void(size_t, size_t)>* prepare = nullptr;
    size_t count = 0, next = 0, taken = 0, busy = 0;
    bool stop = false;
    std::vector<char> ready; // per slot
    // The first block whose preparing failed: the blocks before it are
    // still taken, as without helpers.
    size_t failedBlock = SIZE_MAX;
    std::exception_ptr error;

    bool Claimable(size_t slots) const {
        return prepare && !stop && failedBlock == SIZE_MAX && next < count && next < taken + slots;
    }

    // Prepares the next block; called and returns with the lock held.
    void PrepareOne(std::unique_lock<std::mutex>& lock, size_t slots) {
        const size_t b = next++;
        ++busy;
        const auto& fn = *prepare;
        lock.unlock();
        std::exception_ptr failed;
        try {
            fn(b, b % slots);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        --busy;
        if (failed) {
            if (b < failedBlock) failedBlock = b, error = failed;
        } else {
            ready[b % slots] = 1;
        }
        done.notify_one(); // only the caller waits for prepared blocks
    }
};

OrderedBlocks::OrderedBlocks(unsigned threads, size_t slots)
    : threads_(std::max(1u, threads)), slots_(slots > 0 ? slots : 2 * size_t(threads_)),
      state_(std::make_unique<State>()) {
    state_->ready.assign(slots_, 0);
    for (unsigned k = 1; k < threads_; ++k)
        state_->helpers.emplace_back([s = state_.get(), slots = slots_] {
            std::unique_lock lock(s->mutex);
            for (;;) {
                s->work.wait(lock, [&] { return s->quit || s->Claimable(slots); });
                if (s->quit) return;
                s->PrepareOne(lock, slots);
            }
        });
}

OrderedBlocks::~OrderedBlocks() {
    {
        std::lock_guard lock(state_->mutex);
        state_->quit = true;
    }
    state_->work.notify_all();
    for (std::thread& t : state_->helpers)
        t.join();
}

void OrderedBlocks::Run(size_t count, const std::function<void(size_t, size_t)>& prepare,
                        const std::function<bool(size_t, size_t)>& take) {
    Start(count, prepare);
    Finish(take);
}

void OrderedBlocks::Start(size_t count, std::function<void(size_t, size_t)> prepare) {
    if (started_) throw std::logic_error("OrderedBlocks: a run is still open");
    started_ = true;
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.fn = std::move(prepare);
    s.prepare = &s.fn;
    s.count = count;
    s.next = s.taken = 0;
    s.stop = false;
    s.failedBlock = SIZE_MAX;
    std::fill(s.ready.begin(), s.ready.end(), 0);
    if (threads_ > 1) s.work.notify_all();
}

void OrderedBlocks::Finish(const std::function<bool(size_t, size_t)>& take) {
    if (!started_) return;
    State& s = *state_;
    if (threads_ == 1) {
        started_ = false;
        const std::function<void(size_t, size_t)> prepare = std::exchange(s.fn, nullptr);
        s.prepare = nullptr;
        for (size_t b = 0; b < s.count; ++b) {
            prepare(b, 0);
            if (!take(b, 0)) return;
        }
        return;
    }
    std::unique_lock lock(s.mutex);
    std::exception_ptr error;
    TakeInOrder(lock, take, true, 0, error);
    Close(lock, error);
}

void OrderedBlocks::Extend(size_t count) {
    if (!started_) return;
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (count <= s.count) return;
    s.count = count;
    if (threads_ > 1) s.work.notify_all();
}

bool OrderedBlocks::TakeReady(const std::function<bool(size_t, size_t)>& take, size_t keep) {
    if (!started_ || threads_ == 1) return started_;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    std::exception_ptr error;
    if (TakeInOrder(lock, take, false, keep, error)) return true;
    Close(lock, error);
    return false;
}

size_t OrderedBlocks::Taken() const {
    return state_->taken;
}

// Takes blocks from the first not taken, all of the run or (without `all`)
// those ready; false when the run ends here.
bool OrderedBlocks::TakeInOrder(std::unique_lock<std::mutex>& lock,
                                const std::function<bool(size_t, size_t)>& take, bool all, size_t keep,
                                std::exception_ptr& error) {
    State& s = *state_;
    // A take may lead to a file change that takes the lines: it finds no
    // run open and takes nothing.
    started_ = false;
    while (s.taken < s.count) {
        const size_t b = s.taken, slot = b % slots_;
        // While its block is being prepared the caller prepares the next
        // free one: waiting, it would leave its core to the helpers alone.
        while (!s.ready[slot] && s.failedBlock != b) {
            if (s.Claimable(slots_) && (all || s.count - s.next > keep)) {
                s.PrepareOne(lock, slots_);
            } else if (all) {
                s.done.wait(lock);
            } else {
                started_ = true;
                return true;
            }
        }
        if (s.failedBlock == b) {
            error = s.error;
            return false;
        }
        lock.unlock();
        bool more = false;
        try {
            more = take(b, slot);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        s.ready[slot] = 0;
        ++s.taken;
        if (error || !more) return false;
        // A taken block frees the slot of one more; helpers idle at the
        // end of a run are not woken for nothing.
        if (s.Claimable(slots_)) s.work.notify_one();
    }
    started_ = !all;
    return !all;
}

// Ends the run: no block is claimed any more, and the caller's slots stay
// in use until the helpers have left them.
void OrderedBlocks::Close(std::unique_lock<std::mutex>& lock, std::exception_ptr error) {
    State& s = *state_;
    started_ = false;
    s.stop = true;
    s.done.wait(lock, [&] { return s.busy == 0; });
    s.prepare = nullptr;
    s.error = nullptr;
    s.fn = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

} // namespace fenrik
