#include "buffers.h"

#include "configuration.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace fenrik {

std::array<uint32_t*, kMaxChannels + 1> GChannelBuffers{};
std::atomic<int64_t> GTotalWritten{0}, GCalcPosition{0}, GPrevCalcPosition{0}, GScansDone{0};
std::atomic<int32_t> GTransferError{0};
std::atomic<uint32_t*> GMainView{nullptr};
int32_t GMainBufferSize = 0;
int32_t GDeviceChannelCount = 0;
int32_t GDeviceRingSize = 0;
intptr_t GMainBufferHandle = 0;
std::atomic<int32_t> GSampleRate{0}, GProcessDelay{0};
std::atomic<int64_t> GTransferStartTime{0};

namespace {

struct TBufferData {
    std::unique_ptr<uint32_t[]> block;
};

std::mutex GBufferLock;
std::map<int32_t, TBufferData> GBufferList;
std::unique_ptr<uint32_t[]> GMainBuffer;

} // namespace

uint32_t* GetChannelBuffer(int32_t Channel) {
    std::lock_guard lock(GBufferLock);
    auto found = GBufferList.find(Channel);
    if (found != GBufferList.end()) return found->second.block.get();
    const int32_t samples = GConfiguration.Process.BufferSamples;
    if (samples < 1) return nullptr;
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[size_t(samples)]);
    if (!block) return nullptr;
    uint32_t* address = block.get();
    GBufferList[Channel].block = std::move(block);
    return address;
}

void FreeAllChannelBuffers() {
    std::lock_guard lock(GBufferLock);
    GBufferList.clear();
    GChannelBuffers.fill(nullptr);
}

int ChannelBufferCount() {
    std::lock_guard lock(GBufferLock);
    return int(GBufferList.size());
}

intptr_t CreateMainBuffer(int32_t, int32_t Size) {
    if (Size < 1) return 0;
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[size_t(Size)]);
    if (!block) return 0;
    GMainBuffer = std::move(block);
    GCalcPosition = 0;
    GPrevCalcPosition = 0;
    GScansDone = 0;
    GTransferError = 0;
    GMainBufferSize = Size;
    return reinterpret_cast<intptr_t>(GMainBuffer.get());
}

void CloseMainBuffer(intptr_t) {
    GMainBuffer.reset();
}

uint32_t* GetBufferView() {
    return GMainBuffer.get();
}

bool FreeBufferView(uint32_t*) {
    return true;
}

void ReleaseAllBuffers() {
    if (GMainBufferHandle != 0) CloseMainBuffer(GMainBufferHandle);
    GMainBufferHandle = 0;
    FreeAllChannelBuffers();
}

} // namespace fenrik
