// TRecoveryDialog ("Recover unsaved audio"): the documents a program that ended without saving left behind,
// each with its length and the time of its last change, to recover or discard.
//
// The dialog only shows the list and takes the choice; the main window does the recovering. Rows that can
// not be recovered are shown greyed with the reason and can not be checked.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class QPushButton;

namespace sonvale {

struct TRecoveryRow {
  QString name;     // the document's file name, without its folder
  QString path;     // the whole name
  QString length;   // its length as a time
  QString changed;  // the time of its last change
  QString state;    // what comes back, for one that can be recovered ("With 3 undo steps")
  QString problem;  // why it can not be recovered; empty when it can
};

enum class TRecoveryAnswer {
  Recover,  // open the checked documents, discard the rest
  Discard,  // discard every document
  Later     // keep everything for the next start
};

class TRecoveryDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRecoveryDialog(QWidget* parent = nullptr);

  void SetRows(const std::vector<TRecoveryRow>& rows);
  // The rows checked when the dialog closed (indexes into the rows given).
  std::vector<int> Checked() const;
  TRecoveryAnswer Answer() const { return answer_; }

  // Discard asks "Discard ...? This can not be undone." first: true goes on. By default a question box;
  // replaceable so tests answer it.
  std::function<bool(const QString& question)> confirmDiscard;

  QTreeWidget* List() const { return list_; }
  // Under the list: why each file that can not be recovered can not, wrapped to the dialog's width.
  QLabel* Problems() const { return problems_; }
  QPushButton* RecoverButton() const { return recover_; }
  QPushButton* DiscardButton() const { return discard_; }
  QPushButton* LaterButton() const { return later_; }

 protected:
  // Opens centred over the main window, which may have been placed anywhere by the time a crash is found.
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();

  QTreeWidget* list_;
  QLabel* problems_;
  QPushButton* recover_;
  QPushButton* discard_;
  QPushButton* later_;
  TRecoveryAnswer answer_ = TRecoveryAnswer::Later;
};

}  // namespace sonvale
