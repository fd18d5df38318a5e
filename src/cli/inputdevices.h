// The input devices of the command line: their list as `devices` prints it, and the one `record --device`
// names.
#pragma once

#include <string>
#include <vector>

#include "audio/captureinput.h"

namespace sonvale::cli {

// Prints the "Inputs:" section of `devices`: one indented line per input, numbered from 0, with its name and
// marks. Never fails: no input device, or no sound server, is a line of its own in the section.
void PrintInputDevices();

// The input `wanted` names among `devices`: its number in the list, its whole name, or a part of exactly one
// device's name or description in any letter case. EUsage listing the candidates when it names none or
// several of them.
const TCaptureDeviceInfo& ChooseInputDevice(const std::vector<TCaptureDeviceInfo>& devices,
                                            const std::string& wanted);

}  // namespace sonvale::cli
