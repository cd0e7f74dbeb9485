// The process-file harness over its seed inputs and every cut of them.
#include "fuzz_seeds.h"
#include "process_file_fuzz.h"

TEST(ProcessFileFuzz, SeedsAndTheirPrefixes) {
    fuzz_seeds::EveryPrefix(dos::FuzzProcessFileOnce, 3);
}
