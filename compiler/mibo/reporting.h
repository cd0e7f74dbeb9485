// Where the code below a Mibo build's entry points reports, and in which
// language: the build context's, as the front end's start took them.
#pragma once

#include "build_request.h"

void TakeReporting_mibo(const BuildContext& context);
bool BuildInEnglish_mibo();
// The sink and the language as a context for core's reporting forms.
BuildContext ReportingContext_mibo();
