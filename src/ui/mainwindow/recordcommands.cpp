// TMainWindow: the Record command and the recording session behind it.
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/recordsession.h"

#include "engine/wavfile.h"

namespace sonvale {

void TMainWindow::ConnectRecordCommands() {
  On(TCommand::RecordAction, [this] { RecordSession().Show(); });
}

// Made on first call and kept in record_, so every later Record command reaches the same panel,
// device and take.
TRecordSession& TMainWindow::RecordSession() {
  if (!record_) {
    TRecordSession::THooks hooks;
    hooks.activeChild = [this] { return ActiveChild(); };
    // Gives an empty untitled window of the take's rate and channels, for takes recorded into a
    // new document.
    hooks.newChild = [this](int rate, int channels) {
      const QString name = NextUntitledName();
      return AddChild(name, [name, rate, channels](Twavefile& doc) {
        doc.NewEmpty(name.toStdString(), rate, static_cast<uint16_t>(channels));
      });
    };
    hooks.showMessage = [this](const QString& text) { prompts_->ShowError(text); };
    hooks.stateChanged = [this] { UpdateActions(); };
    record_ = std::make_unique<TRecordSession>(*this, std::move(hooks));
  }
  return *record_;
}

bool TMainWindow::Recording() const {
  // False before the first Record command, since only RecordSession makes record_.
  return record_ && record_->Recording();
}

}  // namespace sonvale
