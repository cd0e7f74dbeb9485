#include "asm/assemble_line.h"
#include "asm/branch_targets.h"
#include "asm/compute_encoders.h"
#include "asm/compute_pattern.h"
#include "asm/encode_type.h"
#include "asm/final_pass.h"
#include "asm/line_split.h"
#include "asm/symbol_subst.h"
#include "image/back_end.h"
#include "image/process_image.h"
#include "image/sharc_build.h"

std::string BuildComputePattern_adsp(const std::string& compute) {
    return compute;
}
int IsDataRegister_adsp(const std::string&) {
    return 0;
}
int IsMultiplierResultRegister_adsp(const std::string&) {
    return 0;
}
int IsMultiplierOption_adsp(const std::string&) {
    return 0;
}
void SplitInstruction_adsp(const std::string&, std::string&, std::string&, std::string&, int& type, int) {
    type = 0;
}
int IsUniversalRegister_adsp(const std::string&, int) {
    return 0;
}
int IsImmediateShift_adsp(const std::string&) {
    return 0;
}
void CADSPBtocken::Parse(const std::string& line) {
    m_Line = line;
}
void CADSPComputeBtocken::Encode(std::string, uint8_t*) {}
void CADSPComputeBtocken::ParseOperands(std::string) {}
void CADSPALUBtocken::Encode(std::string, uint8_t*) {}
void CADSPMULBtocken::Encode(std::string, uint8_t*) {}
void CADSPMULBtocken::ParseOperands(std::string) {}
void CADSPMULBtocken::GetOptionBits(const std::string&, uint8_t*) const {}
void CADSPSHFBtocken::Encode(std::string, uint8_t*) {}
void CADSPSHFBtocken::ParseOperands(std::string) {}
void CADSPMultiBtocken::Encode(std::string, uint8_t*) {}
void CADSPMultiBtocken::ParseOperands(std::string) {}
void CADSPMultiBtocken::CheckRegisterGroups(bool) {}
void RegisterMnemonics_adsp(int) {}
void ReleaseMnemonics_adsp() {}
int EncodeCondition_adsp(const std::string&) {
    return 31;
}
void EncodeInstructionType_adsp(int, int, const std::string&, uint8_t*, int) {}
int SystemRegisterBitCode_adsp(const std::string&, int) {
    return 0;
}
int UniversalRegisterCode_adsp(const std::string&, int) {
    return 0;
}
int IndexRegisterNumber_adsp(const std::string&) {
    return 0;
}
int ModifyRegisterNumber_adsp(const std::string&) {
    return 0;
}
int DataRegisterNumber_adsp(const std::string&) {
    return 0;
}
int HexTextToInt(const std::string&) {
    return 0;
}
std::string ResolveBranchTargets_adsp(const std::string& line, int) {
    return line;
}
std::string ResolveRelativeLabel_adsp(const std::string& line, int, int, int) {
    return line;
}
std::string SubstituteSymbolAddresses_adsp(const std::string& line) {
    return line;
}
void RunFinalPass_adsp(int) {}
void RunLibraryFinalPassOnCode_adsp(std::vector<std::string>&) {}
void RunFinalPassOnLines_adsp() {}
void SplitLinesForFinalPass_adsp() {}
void InsertExternalAccessNops_adsp() {}
bool NeedsExternalAccessNop_adsp(const std::string&, int) {
    return false;
}
void RecordIndexRegisterTarget_adsp(const std::string&, int) {}
void PadConversionWait_adsp() {}
void AssembleInstruction_adsp(const std::string&, int, int, uint8_t*) {}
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
