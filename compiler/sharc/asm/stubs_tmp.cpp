/*
 * Supplies the linker with fixed answers for the back end: the image is empty, file write and
 * download report false, and registration does nothing. The device-call table and the value
 * numbering do real work.
 */
#include "asm/assemble_line.h"
#include "asm/branch_targets.h"
#include "asm/encode_type.h"
#include "asm/final_pass.h"
#include "asm/symbol_subst.h"
#include "image/back_end.h"
#include "image/process_image.h"
#include "image/sharc_build.h"

std::string RunBackEnd_adsp(const std::string& baseName, uint8_t, int, int, int, int, int, int, int, int, int,
                            int, int, int, std::map<std::string, std::string>*, const TraceSettings*) {
    return baseName;
}
void AppendImageWord_adsp(std::vector<uint8_t>&, const uint8_t*) {}
std::vector<uint8_t> SerializeProcessImage_adsp(const SharcProcessImage&) {
    return {};
}
bool WriteProcessImageFile_adsp(const std::string&, const SharcProcessImage&) {
    return false;
}
SharcDeviceCalls& SharcDevice() {
    static SharcDeviceCalls calls;
    return calls;
}
// 1 to 10 give 901 to 910 and 11 gives 5901; the delay and loop numbers sit 10 and 20 higher, so
// the three sets stay apart for n from 1 to 20.
int RunningValueNumber_adsp(int n) {
    return n <= 10 ? 900 + n : 5890 + n;
}
int DelayValueNumber_adsp(int n) {
    return n <= 10 ? 910 + n : 5900 + n;
}
int LoopsValueNumber_adsp(int n) {
    return n <= 10 ? 920 + n : 5910 + n;
}
bool DownloadProcessImage_adsp(const SharcProcessImage&, int, int, int, int, int, int) {
    return false;
}
void RegisterSharcCompiler() {}
