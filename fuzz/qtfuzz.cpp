#include "qtfuzz.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace sonvale::fuzz {

const TFuzzFolder& StartQt() {
  static const TFuzzFolder folder;
  static std::unique_ptr<QApplication> app;
  if (!app) {
    const QByteArray root = QByteArray::fromStdString(folder.Path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("TMPDIR", root + "/tmp");
    QDir().mkpath(QString::fromUtf8(root + "/tmp"));
    static int argc = 1;
    static char name[] = "sonvale-fuzz";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  return folder;
}

}  // namespace sonvale::fuzz
