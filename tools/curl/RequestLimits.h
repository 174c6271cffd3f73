#pragma once

#include <curl/curl.h>

namespace curltool {

// What every request of the tool may do, whether alone or in a run: speak
// HTTP or HTTPS only, follow no redirect, use no signals, connect within
// 30 seconds (or the stall's time, when shorter), and end once nothing came
// or went for the stall's seconds.
void limitRequest(CURL* curl, long stallSeconds);

} // namespace curltool
