// The main buffer of raw device words, the channel ring buffers and the
// position counters through which the threads coordinate. Each counter has
// one writer, which publishes it (release) after the data it covers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace fenrik {

constexpr int kMaxChannels = 256;

// Entries 1..256; null where no buffer is allocated.
extern std::array<uint32_t*, kMaxChannels + 1> GChannelBuffers;

extern std::atomic<int64_t> GTotalWritten, GCalcPosition, GPrevCalcPosition, GScansDone;
extern std::atomic<int32_t> GTransferError;
extern std::atomic<uint32_t*> GMainView;
extern int32_t GMainBufferSize;
extern int32_t GDeviceChannelCount;
extern int32_t GDeviceRingSize;
extern intptr_t GMainBufferHandle;

// The channel's block of BufferSamples values (the same block for every
// request until FreeAllChannelBuffers); null when it cannot be allocated.
uint32_t* GetChannelBuffer(int32_t Channel);
void FreeAllChannelBuffers();
// Number of blocks in the registry.
int ChannelBufferCount();

// Non-zero when Size words were allocated; then the counters start at 0.
intptr_t CreateMainBuffer(int32_t Number, int32_t Size);
void CloseMainBuffer(intptr_t Handle);
uint32_t* GetBufferView();
bool FreeBufferView(uint32_t* View);

// The release the main window performs when the sizes change.
void ReleaseAllBuffers();

} // namespace fenrik

namespace fenrik {

// Set by the main window at transfer start.
extern std::atomic<int32_t> GSampleRate;   // samples per second
extern std::atomic<int32_t> GProcessDelay; // the delay the main window last set
// Set by the transfer thread at its start: wall time in ms since 1970.
extern std::atomic<int64_t> GTransferStartTime;

} // namespace fenrik
