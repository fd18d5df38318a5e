#include "qtfuzz.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace sonvale::fuzz {

const TFuzzFolder& StartQt() {
  static const TFuzzFolder folder;
  // Made once and never destroyed: at exit Qt's own globals may go before a static application would, and
  // destroying it then crashes.
  static QApplication* app = nullptr;
  if (!app) {
    const QByteArray root = QByteArray::fromStdString(folder.Path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(QString::fromUtf8(root + "/runtime"));
    QFile::setPermissions(QString::fromUtf8(root + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Qt's warnings about what it cannot read in an input say nothing the checks do not, and slow a run down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QDir().mkpath(QString::fromUtf8(root + "/tmp"));
    static int argc = 1;
    static char name[] = "sonvale-fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  return folder;
}

}  // namespace sonvale::fuzz

// Every Qt target starts the application before its first input, where libFuzzer and the driver look for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sonvale::fuzz::StartQt();
  return 0;
}
