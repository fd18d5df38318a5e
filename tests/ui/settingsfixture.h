// A private settings file, data folder and temporary folder for one test: QSettings, the XDG data folder and
// $TMPDIR point into a fresh temporary folder while the fixture lives, and back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>

namespace sonvale {

// Sets an environment variable for as long as it lives and then puts the old value back.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const QString& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    qputenv(name, value.toUtf8());
  }
  ~TScopedEnv() {
    if (old_)
      qputenv(name_, *old_);
    else
      qunsetenv(name_);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> old_;
};

class TSettingsSandbox : public ::testing::Test {
 protected:
  TSettingsSandbox()
      : dataHome_("XDG_DATA_HOME", root_.path() + "/data"), tmpDir_("TMPDIR", root_.path() + "/tmp") {
    QDir().mkpath(root_.path() + "/tmp");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root_.path() + "/config");
  }

  QString Root() const { return root_.path(); }

  // The stored values, read and written directly, the way a hand edit would.
  static void Store(const QString& key, const QVariant& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quillworks", "Sonvale Audio Editor");
    settings.setValue("Settings/" + key, value);
  }
  static void Forget(const QString& key) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quillworks", "Sonvale Audio Editor");
    settings.remove("Settings/" + key);
  }
  static QVariant Stored(const QString& key) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quillworks", "Sonvale Audio Editor");
    return settings.value("Settings/" + key);
  }

 private:
  QTemporaryDir root_;
  TScopedEnv dataHome_;
  TScopedEnv tmpDir_;
};

}  // namespace sonvale
