/*
 * Lists the sound server's capture devices for the `devices` command and resolves the text of
 * `record --device` to one of them. PrintInputDevices queries ListCaptureDevices once and formats
 * each entry through DeviceLine, turning a capture error into a "none" line rather than a failure.
 * ChooseInputDevice tries three things in order: an all-digit index, then an exact name through
 * SameName, then a case-folded part of a name or description. Candidates builds the numbered lists
 * that its usage errors quote.
 */
#include "cli/inputdevices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "cli/names.h"
#include "cli/usage.h"

namespace sonvale::cli {
namespace {

// Each byte goes through unsigned char, because std::tolower on a negative char value is
// undefined.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "0: Monitor of Null Output [testsink.monitor] 48000 Hz, 2 channels, monitor, default".
std::string DeviceLine(size_t number, const TCaptureDeviceInfo& device) {
  // The count picks the noun: 1 gives "1 channel" and 2 gives "2 channels".
  std::string line = std::to_string(number) + ": " + device.description + " [" + device.name + "] " +
                     std::to_string(device.rate) + " Hz, " + std::to_string(device.channels) +
                     (device.channels == 1 ? " channel" : " channels");
  if (device.isMonitor) line += ", monitor";
  if (device.isDefault) line += ", default";
  return line;
}

// The candidates of a message: each device's number and name.
std::string Candidates(const std::vector<TCaptureDeviceInfo>& devices, const std::vector<size_t>& which) {
  std::string text;
  for (const size_t i : which) {
    // The ", " separator is added only once text already holds an entry, so the list has no
    // leading comma.
    text += (text.empty() ? "" : ", ") + std::to_string(i) + " [" + devices[i].name + "]";
  }
  return text;
}

}  // namespace

void PrintInputDevices() {
  std::printf("\nInputs:\n");
  // The outputs are already out when the sound server takes its time to answer, or does not.
  std::fflush(stdout);
  try {
    const std::vector<TCaptureDeviceInfo> devices = ListCaptureDevices();
    if (devices.empty()) std::printf("  none: the sound server has no input device\n");
    for (size_t i = 0; i < devices.size(); ++i) std::printf("  %s\n", DeviceLine(i, devices[i]).c_str());
  } catch (const ECaptureError& e) {
    // Any capture error from the query becomes this one line, so the section still ends normally.
    std::printf("  none: %s\n", e.what());
  }
}

const TCaptureDeviceInfo& ChooseInputDevice(const std::vector<TCaptureDeviceInfo>& devices,
                                            const std::string& wanted) {
  if (devices.empty()) throw std::runtime_error("there is no input device to record from");
  // Holds every index from 0 to n-1, so that the messages can list the whole set through
  // Candidates.
  std::vector<size_t> all(devices.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  // Text made only of digits is taken as a number and never as a name, so it can not reach the
  // name matching below.
  if (!wanted.empty() &&
      std::all_of(wanted.begin(), wanted.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // Text of more than nine digits skips std::stoul, which could overflow, and is mapped to
    // devices.size() so that it takes the out-of-range error.
    const size_t number = wanted.size() > 9 ? devices.size() : std::stoul(wanted);
    if (number < devices.size()) return devices[number];
    // devices.size() - 1 can not wrap, because an empty list was refused at the top.
    throw EUsage("--device " + wanted + ": the inputs are 0 to " + std::to_string(devices.size() - 1) + ": " +
                 Candidates(devices, all));
  }
  // A whole name wins over the parts of others ("sink.monitor" among "sink.monitor" and "sink2.monitor").
  for (const TCaptureDeviceInfo& device : devices) {
    if (SameName(device.name, wanted)) return device;
  }
  // An empty `wanted` that no name matched above is found in every string, so a single device is
  // chosen and several of them are ambiguous.
  const std::string part = Lowered(wanted);
  std::vector<size_t> matches;
  for (size_t i = 0; i < devices.size(); ++i) {
    if (Lowered(devices[i].name).find(part) != std::string::npos ||
        Lowered(devices[i].description).find(part) != std::string::npos)
      matches.push_back(i);
  }
  // Only a unique partial match is accepted; two or more lead to the error that lists just the
  // matching devices.
  if (matches.size() == 1) return devices[matches[0]];
  if (matches.empty())
    throw EUsage("--device: no input device is named '" + wanted + "'; the inputs are " +
                 Candidates(devices, all));
  throw EUsage("--device: '" + wanted + "' names several input devices: " + Candidates(devices, matches) +
               "; give its number or more of its name");
}

}  // namespace sonvale::cli
