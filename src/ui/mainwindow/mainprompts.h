// TMainPrompts: every question and message the main window puts to the user, the way TDocumentHost is for a
// document. TDialogPrompts answers them with the real dialogs and boxes; tests hand the window their own
// answers instead (TMainWindow::SetPrompts). User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ui/dialogs/recovery/recoverydialog.h"
#include "ui/document/mdichild.h"

class QWidget;

namespace sonvale {

class TDocumentHost;
class TEncManager;

class TMainPrompts {
 public:
  virtual ~TMainPrompts() = default;

  // The open dialog over `filters`: the chosen files, empty on cancel.
  virtual QStringList AskOpenFiles(const QStringList& filters) = 0;
  // The save dialog over `filters`: the chosen file name (empty on cancel); `filterIndex` (1-based) is
  // preselected and takes the chosen type. `suggested` is the name filled in: a full path opens the dialog
  // in its folder; a bare name (or none) keeps the folder last used.
  virtual QString AskSaveName(const QStringList& filters, int& filterIndex, const QString& suggested) = 0;
  // The file dialog of a label file: an existing one to read (`save` false) or one to write, which it asks
  // before replacing; `suggested` is filled in. The chosen name, empty on cancel.
  virtual QString AskLabelFile(bool save, const QString& suggested) = 0;
  // "This file ... already exists. Overwrite?": true for Yes.
  virtual bool AskOverwrite(const QString& text) = 0;
  // The save question of the closing document window `child`.
  virtual TSaveAnswer AskSave(TMDIChild& child, const QString& text, bool offerNoToAll) = 0;
  // The format of a new document ("Choose audio format"); false on cancel.
  virtual bool AskNewFormat(int& sampleRate, int& channels) = 0;
  // An error that ended a command, or a plain message.
  virtual void ShowError(const QString& text) = 0;
  // "Recover unsaved audio": fills `chosen` with the rows to recover.
  virtual TRecoveryAnswer AskRecovery(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen) = 0;
  // Opens a help file; false when it could not be opened.
  virtual bool OpenHelp(const QString& file) = 0;
};

// The real dialogs and boxes, over `window`. The file dialogs open in the folder last used in this run.
class TDialogPrompts : public TMainPrompts {
 public:
  // `host` asks the new document's format; `encoders` gives the save types' extensions. Both outlive this.
  TDialogPrompts(QWidget& window, TDocumentHost& host, const TEncManager& encoders);

  QStringList AskOpenFiles(const QStringList& filters) override;
  QString AskSaveName(const QStringList& filters, int& filterIndex, const QString& suggested) override;
  QString AskLabelFile(bool save, const QString& suggested) override;
  bool AskOverwrite(const QString& text) override;
  TSaveAnswer AskSave(TMDIChild& child, const QString& text, bool offerNoToAll) override;
  bool AskNewFormat(int& sampleRate, int& channels) override;
  void ShowError(const QString& text) override;
  TRecoveryAnswer AskRecovery(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen) override;
  bool OpenHelp(const QString& file) override;

 private:
  QWidget& window_;
  TDocumentHost& host_;
  const TEncManager& encoders_;
  QString lastFolder_;  // where the file dialogs open: the folder last used in this run
};

}  // namespace sonvale
