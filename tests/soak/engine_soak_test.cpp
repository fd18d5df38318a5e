// Soak of the engine: thousands of random edits, effects, undos and redos on a long stereo document with an
// undo limit of 20. The document is checked against a model every 100 steps, and what the process holds
// (scratch files, open descriptors, resident memory) is accounted for against the versions the document
// keeps, so that it follows the undo limit and never the number of steps.
//
// Environment: STEPS (10000), SOAK_MINUTES (the document's length, 10), SOAK_SEED (random when unset).
#include <gtest/gtest.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <malloc.h>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "docfixture.h"
#include "documentmodel.h"
#include "effects/effectcommands.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "engine/instancefolder.h"
#include "piecechannel.h"
#include "processusage.h"
#include "effects/volumeeffects.h"

namespace sonvale {
namespace {

using testing::Channels;
using testing::TPieceChannel;
using TVersion = std::vector<TPieceChannel>;

constexpr int kRate = 44100;
constexpr int64_t kBlock = TFilter::kBlockFrames;
constexpr int64_t kMaxRange = 30 * kRate / kBlock * kBlock;  // the longest edited range: 30 s
constexpr int32_t kUndoLimit = 20;
constexpr int kCheckEvery = 100;

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 10) : fallback;
}

// The original content: noise that every frame and channel can recompute, so that the model needs no copy.
float Original(int64_t frame, int channel) {
  uint64_t z = static_cast<uint64_t>(frame) * 2 + static_cast<uint64_t>(channel) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(static_cast<double>(z >> 40) / static_cast<double>(1ull << 24) * 1.4 - 0.7);
}

// The document's workers compute with denormals flushed to zero (see CThread); the model, computed on the
// test's thread, must round the same way.
class TFlushDenormals {
 public:
#if defined(__SSE__)
  TFlushDenormals() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | 0x8040);
  }
  ~TFlushDenormals() {
    _mm_setcsr(saved_);
  }

 private:
  unsigned saved_;
#endif
};

int64_t LengthOf(const TVersion& model) {
  return model[0].size();
}

void Equalize(TVersion& model) {
  const int64_t longest = std::max(model[0].size(), model[1].size());
  for (TPieceChannel& ch : model) ch.PadTo(longest);
}

// What the live versions of the document hold on disk: every store's snapshot file and the backing files of
// the file sources their segments refer to.
struct TLiveFiles {
  std::set<std::string> snapshots;
  std::set<std::string> sources;
  int64_t stores = 0;

  void Add(const TLargeFile* store) {
    if (store == nullptr) return;
    ++stores;
    snapshots.insert(store->SnapshotFileName());
    for (int c = 0; c < store->Channels(); ++c) {
      for (const TSegment& segment : store->Segments(c)) {
        if (segment.source->Kind() == TSourceKind::File) sources.insert(segment.source->FileName());
      }
    }
  }
};

