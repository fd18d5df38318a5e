// sonvale: the editor's main(): the application, this run's temporary folder, the main window, the files
// named on the command line, or the hand-over of those files to the editor already running.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "engine/instancefolder.h"
#include "engine/recovery.h"
#include "engine/tempfiles.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/singleinstance.h"
#include "ui/settings/settings.h"

using namespace sonvale;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(kProductName);
  QApplication::setOrganizationName("Quillworks");
  QApplication::setApplicationDisplayName(kProductName);
  QApplication::setDesktopFileName(SONVALE_APP_ID);
  // Files opened from the file manager or the command line go to the editor this user already runs on
  // this display, which shows itself; this start then ends. The names are made whole here, where they
  // were given.
  QStringList files;
  for (const QString& argument : QApplication::arguments().mid(1))
    files << QFileInfo(argument).absoluteFilePath();
  const QString instance = InstanceSocketName();
  if (HandOverToRunning(instance, files)) return 0;
  try {
    // The window loads the settings, which name the temporary folder; this run's own folder goes below it,
    // after the folders that killed runs left behind with nothing unsaved are gone. It outlives every
    // document.
    auto window = std::make_unique<TMainWindow>();
    SetTempFolder(config.tempfolder.toStdString());
    const std::string base = TempBaseFolder();
    SweepDeadInstances(base);
    std::optional<TInstanceFolder> folder(std::in_place, base);
    // Runs that died with unsaved work left their folders; they are offered once the window shows.
    window->SetRecoverable(TDeadInstance::ClaimWithJournals(base, folder->Name()));

    window->SetStartupFiles(files);
    TInstanceServer server;
    QObject::connect(&server, &TInstanceServer::filesReceived, window.get(),
                     [&window](const QStringList& handed) { window->ReceiveHandOver(handed); });
    server.Listen(instance);
    window->show();
    const int status = QApplication::exec();
    window.reset();
    folder.reset();
    return status;
  } catch (const std::exception& e) {
    ExecPlainMessageBox(QMessageBox::Critical, kProductName, QString::fromUtf8(e.what()), QMessageBox::Ok,
                        nullptr);
    return 1;
  }
}
