// A program that saves a document and is killed half way, as a crash during a save would leave it.
// Usage: sonvale_save_child BASE TARGET — makes its instance folder under BASE, starts saving a document as
// TARGET (a WAV file) and, once the save has written its first block, prints "SAVING" and waits.
#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/instancefolder.h"
#include "journalscenario.h"
#include "engine/tempfiles.h"

using namespace sonvale;
using namespace sonvale::testing;

namespace {

// Stops the save's worker at its first progress report.
class TStoppingHost : public TTestHost {
 public:
  void PostProgress(int perMille) override {
    if (perMille > 0) {
      std::printf("SAVING\n");
      std::fflush(stdout);
      for (;;) pause();
    }
    TTestHost::PostProgress(perMille);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  SetTempFolder(argv[1]);
  TInstanceFolder folder(argv[1]);
  TStoppingHost host;
  TEncManager encoders;
  encoders.RegisterWriters();
  auto document = MakeScenarioDocument(host, encoders, 200000, false);
  document->SaveAs(argv[2]);
  return 1;  // the save was to stop half way
}