class EngineSoakTest : public testing::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    instance_ = std::make_unique<TInstanceFolder>(folder_);
  }
  void TearDown() override {
    Twavefile::ClipboardStore.reset();
    instance_.reset();
    DocumentTest::TearDown();
  }

  int64_t Uniform(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
  int64_t Aligned(int64_t lo, int64_t hi) { return Uniform(lo / kBlock, hi / kBlock) * kBlock; }

  // A range of one block up to 30 s inside [0, length).
  TFrameRange RandomRange(int64_t length) {
    const int64_t start = Aligned(0, length - kBlock);
    return {start, std::min(length, start + Aligned(kBlock, kMaxRange))};
  }

  // Random parameters for the effects the soak runs; the host hands them to every effect its Setup asks for,
  // so that the document's effect and the model's get the same.
  void ChooseEffectParameters() {
    const int64_t a = Uniform(1, 200);
    const int64_t b = Uniform(0, 15);
    const int64_t type = Uniform(0, 6);
    const int64_t frequency = Uniform(20, kRate / 2 - 1);
    const int64_t q = Uniform(1, 100);
    const int64_t gain = Uniform(-30, 30);
    host_.configureEffect = [=](TEffect& effect) {
      if (auto* amplify = dynamic_cast<TAmplify*>(&effect)) amplify->percent = static_cast<int>(a);
      if (auto* normalize = dynamic_cast<TNormalize*>(&effect)) {
        normalize->percent = static_cast<int>(std::min<int64_t>(a, 100));
        normalize->removeDc = b % 2 == 1;
        normalize->independent = b / 8 == 1;
      }
      if (auto* fade = dynamic_cast<TFade*>(&effect)) fade->curve = static_cast<int>(b);
      if (auto* filter = dynamic_cast<TRBJFilter*>(&effect)) {
        filter->type = static_cast<int>(type);
        filter->frequency = static_cast<int>(frequency);
        filter->qPosition = static_cast<int>(q);
        filter->gain = static_cast<int>(gain);
      }
    };
  }

  // Runs `effect` (Setup already done) over [start, end) of the model as the document's effect pass does:
  // blocks of the document's block size read with the unselected channels silent, from the end backwards
  // when `backward`, an analysis pass first for a two-pass effect; the output replaces the range in the
  // selected channels.
  void ApplyToModel(TEffect& effect, TVersion& model, TChannelMask mask, TFrameRange range, bool backward,
                    bool twoPass) {
    const std::vector<int> selected = testing::Selected(mask);
    std::vector<float>& in = in_;
    std::vector<float>& out = out_;
    auto read = [&](int64_t from, int64_t to) {
      std::fill(in.begin(), in.end(), 0.0f);
      for (int c : selected) model[c].Read(from, to, in.data() + c, 2);
    };
    const auto blocks = [&](bool fromEnd, const std::function<void(int64_t)>& use) {
      if (fromEnd) {
        for (int64_t to = range.end; to > range.start;) {
          const int64_t from = std::max(range.start, to - Twavefile::kBlockFrames);
          read(from, to);
          use(to - from);
          to = from;
        }
      } else {
        for (int64_t from = range.start; from < range.end; from += Twavefile::kBlockFrames) {
          const int64_t to = std::min(range.end, from + Twavefile::kBlockFrames);
          read(from, to);
          use(to - from);
        }
      }
    };
    if (twoPass) {
      blocks(false, [&](int64_t frames) { effect.Analyze(in.data(), frames); });
      effect.Prepare();
    }
    Channels produced(2);
    for (auto& ch : produced) ch.reserve(static_cast<size_t>(range.end - range.start));
    auto keep = [&](int64_t frames) {
      for (int c = 0; c < 2; ++c) {
        for (int64_t f = 0; f < frames; ++f) produced[c].push_back(out[static_cast<size_t>(f * 2 + c)]);
      }
    };
    blocks(backward, [&](int64_t frames) { keep(effect.Process(in.data(), out.data(), frames)); });
    keep(effect.Flush(out.data()));
    for (int c : selected) model[c].Splice(range.start, range.end, std::move(produced[c]));
    Equalize(model);
  }

  void CheckContent(const Twavefile& document, const TVersion& model) {
    testing::CheckDocument(document, LengthOf(model), [&](int64_t from, int64_t to, std::vector<float>& out) {
      for (int c = 0; c < 2; ++c) model[c].Read(from, to, out.data() + c, 2);
    });
  }

  // The scratch folder holds exactly the files of the live versions, and every open descriptor beyond the
  // baseline belongs to one of their file sources.
  TLiveFiles CheckFiles(Twavefile& document, int64_t baseDescriptors) {
    TLiveFiles live;
    live.Add(document.Store());
    for (int64_t i = 0; i < document.UndoStack().Count(); ++i) live.Add(document.UndoStack().Peek(i));
    for (int64_t i = 0; i < document.RedoStack().Count(); ++i) live.Add(document.RedoStack().Peek(i));
    live.Add(Twavefile::ClipboardStore.get());
    std::set<std::string> owed = live.snapshots;
    owed.insert(live.sources.begin(), live.sources.end());
    const std::set<std::string> scratch =
        testing::EntriesIn(instance_->Path(), {TInstanceFolder::kLockName, TInstanceFolder::kJournalName});
    EXPECT_EQ(scratch, owed) << "scratch files that no live version refers to, or missing ones";
    EXPECT_EQ(testing::OpenDescriptors(), baseDescriptors + static_cast<int64_t>(live.sources.size()))
        << "open descriptors beyond the live file sources";
    // current + undo + redo + clipboard
    EXPECT_LE(live.stores, 1 + kUndoLimit + TUndoStack::kDefaultLimit + 1);
    return live;
  }

  // Bytes of sample buffers the model's live versions and clip hold; they sit in this process's memory
  // beside the engine's and vary with the edits.
  static int64_t ModelBytes(const std::vector<const TVersion*>& versions, const Channels& clip) {
    std::set<const void*> seen;
    int64_t bytes = 0;
    for (const TVersion* version : versions) {
      for (const TPieceChannel& ch : *version) {
        ch.ForEachBuffer([&](const void* buffer, int64_t size) {
          if (seen.insert(buffer).second) bytes += size;
        });
      }
    }
    for (const auto& ch : clip) bytes += static_cast<int64_t>(ch.capacity() * sizeof(float));
    return bytes;
  }

  std::unique_ptr<TInstanceFolder> instance_;
  std::mt19937_64 rng_;
  // ApplyToModel's blocks: one in, and the up to 192 times longer output an effect may write
  std::vector<float> in_ = std::vector<float>(static_cast<size_t>(Twavefile::kBlockFrames) * 2);
  std::vector<float> out_ = std::vector<float>(static_cast<size_t>(Twavefile::kBlockFrames) * 2 * 192);
};

