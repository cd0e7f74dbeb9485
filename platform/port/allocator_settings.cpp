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
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1,thp:always,metadata_thp:always";
}
