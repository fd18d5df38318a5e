// A program that makes a document with its journal on, runs one operation with a history around it
// (operationscenario.h), prints "READY" and waits to be killed, as a crashed editor would leave it.
// Usage: sonvale_operation_child BASE CHANNELS:OPERATION
#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/instancefolder.h"
#include "operationscenario.h"
#include "engine/tempfiles.h"

using namespace sonvale;
using namespace sonvale::testing;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  const size_t colon = mode.find(':');
  if (colon == std::string::npos) return 2;
  const int channels = std::stoi(mode.substr(0, colon));
  const std::string name = mode.substr(colon + 1);
  SetTempFolder(argv[1]);
  TInstanceFolder folder(argv[1]);
  TTestHost host;
  TEncManager encoders;
  encoders.RegisterWriters();
  for (const TOperationCase& operation : OperationCases()) {
    if (operation.name != name) continue;
    auto document = MakeOperationDocument(host, encoders, channels, true);
    RunOperationHistory(*document, operation);
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  return 3;
}