enum class TStep { Delete, Cut, Copy, Paste, InsertSilence, Mute, Crop, Swap, Effect, Undo, Redo };
// How often each step comes, in the order above.
constexpr int kWeights[] = {8, 6, 6, 12, 8, 6, 2, 4, 24, 14, 10};

constexpr TEffectCommand kEffects[] = {TEffectCommand::ChangeVolume, TEffectCommand::FadeIn,
                                       TEffectCommand::FadeOut,      TEffectCommand::Invert,
                                       TEffectCommand::Reverse,      TEffectCommand::ApplyFilter,
                                       TEffectCommand::Normalize};

TEST_F(EngineSoakTest, RandomEditsEffectsUndosAndRedosStayTrueToTheModelAndBounded) {
  const int64_t steps = EnvNumber("STEPS", 10000);
  const int64_t minutes = EnvNumber("SOAK_MINUTES", 10);
  const uint64_t seed =
      static_cast<uint64_t>(EnvNumber("SOAK_SEED", static_cast<int64_t>(std::random_device{}())));
  rng_.seed(seed);
  std::cout << "engine soak: seed " << seed << " (SOAK_SEED), " << steps << " steps, " << minutes
            << "-minute document, undo limit " << kUndoLimit << std::endl;
  RecordProperty("seed", std::to_string(seed));
  const auto began = std::chrono::steady_clock::now();
  const TFlushDenormals roundLikeTheWorkers;
  // Large blocks straight from and back to the system, so that resident memory follows what is in use
  // rather than what the allocator's heap happens to keep after the model's big buffers are freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);

  const int64_t frames = minutes * 60 * kRate / kBlock * kBlock;
  const int64_t baseDescriptors = testing::OpenDescriptors();
  auto document = MakeFilledDocument(frames, 2, [](int64_t from, int64_t n, float* out) {
    for (int64_t f = 0; f < n; ++f) {
      out[2 * f] = Original(from + f, 0);
      out[2 * f + 1] = Original(from + f, 1);
    }
  });
  document->SetUndoLimit(kUndoLimit);
  TVersion model = {TPieceChannel(frames, [](int64_t f) { return Original(f, 0); }),
                    TPieceChannel(frames, [](int64_t f) { return Original(f, 1); })};
  std::deque<TVersion> undo;
  std::deque<TVersion> redo;
  Channels clip;

  const int64_t warmUp =
      std::max<int64_t>(kCheckEvery, std::min<int64_t>(1000, steps / 3 / kCheckEvery * kCheckEvery));
  int64_t warmResident = -1;
  int64_t warmModelBytes = 0;
  int64_t overviewBytes = 0;
  auto report = [&](const char* when, int64_t step, const TLiveFiles& live, int64_t modelBytes) {
    std::cout << "  " << when << " (step " << step << "): RSS " << testing::ResidentBytes() / 1024 / 1024
              << " MiB (model buffers " << modelBytes / 1024 / 1024 << " MiB), descriptors "
              << testing::OpenDescriptors() << ", scratch files "
              << live.snapshots.size() + live.sources.size() << " (" << live.stores << " stores, "
              << live.sources.size() << " sources), model pieces "
              << model[0].PieceCount() + model[1].PieceCount() << ", length " << LengthOf(model) << std::endl;
  };
  report("start", 0, CheckFiles(*document, baseDescriptors), 0);

  std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
  for (int64_t step = 1; step <= steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step) + ", seed " + std::to_string(seed));
    const int64_t length = LengthOf(model);
    const TChannelMask mask = static_cast<TChannelMask>(Uniform(0, 5) < 4 ? 3 : Uniform(1, 2));
    document->FChannelMask = mask;
    const std::vector<int> selected = testing::Selected(mask);
    TStep kind = static_cast<TStep>(pick(rng_));
    // Keep the length near where it started: shorten a long document, lengthen a short one.
    const bool grows = kind == TStep::InsertSilence || kind == TStep::Paste;
    const bool shrinks = kind == TStep::Delete || kind == TStep::Cut || kind == TStep::Crop;
    if (grows && length > frames + frames / 10) kind = TStep::Delete;
    if (shrinks && length < frames - frames / 10) kind = TStep::InsertSilence;
    const TFrameRange range = RandomRange(length);
    const TSelection selection{true, range.start, range.end - 1};
    TVersion next = model;
    bool edits = true;
    switch (kind) {
      case TStep::Delete:
        document->DeleteSelection(selection);
        for (int c : selected) next[c].Splice(range.start, range.end, {});
        break;
      case TStep::Cut:
      case TStep::Copy:
        clip.clear();
        for (int c : selected) clip.push_back(model[c].Slice(range.start, range.end));
        if (kind == TStep::Copy) {
          document->Copy(selection);
          edits = false;
        } else {
          document->Cut(selection);
          for (int c : selected) next[c].Splice(range.start, range.end, {});
        }
        break;
      case TStep::Paste: {
        if (clip.empty()) continue;
        const auto mode = static_cast<TPasteMode>(Uniform(1, 4));
        Channels pasted = testing::ClipAsPasted(clip, static_cast<int>(selected.size()));
        const int64_t clipLength = static_cast<int64_t>(pasted[0].size());
        if (mode == TPasteMode::Mix) {
          Channels under;
          for (int c : selected) under.push_back(model[c].Slice(range.start, range.start + clipLength));
          testing::MixUnder(pasted, under);
        }
        document->Paste(mode, range);
        const int64_t to = mode == TPasteMode::Insert    ? range.start
                           : mode == TPasteMode::Replace ? range.end
                                                         : range.start + clipLength;
        for (size_t j = 0; j < selected.size(); ++j)
          next[selected[j]].Splice(range.start, to, std::move(pasted[j]));
        break;
      }
      case TStep::InsertSilence: {
        const int64_t n = Aligned(kBlock, kMaxRange);
        host_.insertSilence = {false, "", std::to_string(n)};
        document->InsertSilence(range.start);
        for (int c : selected) next[c].SpliceSilence(range.start, range.start, n);
        break;
      }
      case TStep::Mute:
        document->Mute(selection);
        for (int c : selected) next[c].SpliceSilence(range.start, range.end, range.end - range.start);
        break;
      case TStep::Crop: {
        // keeps all but up to 15 s at either end
        const TFrameRange kept{Aligned(0, kMaxRange / 2), length - Aligned(0, kMaxRange / 2)};
        document->Trim(TSelection{true, kept.start, kept.end - 1});
        for (int c : selected) {
          if (mask == 3) {
            next[c].Splice(kept.end, length, {});
            next[c].Splice(0, kept.start, {});
          } else {
            next[c].SpliceSilence(kept.end, length, length - kept.end);
            next[c].SpliceSilence(0, kept.start, kept.start);
          }
        }
        break;
      }
      case TStep::Swap:
        if (mask != 3) continue;
        document->SwapChannels(selection);
        next[0].Splice(range.start, range.end, model[1].Slice(range.start, range.end));
        next[1].Splice(range.start, range.end, model[0].Slice(range.start, range.end));
        break;
      case TStep::Effect: {
        const TEffectCommand command = kEffects[Uniform(0, std::size(kEffects) - 1)];
        ChooseEffectParameters();
        auto mirror = MakeEffect(command, document->EffectContext(), range.end - range.start);
        const bool ran = RunEffectCommand(*document, command, selection);
        if (!ran) {
          edits = false;
          break;
        }
        ASSERT_TRUE(mirror->Setup(true));
        ApplyToModel(*mirror, next, mask, range, command == TEffectCommand::Reverse,
                     command == TEffectCommand::Normalize);
        break;
      }
      case TStep::Undo:
        document->Undo();
        edits = false;
        if (!undo.empty()) {
          testing::Remember(redo, model, TUndoStack::kDefaultLimit);
          next = std::move(undo.front());
          undo.pop_front();
        }
        break;
      case TStep::Redo:
        document->Redo();
        edits = false;
        if (!redo.empty()) {
          testing::Remember(undo, model, kUndoLimit);
          next = std::move(redo.front());
          redo.pop_front();
        }
        break;
    }
    if (edits) {
      testing::Remember(undo, model, kUndoLimit);
      redo.clear();
    }
    Equalize(next);
    model = std::move(next);
    ASSERT_TRUE(host_.messages.empty()) << host_.messages.front().text;
    host_.effectDialogs.clear();
    ASSERT_EQ(document->Length, LengthOf(model));
    ASSERT_EQ(document->UndoStack().Count(), static_cast<int64_t>(undo.size()));
    ASSERT_EQ(document->RedoStack().Count(), static_cast<int64_t>(redo.size()));

    if (step % kCheckEvery != 0 && step != steps) continue;
    ASSERT_NO_FATAL_FAILURE(CheckContent(*document, model));
    const TLiveFiles live = CheckFiles(*document, baseDescriptors);
    ASSERT_FALSE(HasFailure());
    std::vector<const TVersion*> versions{&model};
    for (const TVersion& v : undo) versions.push_back(&v);
    for (const TVersion& v : redo) versions.push_back(&v);
    const int64_t modelBytes = ModelBytes(versions, clip);
    if (step == warmUp) {
      warmResident = testing::ResidentBytes();
      warmModelBytes = modelBytes;
      overviewBytes = static_cast<int64_t>(document->Overview()->BlockCount() * 2 * sizeof(Tindextype));
      report("after warm-up", step, live, modelBytes);
    } else if (warmResident > 0) {
      // What the engine may hold beyond the warm-up: per version it keeps, an overview and a drawing
      // window, and a fixed allowance for the allocator; the model's own buffers are counted as they are.
      const int64_t stores = 1 + kUndoLimit + TUndoStack::kDefaultLimit + 1;
      const int64_t allowance =
          stores * (overviewBytes + static_cast<int64_t>(TLargeFile::kCacheBytes)) + (48 << 20);
      EXPECT_LE(testing::ResidentBytes(), warmResident + (modelBytes - warmModelBytes) + allowance)
          << "resident memory grew beyond what the kept versions explain";
    }
    if (step == steps) report("end", step, live, modelBytes);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << "engine soak: " << steps << " steps in " << seconds << " s" << std::endl;

  document.reset();
  Twavefile::ClipboardStore.reset();
  EXPECT_TRUE(
      testing::EntriesIn(instance_->Path(), {TInstanceFolder::kLockName, TInstanceFolder::kJournalName})
          .empty());
  EXPECT_EQ(testing::OpenDescriptors(), baseDescriptors);
}

}  // namespace
}  // namespace sonvale
