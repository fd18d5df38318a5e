// TAboutDialog ("About Sonvale Audio Editor"): the program's name, icon and version, with links to the
// product's web page and to the update check.
//
// How the editor uses it (user-interface thread): the main window makes one dialog at start-up, as its
// child, gives it the product page and the update check, and the "About..." command calls exec():
//     about->SetProductUrl(QUrl(<the product page setting>));
//     about->SetCheckUpdates([this] { <interactive update check> });
//     about->exec();
// A link whose target was not given is hidden.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace sonvale {

class TAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDialog(QWidget* parent = nullptr);

  // The page "Product Information" opens in the default browser; empty hides the link.
  void SetProductUrl(const QUrl& url);
  // What "Check updates..." runs; empty hides the link.
  void SetCheckUpdates(std::function<void()> checkUpdates);

  // Opens a web page. By default the desktop's browser; replaceable so tests see the address instead.
  std::function<void(const QUrl&)> openUrl;

  QPushButton* ProductInformationLink() const { return productLink_; }
  QPushButton* CheckUpdatesLink() const { return updatesLink_; }
  QLabel* VersionLabel() const { return version_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QUrl productUrl_;
  std::function<void()> checkUpdates_;
  QPushButton* productLink_;
  QPushButton* updatesLink_;
  QLabel* version_;
  QPushButton* close_;
};

}  // namespace sonvale
