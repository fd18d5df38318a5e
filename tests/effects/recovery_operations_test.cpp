// Recovery after every operation the editor's commands run, mono and stereo: a program makes a document,
// runs the operation with a history around it and is killed; a later run must offer the document as
// recoverable and bring back every version of its history sample for sample.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/instancefolder.h"
#include "killedchild.h"
#include "operationscenario.h"
#include "engine/recovery.h"
#include "storefixture.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

// A row: the channels of the document and the operation's name.
struct TRow {
  // Channel count of the document, 1 or 2.
  int channels;
  std::string operation;
};

// Lets GoogleTest print a row as "channels:operation", e.g. "2:swap".
void PrintTo(const TRow& row, std::ostream* out) {
  *out << row.channels << ":" << row.operation;
}

// Builds one row per operation for mono and for stereo; operations marked stereoOnly get only the
// stereo row.
std::vector<TRow> Rows() {
  std::vector<TRow> rows;
  for (const int channels : {1, 2}) {
    for (const testing::TOperationCase& operation : testing::OperationCases()) {
      if (!operation.stereoOnly || channels == 2) rows.push_back({channels, operation.name});
    }
  }
  return rows;
}

class RecoveryOperationsTest : public ::testing::TestWithParam<TRow> {
 protected:
  void SetUp() override {
    // mkdtemp replaces XXXXXX in place, giving each test its own folder to use as the temporary
    // folder and recovery base.
    std::string pattern = (fs::temp_directory_path() / "sonvale-recovery-ops-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern + "/";
    SetTempFolder(base_);
    encoders_.RegisterWriters();
  }
  void TearDown() override {
    // Clears the temporary folder setting before removing the test's folder.
    SetTempFolder("");
    fs::remove_all(base_);
  }

  static void ExpectSameVersion(Twavefile& recovered, Twavefile& expected) {
    // Length and channels are asserted first, since the sample comparison below is only meaningful
    // when they match.
    ASSERT_EQ(recovered.Length, expected.Length);
    ASSERT_EQ(recovered.Channels, expected.Channels);
    EXPECT_EQ(recovered.SampleRate, expected.SampleRate);
    EXPECT_EQ(ReadAll(*recovered.Store()), ReadAll(*expected.Store()));
    EXPECT_EQ(recovered.Metadata(), expected.Metadata());
    EXPECT_EQ(recovered.AudioAltered(), expected.AudioAltered());
  }

  // Recovers the one document a killed child left and walks its whole history beside the model.
  void RecoverAndCompare(int channels, const testing::TOperationCase& operation) {
    // Runs the child with the base folder and "channels:name", waits for it to print READY, then
    // kills it.
    testing::RunAndKill(SONVALE_OPERATION_CHILD, base_, std::to_string(channels) + ":" + operation.name,
                        "READY");
    testing::TTestHost modelHost;
    // The model is built with its journal off in a separate host, and given the same history as
    // the child.
    auto expected = testing::MakeOperationDocument(modelHost, encoders_, channels, false);
    testing::RunOperationHistory(*expected, operation);

    const TInstanceFolder own(base_);
    // Claims the instances in the base with journals, leaving out this process's own folder name;
    // exactly one, with one document, is expected.
    auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
    ASSERT_EQ(dead.size(), 1u);
    ASSERT_EQ(dead[0]->Entries().size(), 1u);
    const TRecoveryEntry& entry = dead[0]->Entries()[0];
    // An empty problem string means the entry is recoverable.
    ASSERT_EQ(entry.problem, "");
    EXPECT_EQ(entry.undoLevels, expected->UndoStack().Count());
    EXPECT_EQ(entry.redoLevels, expected->RedoStack().Count());

    testing::TTestHost host;
    Twavefile recovered(host, encoders_);
    // The undo limit of 20 matches the one MakeOperationDocument sets for the child.
    recovered.SetUndoLimit(20);
    recovered.EnableJournal();
    recovered.Recover(*dead[0], 0);
    ASSERT_FALSE(recovered.LoadFailed);
    ExpectSameVersion(recovered, *expected);
    ASSERT_EQ(recovered.UndoStack().Count(), expected->UndoStack().Count());
    ASSERT_EQ(recovered.RedoStack().Count(), expected->RedoStack().Count());
    // Redo first, so the version on the redo stack is checked, then every undo level back to the
    // start, side by side with the model.
    recovered.Redo();
    expected->Redo();
    ExpectSameVersion(recovered, *expected);
    while (!expected->UndoStack().IsEmpty()) {
      ASSERT_FALSE(recovered.UndoStack().IsEmpty());
      recovered.Undo();
      expected->Undo();
      ExpectSameVersion(recovered, *expected);
    }
    EXPECT_TRUE(recovered.UndoStack().IsEmpty());
    // Removes the dead instance's files once recovered.
    dead[0]->Remove();
  }

  std::string base_;
  TEncManager encoders_;
};

TEST_P(RecoveryOperationsTest, ComesBackWithItsHistory) {
  for (const testing::TOperationCase& operation : testing::OperationCases()) {
    // Finds the operation by the row's name; an unknown name fails the test.
    if (operation.name == GetParam().operation) return RecoverAndCompare(GetParam().channels, operation);
  }
  FAIL() << "no operation " << GetParam().operation;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, RecoveryOperationsTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<TRow>& row) {
                           // Builds test names such as Stereo_paste_insert; hyphens are replaced
                           // because GoogleTest parameter names accept only letters, digits and
                           // underscores.
                           std::string name =
                               (row.param.channels == 1 ? "Mono_" : "Stereo_") + row.param.operation;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace sonvale
