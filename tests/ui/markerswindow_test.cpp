// The Markers window in the editor: it lists the active document's markers and regions and follows every
// change of them (an edit, undo, the scale mode, another window, no window); a double-click or Enter jumps,
// an edited name renames, Delete and the Remove button remove, each as one undoable change.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "mainwindowfixture.h"
#include "ui/dialogs/shell/markerswindow.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

// A point at a quarter second, a region over the middle fifth and a point near the end of the one-second
// tone (48000 frames).
TMarkerList ThreeMarkers() {
  return TMarkerList({{12000, 12000, "Intro"}, {24000, 33600, "Song"}, {45600, 45600, "Outro"}});
}

class MarkersWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    child_ = Open(tone_);
    ASSERT_NE(child_, nullptr);
    ASSERT_TRUE(child_->Document().SetMarkers(ThreeMarkers(), TUndoOperation::EditMarkers));
    Settle();
    Act("MarkersWindowAction").trigger();
    Settle();
    markers_ = &window_->MarkersWindow();
    ASSERT_TRUE(markers_->isVisible());
    table_ = markers_->Table();
  }

  TMDIChild* Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    if (child == nullptr || !RunUntil([child] { return child->Document().Ready.load(); })) return nullptr;
    Settle();
    return child;
  }

  // Runs `command` on the active document and waits for the operation it started to end.
  void RunCommand(const char* command) {
    Act(command).trigger();
    ASSERT_TRUE(RunUntil([this] { return child_->Document().Ready.load(); }));
    Settle();
  }

  // The table's rows as "name|position|length".
  QStringList Rows() const {
    QStringList rows;
    for (int row = 0; row < table_->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < table_->columnCount(); ++column)
        cells << (table_->item(row, column) != nullptr ? table_->item(row, column)->text() : "<none>");
      rows << cells.join('|');
    }
    return rows;
  }

  QPoint CellCentre(int row, int column) const {
    return table_->visualRect(table_->model()->index(row, column)).center();
  }

  void SelectRows(std::initializer_list<int> rows) {
    table_->clearSelection();
    for (const int row : rows)
      table_->selectionModel()->select(table_->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Settle();
  }

  TMDIChild* child_ = nullptr;
  TMarkersWindow* markers_ = nullptr;
  QTableWidget* table_ = nullptr;
};

TEST_F(MarkersWindowTest, ListsTheMarkersAndFollowsTheScaleAnEditAndUndo) {
  EXPECT_EQ(Rows(),
            QStringList({"Intro|00:00:00.250|", "Song|00:00:00.500|00:00:00.200", "Outro|00:00:00.950|"}));
  EXPECT_TRUE(table_->isEnabled());

  Act("SmplScalesAction").trigger();
  Settle();
  EXPECT_EQ(Rows(), QStringList({"Intro|12000|", "Song|24000|9600", "Outro|45600|"}));
  Act("MsScalesAction").trigger();
  Settle();

  // Deleting the first tenth of a second moves every marker 4800 frames to the left.
  child_->View().SetSelectionNotify(true, 0, 4799);
  RunCommand("DeleteAction");
  EXPECT_EQ(Rows(),
            QStringList({"Intro|00:00:00.150|", "Song|00:00:00.400|00:00:00.200", "Outro|00:00:00.850|"}));

  RunCommand("UndoAction");
  EXPECT_EQ(Rows(),
            QStringList({"Intro|00:00:00.250|", "Song|00:00:00.500|00:00:00.200", "Outro|00:00:00.950|"}));
  // Undoing the markers themselves empties the list.
  RunCommand("UndoAction");
  EXPECT_TRUE(Rows().isEmpty());
  RunCommand("RedoAction");
  EXPECT_EQ(Rows().size(), 3);
}

TEST_F(MarkersWindowTest, FollowsTheActiveWindowAndShowsNothingWithoutOne) {
  const QString second = Root() + "/audio/second.wav";
  WriteTone(second);
  TMDIChild* other = Open(second);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(window_->ActiveChild(), other);
  EXPECT_TRUE(Rows().isEmpty());
  ASSERT_TRUE(other->Document().SetMarkers(TMarkerList({{100, 100, "Other"}}), TUndoOperation::AddMarker));
  Settle();
  EXPECT_EQ(Rows(), QStringList({"Other|00:00:00.002|"}));

  child_->showNormal();
  window_->findChild<QMdiArea*>()->setActiveSubWindow(child_);
  Settle();
  EXPECT_EQ(Rows().size(), 3);

  answers_ = {TSaveAnswer::No, TSaveAnswer::No};
  Act("CloseAll").trigger();
  Settle();
  ASSERT_TRUE(window_->Children().isEmpty());
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_FALSE(table_->isEnabled());
  EXPECT_FALSE(markers_->RemoveButton()->isEnabled());
}

