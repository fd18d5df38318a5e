// The Qt application the user-interface readers need, on the offscreen platform and with the settings,
// data and temporary folders inside the fuzz run's own folder, so that a run never touches the user's files.
#pragma once

#include "fuzzsupport.h"

namespace sonvale::fuzz {

// Makes the application once (later calls return the same folder). Call it before anything that uses Qt;
// the library's LLVMFuzzerInitialize calls it at start-up.
const TFuzzFolder& StartQt();

}  // namespace sonvale::fuzz
