// A program that edits documents with journals on and then waits to be killed, as a crashed editor would
// leave them. Usage: sonvale_journal_child BASE (edits | effect | hour)
//   edits:  two documents edited (see journalscenario.h; the second gets a paste of audio cut from the
//           first), then "READY" on standard output and a wait;
//   effect: the same, then a slow effect on the first document; "RUNNING" once the effect has started;
//   hour:   one document an hour long in 200 segments per channel (HourStore), then "READY";
//   take:   a take (TakeSample) recorded into a scenario document at frame 100000, fed as a device would;
//           "TAKING" once two seconds of it are on the disk and in the journal, and it goes on recording;
//   recover:N  recovers every document of the dead programs' folders under BASE into journaled documents, and
//           kills itself at the Nth step of the recovery that changes the disk; "DONE" when it got through.
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/instancefolder.h"
#include "journalscenario.h"
#include "engine/recovery.h"
#include "engine/takewriter.h"
#include "engine/tempfiles.h"

using namespace sonvale;
using namespace sonvale::testing;

namespace {

long stepsLeft = 0;

void KillAtStep() {
  if (--stepsLeft == 0) raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  SetTempFolder(argv[1]);
  TInstanceFolder folder(argv[1]);
  TTestHost host;
  TEncManager encoders;
  if (mode.rfind("recover:", 0) == 0) {
    stepsLeft = std::stol(mode.substr(8));
    RecoveryStepHook = KillAtStep;
    auto dead = TDeadInstance::ClaimWithJournals(argv[1], folder.Name());
    std::vector<std::unique_ptr<Twavefile>> documents;
    for (const auto& instance : dead) {
      for (size_t i = 0; i < instance->Entries().size(); ++i) {
        documents.push_back(std::make_unique<Twavefile>(host, encoders));
        documents.back()->SetUndoLimit(20);
        documents.back()->EnableJournal();
        documents.back()->Recover(*instance, i);
      }
    }
    dead.clear();
    std::printf("DONE\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (mode == "take") {
    auto document = MakeScenarioDocument(host, encoders, 200000, true);
    auto take = std::make_shared<TTakeWriter>(44100, 2, 44100, 2);
    document->BeginTake(take, TFrameRange{100000, 100000});
    std::vector<float> block(4410 * 2);
    bool told = false;
    for (int64_t at = 0;; at += 4410) {
      for (int64_t i = 0; i < 4410; ++i) {
        for (int c = 0; c < 2; ++c) block[static_cast<size_t>(i * 2 + c)] = TakeSample(at + i, c);
      }
      take->Push(block.data(), 4410);
      const int64_t durable = take->DurableFrames();
      document->UpdateTake();
      if (!told && durable >= 2 * 44100) {
        told = true;
        std::printf("TAKING\n");
        std::fflush(stdout);
      }
      usleep(20000);
    }
  }
  if (mode == "hour") {
    Twavefile hour(host, encoders);
    hour.EnableJournal();
    hour.NewFromStore("hour.wav", HourStore());
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  auto first = MakeScenarioDocument(host, encoders, 200000, true);
  RunScenarioEdits(*first);
  auto second = MakeScenarioDocument(host, encoders, 30000, true);
  second->DeleteSelection(TSelection{true, 0, 999});
  // Audio cut from the first document: both journals name the same sample file.
  second->Paste(TPasteMode::Insert, TFrameRange{0, 0});
  if (mode == "edits") {
    std::printf("READY\n");
    std::fflush(stdout);
  } else if (mode == "effect") {
    bool told = false;
    first->ApplyEffect(std::make_unique<THalve>(first->EffectContext(),
                                                [&told] {
                                                  if (!told) {
                                                    told = true;
                                                    std::printf("RUNNING\n");
                                                    std::fflush(stdout);
                                                  }
                                                  usleep(20000);
                                                }),
                       Twavefile::TEffectRun::Pass, TSelection{}, "Halving...");
  }
  for (;;) pause();
}
