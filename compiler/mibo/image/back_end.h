// The back half of a Mibo build: final pass, assembly, process image file
// and the download into the co-processor.
#pragma once

#include "build_request.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct MiboDataArray_mibo {
    int number = 0;      // 1..16
    int memoryClass = 2; // 2 DM_LOCAL, 3 DRAM_EXTERN
    int typeCode = 3;    // 3 INTEGER or STRING, 4 LONG, 5 FLOAT, 7 INT64
    int count = 0;       // declared size + 1 (a x b + 1 for two dimensions)
};

struct MiboBackEndRecord {
    std::string baseName; // the image is baseName + ".BIN" unless imageFile names it
    // Make Bin File: the image's final name, written beside it and renamed,
    // so that the old image stays whole until the new one is.
    std::string imageFile;
    int version = 1;
    int codeBase = 0;
    int tableStart = 180;
    int writeBinaryFile = 0; // Make Bin File keeps the file; a Compile removes it
    int localVariablesEnabled = 0;
    int deviceNumber = 0; // 0: nothing is sent
    bool extendedOutput = false;
    std::vector<std::string> asmLines; // the generated text
    bool asmLinesSplit = false;        // the jump optimiser split it already
    std::vector<MiboDataArray_mibo> dataArrays;
    std::string password; // the "#MIBO_PW" text, without the carriage return
    int maxStackDepth = 0;
    // Appends the used library routines (between the two passes); may raise
    // the stack depth through the pointer.
    std::function<void(std::vector<uint32_t>& code, int* maxStackDepth)> linkLibraries;
    // Filled by the back end.
    int codeEnd = 0;
    int tableWordCount = 0;
    std::map<std::string, std::string> variableAddressMap;
};

// The password words: each character sign-extended, then the carriage
// return. More than 10 characters do not fit the command record: error 6.
std::vector<int32_t> MiboPasswordWords(const std::string& password);

// The bytes of an image file.
std::string MiboImageBytes(int version, const int32_t* code, int codeCount, const int32_t* table,
                           int tableCount, const std::vector<int32_t>& passwordWords);

// Writes the image file: the file is replaced whole (never written through a
// link) or left as it was. False, with the reason in `why`, when it cannot be.
bool WriteMiboImageFile(const std::string& path, int version, const int32_t* code, int codeCount,
                        const int32_t* table, int tableCount, const std::vector<int32_t>& passwordWords,
                        std::string* why = nullptr);

// An image file of 1 MByte or more is removed: error 111. A missing file passes.
void CheckMiboImageSize_mibo(const std::string& path);

// The load exchange; replaceable so that a test can answer (empty: the channel).
using MiboSendData_mibo =
    std::function<int(int device, const int32_t* code, int codeCount, const int32_t* table, int tableCount,
                      int command, int argCount, const int32_t* args)>;
void SetMiboSendData_mibo(MiboSendData_mibo send);

// Runs the whole back half for records[index]; returns its baseName. Compile
// errors leave no image file; the target's reset empties the assembler's state. A Make Bin File
// (writeBinaryFile 1) whose file cannot be written gets error 110.
std::string RunBackEnd_mibo(const BuildContext& context, std::vector<MiboBackEndRecord>& records, int index);
