// The About dialog: a sky-blue banner with the program's icon and name, its links and its version.
#include "ui/dialogs/shell/aboutdialog.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "ui/common/productname.h"
#include "ui/update/buildversion.h"
#include "ui/icons/commandicons.h"

namespace sonvale {

namespace {

constexpr int kIconSize = 64;
const QColor kSkyTop(0x9b, 0xd7, 0xf5);
const QColor kSkyBottom(0x5a, 0xb4, 0xe8);
// Dark text for the light sky, since the banner ignores the desktop's palette.
const QColor kBannerText(0x0b, 0x2e, 0x4a);

// The banner across the top: a sky-blue gradient behind the icon, the name and the tag line. Its colours do
// not follow the desktop's theme, so its text is given its own dark colour.
class TBanner : public QWidget {
 public:
  explicit TBanner(QWidget* parent) : QWidget(parent) {
    auto* icon = new QLabel(this);
    // Made at the screen's pixel ratio, so a ratio of 2 gives a 128-pixel image shown in 64
    // logical pixels.
    icon->setPixmap(ProgramIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    auto* name = new QLabel(kProductName, this);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto* tagline = new QLabel(TAboutDialog::tr("Audio editing as easy as ABC."), this);
    QFont taglineFont = tagline->font();
    taglineFont.setPointSizeF(taglineFont.pointSizeF() * 1.05);
    tagline->setFont(taglineFont);
    // Only the name and the tag line take this palette, so their text is dark without changing the
    // rest of the dialog.
    QPalette text = palette();
    text.setColor(QPalette::WindowText, kBannerText);
    name->setPalette(text);
    tagline->setPalette(text);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    // Stretch above and below centres the two lines vertically beside the icon.
    words->addStretch();
    words->addWidget(name);
    words->addWidget(tagline);
    words->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addLayout(words, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A vertical gradient from y 0 to the widget's height, so it spans the banner at any size.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, kSkyTop);
    sky.setColorAt(1, kSkyBottom);
    painter.fillRect(rect(), sky);
    // A thin darker edge keeps the banner apart from the dialog's body.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kSkyBottom.darker(125));
  }
};

// A flat button that looks and feels like a web link.
QPushButton* MakeLink(const QString& text, QWidget* parent) {
  auto* link = new QPushButton(text, parent);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  // Not auto-default, so Enter goes to Close, which is made the default below, rather than to a
  // focused link.
  link->setAutoDefault(false);
  link->setStyleSheet(
      "QPushButton { border: none; padding: 1px 0; text-align: left; color: palette(link); }"
      "QPushButton:hover { text-decoration: underline; }"
      "QPushButton:focus { text-decoration: underline; }");
  // The Maximum horizontal policy keeps the button, and its clickable area, to the width of its
  // text instead of the group's.
  link->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return link;
}

// "Product Version: " + the build's version + " (" + the processor architecture it runs on + ")".
QString ProductVersionText() {
  // kBuildVersion is read as UTF-8; the architecture comes from QSysInfo at run time.
  return TAboutDialog::tr("Product Version: %1 (%2)")
      .arg(QString::fromUtf8(kBuildVersion), QSysInfo::currentCpuArchitecture());
}

}  // namespace

TAboutDialog::TAboutDialog(QWidget* parent)
    : QDialog(parent),
      productLink_(MakeLink(tr("Product Information"), this)),
      updatesLink_(MakeLink(tr("Check updates..."), this)),
      version_(new QLabel(ProductVersionText(), this)),
      close_(new QPushButton(tr("Close"), this)) {
  setWindowTitle(tr("About %1").arg(kProductName));
  setWindowIcon(ProgramIcon());
  setModal(true);
  // The default opener; tests assign their own after construction.
  openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // Both links stay hidden until a setter gives them a target.
  productLink_->hide();
  updatesLink_->hide();
  connect(productLink_, &QPushButton::clicked, this, [this] {
    // The checks make a click with no target do nothing.
    if (!productUrl_.isEmpty()) openUrl(productUrl_);
  });
  connect(updatesLink_, &QPushButton::clicked, this, [this] {
    if (checkUpdates_) checkUpdates_();
  });
  // Selectable so that the version can be copied.
  version_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* group = new QGroupBox(tr("  Program's Information  "), this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->setContentsMargins(16, 12, 16, 14);
  groupLayout->setSpacing(6);
  groupLayout->addWidget(productLink_);
  groupLayout->addWidget(updatesLink_);
  groupLayout->addSpacing(4);
  groupLayout->addWidget(version_);

  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(18, 16, 18, 16);
  body->setSpacing(14);
  body->addWidget(group);
  body->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* banner = new TBanner(this);
  banner->setMinimumWidth(420);
  layout->addWidget(banner);
  layout->addLayout(body);
  // The dialog takes the size of its content and cannot be resized, so when a hidden link is shown
  // later the dialog grows to fit it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutDialog::SetProductUrl(const QUrl& url) {
  productUrl_ = url;
  // The tooltip shows the address the link opens.
  productLink_->setVisible(!url.isEmpty());
  productLink_->setToolTip(url.toString());
}

void TAboutDialog::SetCheckUpdates(std::function<void()> checkUpdates) {
  checkUpdates_ = std::move(checkUpdates);
  // A callable function shows the link; an empty one hides it.
  updatesLink_->setVisible(static_cast<bool>(checkUpdates_));
}

}  // namespace sonvale
