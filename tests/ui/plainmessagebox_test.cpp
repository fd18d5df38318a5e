// The message boxes that show file names and error texts show them as written: a name that looks like markup
// ("a<b>&c.wav") must neither vanish into a tag nor turn the rest of the text bold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "encoders/encmanager.h"
#include "engine/tempfiles.h"
#include "settingsfixture.h"
#include "ui/dialogs/settings/settingsdialog.h"
#include "ui/dialogs/shell/shortcutsdialog.h"
#include "ui/document/mdichild.h"
#include "ui/host/qthost.h"
#include "ui/mainwindow/mainprompts.h"

namespace sonvale {
namespace {

constexpr const char* kMarkupName = "a<b>&c.wav";

struct TShownBox {
  QString text;
  Qt::TextFormat format;
};

// Notes every message box as it shows and closes it from the event loop, without timers.
class TBoxCatcher : public QObject {
 public:
  TBoxCatcher() { qApp->installEventFilter(this); }
  ~TBoxCatcher() override { qApp->removeEventFilter(this); }
  TBoxCatcher(const TBoxCatcher&) = delete;
  TBoxCatcher& operator=(const TBoxCatcher&) = delete;

  std::vector<TShownBox> shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        shown.push_back({box->text(), box->textFormat()});
        QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

class PlainMessageBoxTest : public TSettingsSandbox {
 protected:
  void SetUp() override {
    SetTempFolder((Root() + "/tmp/").toStdString());
    encoders_.RegisterWriters();
  }
  void TearDown() override { SetTempFolder(""); }

  QWidget window_;
  TQtHost host_{&window_};
  TEncManager encoders_;
};

// Each box that the editor shows by default with a text it was handed.
TEST_F(PlainMessageBoxTest, EveryBoxShowsItsTextAsWritten) {
  struct TCase {
    const char* box;
    std::function<void(const QString& text)> show;
  };
  TShortcutsDialog shortcuts(&window_);
  TSettingsDialog settings({}, {}, &window_);
  TMDIChild child(host_, encoders_, TDocumentWindowSettings{});
  TDialogPrompts prompts(window_, host_, encoders_);
  const std::vector<TCase> cases = {
      {"a document's message",
       [&](const QString& text) { host_.ShowMessage(TMessageKind::Error, "Error", text.toStdString()); }},
      {"the shortcuts dialog's error", [&](const QString& text) { shortcuts.showError(text); }},
      {"the shortcuts dialog's reassign question", [&](const QString& text) { shortcuts.askReassign(text); }},
      {"the settings dialog's error", [&](const QString& text) { settings.showError(text); }},
      {"a closing document's save question", [&](const QString& text) { child.AskSaveBox(text, true); }},
      {"the main window's error", [&](const QString& text) { prompts.ShowError(text); }},
      {"the main window's overwrite question", [&](const QString& text) { prompts.AskOverwrite(text); }},
  };
  const QString text = QString("Can not open %1: <i>not</i> found").arg(kMarkupName);
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.box);
    TBoxCatcher catcher;
    each.show(text);
    ASSERT_EQ(catcher.shown.size(), 1u);
    EXPECT_EQ(catcher.shown[0].format, Qt::PlainText);
    EXPECT_EQ(catcher.shown[0].text, text);
  }
}

// The real path of an error that names a file: Browse to a folder that cannot be made, because a file named
// like markup stands where it would go. The box shows the name as it is on disk.
TEST_F(PlainMessageBoxTest, TheSettingsDialogsFolderErrorShowsTheFileNameLiterally) {
  const QString blocker = Root() + "/" + kMarkupName;
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  TSettingsDialog settings({}, {}, &window_);
  settings.askFolder = [&](const QString&, const QString&) { return blocker + "/temp"; };
  TBoxCatcher catcher;
  settings.BrowseButton()->click();
  ASSERT_EQ(catcher.shown.size(), 1u);
  EXPECT_EQ(catcher.shown[0].format, Qt::PlainText);
  EXPECT_TRUE(catcher.shown[0].text.contains(blocker + "/temp")) << catcher.shown[0].text.toStdString();
}

}  // namespace
}  // namespace sonvale
