// The command line's answers to effect and writer dialogs: one for every effect and writer kind, found by the
// object's class, and each operation's values reaching the effect its command makes.
#include <gtest/gtest.h>

#include <typeindex>

#include "cli/cliargs.h"
#include "effects/dynamicseffects.h"
#include "cli/effectoptions.h"
#include "encoders/encmanager.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "encoders/flacformat.h"
#include "effects/freqanalyzer.h"
#include "encoders/mp3format.h"
#include "testhost.h"
#include "effects/volumeeffects.h"
#include "cli/writeroptions.h"

namespace sonvale::cli {
namespace {

// Fixture for building effects. It holds one test host that every context shares, and `Context`
// can give those contexts a sample rate other than 44100.
class EffectKindsTest : public ::testing::Test {
 protected:
  // The rate can be overridden so that a value valid on its own can be shown to fail against a
  // slower document, as the 16000 Hz case below does.
  TEffectContext Context(int32_t sampleRate = 44100) { return {sampleRate, 2, 0.5f, host_}; }
  testing::TTestHost host_;
};

// Each command in kEffectCommands makes its effect, and the answer table must find an entry by
// that object's dynamic type. The frequency analyzer is built directly, from a spectrum it refers
// to, and is checked on its own.
TEST_F(EffectKindsTest, EveryEffectKindHasAnAnswer) {
  for (TEffectCommand command : kEffectCommands) {
    const std::unique_ptr<TEffect> effect = MakeEffect(command, Context(), 1000);
    EXPECT_NE(EffectAnswers().Find(*effect), nullptr)
        << "no command-line answer for " << typeid(*effect).name() << " (command "
        << static_cast<int>(command) << ")";
  }
  TSpectrum spectrum;
  const TFrequencyAnalyzer analyzer(Context(), spectrum);
  EXPECT_NE(EffectAnswers().Find(analyzer), nullptr);
}

// Every command must be named by exactly one operation. That operation's `kind` must equal the
// dynamic type of the effect the command makes, and its arity must match the answer found for that
// effect.
TEST_F(EffectKindsTest, EveryCommandHasOneOperationForTheEffectItMakes) {
  for (TEffectCommand command : kEffectCommands) {
    int operations = 0;
    for (const auto& [name, operation] : EffectOperations()) {
      if (operation.command != command) continue;
      ++operations;
      const std::unique_ptr<TEffect> effect = MakeEffect(command, Context(), 1000);
      EXPECT_EQ(operation.kind, std::type_index(typeid(*effect))) << name;
      EXPECT_EQ(operation.arity, EffectAnswers().Find(*effect)->arity) << name;
      // Looking an operation up by name must return the address of the table's own entry.
      EXPECT_EQ(FindEffectOperation(name), &operation);
    }
    EXPECT_EQ(operations, 1) << "command " << static_cast<int>(command);
  }
  // An unknown option name gives nullptr rather than throwing.
  EXPECT_EQ(FindEffectOperation("--no-such-effect"), nullptr);
}

TEST_F(EffectKindsTest, AnOperationsValuesReachTheEffectItsCommandMakes) {
  struct Case {
    const char* name;
    TArgsList values;
    std::function<void(TEffect&)> check;
  };
  // Each case gives an option name, its raw values and a check on the made effect. The numbers
  // show scaling: filter Q "2" becomes qPosition 20, and limiter values 10, -1, -3.5 become 100,
  // -10, -35, each times ten. A peak filter becomes type 4.
  const Case cases[] = {
      {"--volume", {"50"}, [](TEffect& e) { EXPECT_EQ(dynamic_cast<TAmplify&>(e).percent, 50); }},
      {"--normalize",
       {"80", "--independent"},
       [](TEffect& e) {
         const auto& n = dynamic_cast<TNormalize&>(e);
         EXPECT_EQ(n.percent, 80);
         EXPECT_FALSE(n.removeDc);
         EXPECT_TRUE(n.independent);
       }},
      {"--fade-out", {"3"}, [](TEffect& e) { EXPECT_EQ(dynamic_cast<TFade&>(e).curve, 3); }},
      {"--filter",
       {"peak", "1000", "2", "-6"},
       [](TEffect& e) {
         const auto& f = dynamic_cast<TRBJFilter&>(e);
         EXPECT_EQ(f.type, 4);
         EXPECT_EQ(f.frequency, 1000);
         EXPECT_EQ(f.qPosition, 20);
         EXPECT_EQ(f.gain, -6);
       }},
      {"--limiter",
       {"10", "-1", "-3.5"},
       [](TEffect& e) {
         EXPECT_EQ(dynamic_cast<TLimiter&>(e).positions, (std::array<int, 3>{100, -10, -35}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TEffectOperation* operation = FindEffectOperation(c.name);
    ASSERT_NE(operation, nullptr);
    // Parsing needs no effect. It yields a setter that is applied only after the command has made
    // a fresh effect.
    const TEffectSetter set = operation->parse(c.values);
    ASSERT_TRUE(set);
    const std::unique_ptr<TEffect> effect = MakeEffect(operation->command, Context(), 1000);
    set(*effect);
    c.check(*effect);
  }
}

// Range and name errors surface as EUsage from `parse`. Errors that depend on the document's rate
// surface as EUsage only when the setter runs. A setter given the wrong effect kind throws
// std::logic_error instead.
TEST_F(EffectKindsTest, ValuesAreCheckedWhenReadAndAgainstTheDocumentWhenSet) {
  EXPECT_THROW(FindEffectOperation("--volume")->parse({"201"}), EUsage);
  EXPECT_THROW(FindEffectOperation("--fade-in")->parse({"no-such-curve"}), EUsage);
  // 10 kHz is a valid filter frequency, but not for a document at 16 kHz.
  const TEffectSetter set = FindEffectOperation("--filter")->parse({"lowpass", "10000", "1", "0"});
  const std::unique_ptr<TEffect> filter = MakeEffect(TEffectCommand::ApplyFilter, Context(16000), 1000);
  EXPECT_THROW(set(*filter), EUsage);
  // A setter handed an effect of another kind is a mistake in the program, not silently ignored.
  const std::unique_ptr<TEffect> amplify = MakeEffect(TEffectCommand::ChangeVolume, Context(), 1000);
  EXPECT_THROW(set(*amplify), std::logic_error);
}

// Each writer class the manager registers is instantiated with a path it never writes to. The
// command-line answer is found by the writer's dynamic type and must name a format and the options
// it accepts.
TEST(WriterKinds, EveryWriterTheManagerListsHasAnAnswer) {
  TEncManager encoders;
  encoders.RegisterWriters();
  ASSERT_GT(encoders.Count(), 0);
  for (int i = 0; i < encoders.Count(); ++i) {
    const TWriterClass& writerClass = encoders.ClassAt(i);
    const std::unique_ptr<TAudioWriter> writer =
        writerClass.create(::testing::TempDir() + "never-written." + writerClass.extension);
    ASSERT_NE(writer, nullptr) << writerClass.extension;
    const TWriterAnswer* answer = WriterAnswers().Find(*writer);
    ASSERT_NE(answer, nullptr) << "no command-line answer for ." << writerClass.extension << " writers";
    EXPECT_FALSE(answer->format.empty());
    EXPECT_FALSE(answer->accepted.empty());
  }
}

TEST(WriterKinds, OptionsReachTheWriterTheyApplyTo) {
  TFLACWriter flac(::testing::TempDir() + "never-written.flac");
  std::string problem;
  // An empty value, as for "non-subset", passes a flag that takes no argument.
  ASSERT_TRUE(ApplyWriterOptions(flac, {{"level", "7"}, {"non-subset", ""}}, problem)) << problem;
  EXPECT_EQ(flac.level, 7);
  EXPECT_TRUE(flac.nonSubset);

  // On a refusal the function returns false and leaves the explanation in `problem`. For an
  // unknown option it lists the options accepted; for a bad level it lists the levels offered, 0
  // to 8 here.
  EXPECT_FALSE(ApplyWriterOptions(flac, {{"crc", ""}}, problem));
  EXPECT_EQ(problem, "--crc does not apply to FLAC files; they take --bits, --level, --non-subset");
  EXPECT_FALSE(ApplyWriterOptions(flac, {{"level", "9"}}, problem));
  EXPECT_EQ(problem, "--level 9 is not offered for FLAC files; it offers 0, 1, 2, 3, 4, 5, 6, 7, 8");
}

}  // namespace
}  // namespace sonvale::cli
