// jemalloc's settings for the programs linked with it, read when it starts.
// A build frees its large arrays (line lists, images) and allocates them
// again for the next pass or routine. Handing the freed pages back to the
// system after a few seconds meant that each pass of a big program first
// waited for fresh pages to be faulted in and cleared (the transputer
// optimiser ran 2.5 times slower per line at a million lines); the pages
// stay with the process until it ends.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1";
}
