// TVersionCheck: finds out whether a newer version of the editor is published and offers to download it.
//
// The published version comes from the update server over HTTPS, on a thread of its own
// (https://<server>/pad/getpad.php?pad=/sonvale/sonvale.xml&field=version, answered with the version as plain
// text); the result is reported on the user-interface thread:
//   - no answer (network failure, refused certificate, time-out, empty answer) or a dotted answer that does
//     not read as a version: "Could not download file version information from: " + line break + the
//     description address, on silent checks too;
//   - a newer version: the offer to download it; Yes opens the download address in the default browser;
//   - otherwise (also an answer without a '.'), on an interactive check only: "You already have the latest
//     version ... of this program".
//
// How the main window uses it (one checker for the whole run, made and used on the user-interface thread;
// #include "ui/update/versioncheck.h"):
//
//   // member: std::unique_ptr<TVersionCheck> versionCheck_;
//   // in the constructor, after LoadSettings:
//   versionCheck_ = std::make_unique<TVersionCheck>(
//       TUpdateAddresses{config.updateserver, config.updatedownload, config.updatesite}, this);
//   if (config.updates) versionCheck_->CheckNow(false);  // silent; does nothing without a server
//   // the Help menu's "Check for updates..." and the About dialog's "Check updates..." link:
//   versionCheck_->CheckNow(true);
//   // close: destroy it (versionCheck_.reset()) before the window goes; it waits for a running check.
//
// Everything here runs on the user-interface thread (the thread that made the checker) except the download.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "ui/update/buildversion.h"
#include "ui/common/uicallqueue.h"
#include "ui/update/versiondownload.h"

class QWidget;

namespace sonvale {

// The update settings (TConfig's updateserver, updatedownload and updatesite).
struct TUpdateAddresses {
  QString server;    // host or host:port of the update server; empty = no update check
  QString download;  // opened in the browser on Yes; empty = https://<server>/downloads/
  QString site;      // the web site's name in the offer; empty = the server's host name
};

// The interactive check's answer when the build and the settings name no update server (shown translated,
// with the product's name for %1).
inline constexpr const char* kNoUpdateServerText = QT_TRANSLATE_NOOP(
    "sonvale::TVersionCheck", "No update server is configured, so %1 can not check for a newer version.");

class TVersionCheck : public QObject {
  Q_OBJECT

 public:
  // Shows a message box and returns the button chosen. The caption is the program's name.
  using TShowMessage = std::function<QMessageBox::StandardButton(QMessageBox::Icon icon, const QString& text,
                                                                 QMessageBox::StandardButtons buttons)>;
  using TOpenAddress = std::function<void(const QUrl& address)>;

  // `window` parents the message boxes (may be nullptr). `ownVersion` is the version compared with the
  // published one; when it is empty or not a version, a successful check reports nothing about versions.
  explicit TVersionCheck(TUpdateAddresses addresses, QWidget* window = nullptr,
                         QString ownVersion = QString::fromLatin1(kBuildVersion));
  // Waits for a running check; its report is dropped (the window it would show over is going).
  ~TVersionCheck() override;
  TVersionCheck(const TVersionCheck&) = delete;
  TVersionCheck& operator=(const TVersionCheck&) = delete;

  // Starts a check; `interactive` also confirms an up-to-date program. A check still running is waited for
  // and reported first, blocking the caller until then. Without a server: nothing, or on an interactive
  // check kNoUpdateServerText.
  void CheckNow(bool interactive);

  bool Configured() const { return !addresses_.server.isEmpty(); }
  // "https://<server>/sonvale/sonvale.xml": named in the failure message; its path is what is asked for.
  QString DescriptionAddress() const;
  // The address asked for the version.
  QUrl RequestAddress() const;
  QUrl DownloadAddress() const;
  QString SiteName() const;
  const QString& OwnVersion() const { return ownVersion_; }

  // Replaceable, so that tests answer the boxes and open no browser. Defaults: a modal QMessageBox over the
  // window; QDesktopServices::openUrl.
  TShowMessage showMessage;
  TOpenAddress openAddress;
  // Authorities trusted besides the system's, and the time a silent transfer may take (tests).
  QList<QSslCertificate> extraCaCertificates;
  std::chrono::milliseconds timeout{20'000};

 signals:
  // A check has been reported (also when the report showed nothing).
  void Reported();

 private:
  void OnDownloadDone(quint64 generation);
  // Waits for the running download, if any, forgets it and reports what it brought.
  void FinishDownload();
  void Report(const TVersionAnswer& answer, bool interactive);

  TUpdateAddresses addresses_;
  QWidget* window_;
  QString ownVersion_;
  bool ownVersionKnown_;
  std::unique_ptr<TVInfoDownload> download_;
  bool downloadInteractive_ = false;
  quint64 generation_ = 0;  // counts the downloads started; tells a stale "done" from the current one
  TUiCallQueue doneCalls_;  // the downloads' "done", run on this object's thread
};

}  // namespace sonvale
