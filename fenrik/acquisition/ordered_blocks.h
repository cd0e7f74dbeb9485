// Work in numbered blocks that several threads prepare while the calling
// thread takes them in their order: the recorder formats the lines of a pass
// on several cores and still writes them as one thread would.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace fenrik {

class OrderedBlocks {
public:
    // `threads` counts the calling thread: 1 starts no other thread.
    // `slots` 0: two for each thread.
    explicit OrderedBlocks(unsigned threads, size_t slots = 0);
    ~OrderedBlocks();
    OrderedBlocks(const OrderedBlocks&) = delete;
    OrderedBlocks& operator=(const OrderedBlocks&) = delete;

    unsigned Threads() const { return threads_; }
    // Block b is prepared into slot b % Slots(), at most Slots() blocks
    // ahead of the one taken.
    size_t Slots() const { return slots_; }

    // prepare(b, slot) for every b < count on any of the threads (the calling
    // one too while it waits), take(b, slot) on the calling thread in the
    // order of b. A take that returns false or throws ends the run; a
    // prepare that throws ends it when its block's turn comes, as it would
    // on one thread. The exception is thrown here once no block is being
    // prepared any more.
    void Run(size_t count, const std::function<void(size_t, size_t)>& prepare,
             const std::function<bool(size_t, size_t)>& take);

    // Run in two halves: Start returns at once and the helpers prepare the
    // first Slots() blocks while the caller does other work; Finish takes
    // them as Run does. A started run is finished before the next starts.
    void Start(size_t count, std::function<void(size_t, size_t)> prepare);
    void Finish(const std::function<bool(size_t, size_t)>& take);
    bool Started() const { return started_; }

    // A started run as a stream: Extend raises its count to `count` blocks
    // (prepared as the first ones), TakeReady takes the prepared blocks in
    // order without waiting and prepares blocks itself while more than
    // `keep` wait for a thread, so that the helpers have work while the
    // caller does other things. A take that stops or throws, or a failed
    // block, ends the run as in Finish (then TakeReady throws or returns
    // false).
    void Extend(size_t count);
    bool TakeReady(const std::function<bool(size_t, size_t)>& take, size_t keep);
    // Blocks of the run taken so far.
    size_t Taken() const;

private:
    bool TakeInOrder(std::unique_lock<std::mutex>& lock, const std::function<bool(size_t, size_t)>& take,
                     bool all, size_t keep, std::exception_ptr& error);
    void Close(std::unique_lock<std::mutex>& lock, std::exception_ptr error);
    struct State;
    unsigned threads_;
    size_t slots_;
    bool started_ = false;
    std::unique_ptr<State> state_;
};

} // namespace fenrik
