// The recorder: decides by mode, trigger and limits which new scans go to
// the data files, opens, splits, rotates and closes them, and writes the
// ASCII, plain binary and DIAdem layouts through a 512 KiB buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace fenrik {

extern std::atomic<bool> GRecordRequested, GRecording, GRecordInitPending, GRecordPaused;

// Status texts of the last event of each code (also carried in the event).
struct RecordTexts {
    std::string RecordFileName, RecordStart, RecordTime, DataRate, FileSize, TriggerStatus, RecordError;
};
RecordTexts GetRecordTexts();

void RecordSetup(int32_t BufferSamples);
// Threads that format ASCII lines, the recorder's own included (1: only
// that one; 0: one for each core the process may run on, at most 16), and
// the scans of a block they format (0: a width's default). Not while a
// recording runs.
void SetRecordThreads(unsigned threads, int64_t blockScans = 0);
// Records the scans StartScan .. EndScan - 1; PassTimeMs is the calling
// pass's wall time (ms since 1970). ASCII lines of the pass may still be
// formatted from the channel buffers when it returns; they reach the file
// at the next call into the recorder, with the pass's status texts.
void RecordExecute(int64_t StartScan, int64_t EndScan, int64_t PassTimeMs);
// Before the scans up to EndScan - 1 go into the channel buffers: waits for
// the lines that still read the places those scans take in the ring.
void RecordBeforeScans(int64_t EndScan);
void FinishRecording();
void CleanFileBuffer();
// Arms the recorder for a new recording (the transfer thread's creation).
void RecordArm();

// The DIAdem header of a data file (".dat" beside it). False when it cannot
// be written.
bool CreateDiademHeaderFile(const std::string& DataFileName, int64_t RecordCount, int32_t XFormat,
                            int64_t StartSample);

} // namespace fenrik
