// The download's device calls bound to tarvo32 through its ordinal entries;
// a missing library or entry answers 0, which the download reports.
#pragma once

#include "build_request.h"
#include "download.h"

#include "tarvo32_client.h"

// The waits go to the sink the context reports to, which must outlive the calls.
DownloadDeviceCalls BindTarvo32DownloadCalls(const BuildContext& context);

// The tarvo32 entry of the ordinal as a function of type F, null when missing.
template <class F> F Tarvo32Entry(int ordinal);

template <class F> F Tarvo32Entry(int ordinal) {
    return reinterpret_cast<F>(tarvo32::OrdinalEntry(ordinal));
}
