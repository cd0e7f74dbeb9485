// The download's device calls bound to tarvo32 through its ordinal entries;
// a missing library or entry answers 0, which the download reports.
#pragma once

#include "download.h"

#include "tarvo32_client.h"

DownloadDeviceCalls BindTarvo32DownloadCalls();

// The tarvo32 entry of the ordinal as a function of type F, null when missing.
template <class F> F Tarvo32Entry(int ordinal);

template <class F> F Tarvo32Entry(int ordinal) {
    return reinterpret_cast<F>(tarvo32::OrdinalEntry(ordinal));
}
