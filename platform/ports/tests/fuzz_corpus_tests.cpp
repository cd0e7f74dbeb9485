// The card-file harness over its seed inputs and every cut of them.
#include "card_file_fuzz.h"
#include "fuzz_seeds.h"

TEST(CardFileFuzz, SeedsAndTheirPrefixes) {
    fuzz_seeds::EveryPrefix(ports::sim::FuzzCardFileOnce, 2);
}
