// One editor per user and display: a second start of the real editor program hands its files to the running
// editor (here the test's window) and ends; a socket file left by a dead editor answers no one and is
// taken over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "mainwindowfixture.h"
#include "settingsfixture.h"
#include "ui/mainwindow/singleinstance.h"

namespace sonvale {
namespace {

class SingleInstanceTest : public MainWindowTest {
 protected:
  SingleInstanceTest() : runtime_("XDG_RUNTIME_DIR", Root() + "/run"), display_("DISPLAY", ":77") {
    QDir().mkpath(Root() + "/run");
    QFile::setPermissions(Root() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qunsetenv("WAYLAND_DISPLAY");
  }

  // What an editor that died leaves: a socket file nobody listens on.
  static void LeaveDeadSocket(const QString& path) {
    ASSERT_EQ(
        QProcess::execute("python3",
                          {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path}),
        0);
    ASSERT_TRUE(QFileInfo::exists(path));
  }

  TScopedEnv runtime_;
  TScopedEnv display_;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFilesToTheRunningEditorWhichShowsItself) {
  const QString name = InstanceSocketName();
  EXPECT_TRUE(name.startsWith(Root() + "/run/sonvale-")) << name.toStdString();
  EXPECT_TRUE(name.endsWith("-_77")) << name.toStdString();

  // A dead editor's socket: no one takes the files, and the next editor listens in its place.
  LeaveDeadSocket(name);
  EXPECT_FALSE(HandOverToRunning(name, {tone_}));
  TInstanceServer server;
  QObject::connect(&server, &TInstanceServer::filesReceived, window_.get(),
                   [this](const QStringList& files) { window_->ReceiveHandOver(files); });
  ASSERT_TRUE(server.Listen(name));
  window_->showMinimized();
  Settle();

  // The second start is the editor program itself, given a name relative to where it was started.
  QProcess second;
  second.setWorkingDirectory(Root() + "/audio");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", Root());
  second.setProcessEnvironment(env);
  second.start(SONVALE_EDITOR, {"tone.wav"});
  ASSERT_TRUE(second.waitForStarted());
  const bool ended = RunUntil([&] { return second.state() == QProcess::NotRunning; });
  if (!ended) {
    second.kill();
    second.waitForFinished();
  }
  ASSERT_TRUE(ended) << "the second start ran on as an editor of its own";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(RunUntil([this] { return !window_->Children().isEmpty(); }));
  EXPECT_EQ(QString::fromStdString(window_->Children()[0]->Document().FileName), tone_);
  EXPECT_FALSE(window_->isMinimized());
}

}  // namespace
}  // namespace sonvale