// A row number names another marker once rows come or go before it: the selection does not stay on it then,
// while a rename leaves every row, and the selection, in place.
TEST_F(MarkersWindowTest, TheSelectionStaysOnlyWhileTheRowsStayInPlace) {
  Twavefile& document = child_->Document();
  SelectRows({1});
  TMarkerList renamed = document.Markers();
  renamed.Replace(1, {24000, 33600, "Chorus"});
  ASSERT_TRUE(document.SetMarkers(renamed, TUndoOperation::RenameMarker));
  Settle();
  ASSERT_EQ(table_->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(table_->selectionModel()->selectedRows()[0].row(), 1);

  TMarkerList added = document.Markers();
  added.Add({100, 100, "Earlier"});
  ASSERT_TRUE(document.SetMarkers(added, TUndoOperation::AddMarker));
  Settle();
  EXPECT_EQ(Rows().size(), 4);
  EXPECT_TRUE(table_->selectionModel()->selectedRows().isEmpty());
  EXPECT_FALSE(markers_->RemoveButton()->isEnabled());
}

TEST_F(MarkersWindowTest, ADoubleClickOrEnterJumpsToTheMarker) {
  TWaveView& view = child_->View();
  // Zoomed in on the start, so that the last marker is out of sight until the jump.
  view.SetViewRange(0, 999, 1000);
  Settle();

  // A double-click as the mouse makes it: a click, then the second press that makes it double.
  QTest::mouseClick(table_->viewport(), Qt::LeftButton, {}, CellCentre(1, TMarkersWindow::kPositionColumn));
  QTest::mouseDClick(table_->viewport(), Qt::LeftButton, {}, CellCentre(1, TMarkersWindow::kPositionColumn));
  Settle();
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelStart(), 24000);
  EXPECT_EQ(view.SelEnd(), 33599);
  EXPECT_EQ(view.CursorPos(), 24000);
  EXPECT_LE(view.ViewStart(), 24000);
  EXPECT_TRUE(window_->SelectionBox().isChecked()) << "the bottom panel shows the region's selection";

  table_->setCurrentCell(2, TMarkersWindow::kNameColumn);
  table_->setFocus();
  QTest::keyClick(table_, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(view.HasSelection());
  EXPECT_EQ(view.CursorPos(), 45600);
  EXPECT_LE(view.ViewStart(), 45600);
  EXPECT_GE(view.ViewEnd(), 45600);
  EXPECT_TRUE(markers_->isVisible()) << "Enter is the table's, not a button's that would close the window";
}

TEST_F(MarkersWindowTest, AnEditedNameRenamesTheMarkerAsOneUndoableChange) {
  table_->setFocus();
  table_->setCurrentCell(1, TMarkersWindow::kNameColumn);
  QTest::keyClick(table_, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "F2 edits the name";
  editor->selectAll();
  QTest::keyClicks(editor, "Chorus");
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();

  Twavefile& document = child_->Document();
  EXPECT_EQ(document.Markers()[1], (TMarker{24000, 33600, "Chorus"}));
  EXPECT_EQ(document.UndoOperation(), TUndoOperation::RenameMarker);
  EXPECT_EQ(table_->item(1, TMarkersWindow::kNameColumn)->text(), "Chorus");

  RunCommand("UndoAction");
  EXPECT_EQ(document.Markers()[1].name, "Song");
  EXPECT_EQ(table_->item(1, TMarkersWindow::kNameColumn)->text(), "Song");

  // The position and length are not the user's to type.
  EXPECT_FALSE(table_->item(1, TMarkersWindow::kPositionColumn)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(table_->item(1, TMarkersWindow::kLengthColumn)->flags() & Qt::ItemIsEditable);
}

TEST_F(MarkersWindowTest, DeleteAndRemoveTakeOutTheSelectedRowsAsOneChange) {
  Twavefile& document = child_->Document();
  SelectRows({0, 2});
  table_->setFocus();
  QTest::keyClick(table_, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(document.Markers(), TMarkerList({{24000, 33600, "Song"}}));
  EXPECT_EQ(document.UndoOperation(), TUndoOperation::EditMarkers);
  EXPECT_EQ(Rows(), QStringList({"Song|00:00:00.500|00:00:00.200"}));

  SelectRows({0});
  ASSERT_TRUE(markers_->RemoveButton()->isEnabled());
  markers_->RemoveButton()->click();
  Settle();
  EXPECT_TRUE(document.Markers().Empty());
  EXPECT_EQ(document.UndoOperation(), TUndoOperation::DeleteMarker);
  EXPECT_FALSE(markers_->RemoveButton()->isEnabled()) << "nothing left to remove";

  // One undo brings back each removal whole.
  RunCommand("UndoAction");
  EXPECT_EQ(document.Markers().Size(), 1u);
  RunCommand("UndoAction");
  EXPECT_EQ(document.Markers(), ThreeMarkers());
  EXPECT_EQ(Rows().size(), 3);
}

}  // namespace
}  // namespace sonvale
