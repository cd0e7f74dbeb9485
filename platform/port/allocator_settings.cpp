// jemalloc's settings for the programs linked with it, read when it starts.
// A build frees its large arrays (line lists, images) and allocates them
// again for the next pass or routine. Handing the freed pages back to the
// system after a few seconds meant that each pass of a big program first
// waited for fresh pages to be faulted in and cleared (the transputer
// optimiser ran 2.5 times slower per line at a million lines); the pages
// stay with the process until it ends.
// The heap and jemalloc's own tables are asked for huge pages: a build of a
// 50,000-line program otherwise takes 12,000-22,000 page faults and spent a
// sixth of its time in the kernel; with them 2,000, and the build is 10-20%
// faster for 8-14 MB more memory. A 100-line program is not slower. Where the
// system gives huge pages always or never, jemalloc leaves the heap as the
// system has it.
#include <cstdlib>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1,thp:always,metadata_thp:always";
}

namespace {

// jemalloc maps its heap in growing steps of 2, 2.5, 3, 3.5, 4, 5 MB...,
// and the kernel puts only a multiple of 2 MB on a huge page boundary: the
// unaligned steps were faulted in 4 KB at a time. One block of 7 MB (under
// the size that gets a mapping of its own), taken and given back before
// anything else, makes the first step 8 MB and every later one a multiple
// of 2 MB. It is never written, so it costs no memory until used.
struct AlignedHeapStart {
    AlignedHeapStart() {
        void* volatile block = std::malloc(7u << 20);
        std::free(block);
    }
} g_alignedHeapStart;

} // namespace
