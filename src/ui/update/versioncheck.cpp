// The update checker: starting the download, waiting for it, and reporting its answer.
#include "ui/update/versioncheck.h"

#include <QDesktopServices>
#include <QWidget>

#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"
#include "ui/update/versionnumber.h"

namespace sonvale {

namespace {

constexpr const char* kDescriptionPath = "/sonvale/sonvale.xml";

}  // namespace

TVersionCheck::TVersionCheck(TUpdateAddresses addresses, QWidget* window, QString ownVersion)
    : addresses_(std::move(addresses)),
      window_(window),
      ownVersion_(std::move(ownVersion)),
      ownVersionKnown_(!ownVersion_.isEmpty() && VersionWeight(ownVersion_).has_value()) {
  showMessage = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    return ExecPlainMessageBox(icon, kProductName, text, buttons, window_);  // the text quotes the server
  };
  openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
}

TVersionCheck::~TVersionCheck() {
  // The queued "done" of a download still under way dies with this object; only the thread is waited for.
  download_.reset();
}

QString TVersionCheck::DescriptionAddress() const {
  return "https://" + addresses_.server + kDescriptionPath;
}

QUrl TVersionCheck::RequestAddress() const {
  QUrl address;
  address.setScheme(QStringLiteral("https"));
  address.setAuthority(addresses_.server);
  address.setPath(QStringLiteral("/pad/getpad.php"));
  address.setQuery("pad=" + QUrl(DescriptionAddress()).path() + "&field=version");
  return address;
}

QUrl TVersionCheck::DownloadAddress() const {
  if (!addresses_.download.isEmpty()) return QUrl(addresses_.download);
  return QUrl("https://" + addresses_.server + "/downloads/");
}

QString TVersionCheck::SiteName() const {
  if (!addresses_.site.isEmpty()) return addresses_.site;
  return QUrl("https://" + addresses_.server).host();
}

void TVersionCheck::CheckNow(bool interactive) {
  if (!Configured()) {
    if (interactive) showMessage(QMessageBox::Information, tr(kNoUpdateServerText).arg(kProductName), QMessageBox::Ok);
    emit Reported();
    return;
  }
  FinishDownload();
  const quint64 generation = ++generation_;
  downloadInteractive_ = interactive;
  TVersionRequest request{RequestAddress(), extraCaCertificates, timeout};
  // The download thread only queues the report; it runs on this object's (the user-interface) thread.
  download_ = std::make_unique<TVInfoDownload>(std::move(request), [this, generation] {
    doneCalls_.Post([this, generation] { OnDownloadDone(generation); });
  });
}

void TVersionCheck::OnDownloadDone(quint64 generation) {
  // A later CheckNow may already have waited for this download and reported it.
  if (generation == generation_ && download_) FinishDownload();
}

void TVersionCheck::FinishDownload() {
  if (!download_) return;
  download_->Wait();
  const TVersionAnswer answer = download_->Answer();
  download_.reset();
  // The boxes below run an event loop, in which a new check may start; nothing of the old one is left.
  Report(answer, downloadInteractive_);
  emit Reported();
}

void TVersionCheck::Report(const TVersionAnswer& answer, bool interactive) {
  const auto failed = [&] {
    showMessage(QMessageBox::Critical,
                tr("Could not download file version information from: \n%1").arg(DescriptionAddress()),
                QMessageBox::Ok);
  };
  if (!answer.ok) return failed();
  if (!ownVersionKnown_) return;
  const QString remote = answer.text.trimmed();
  const std::optional<bool> newer = IsNewerVersion(remote, ownVersion_);
  // A dotted answer that does not read as a version brought no version information either.
  if (!newer) return failed();
  if (*newer) {
    // One arg() call for both, so that a "%2" in the server's answer stays as it is.
    const QString offer =
        tr("There is a new version %1 of this program\navailable at %2\nDo you want to download it now?")
            .arg(remote, SiteName());
    if (showMessage(QMessageBox::Question, offer, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
      openAddress(DownloadAddress());
  } else if (interactive) {
    showMessage(QMessageBox::Question,
                tr("You already have the latest version %1 of this program").arg(ownVersion_),
                QMessageBox::Ok);
  }
}

}  // namespace sonvale
