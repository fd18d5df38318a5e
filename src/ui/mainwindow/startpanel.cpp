// TStartPanel: the empty document area's hint and recent-file links.
#include "ui/mainwindow/startpanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace sonvale {

namespace {

// A recent file's link: the link (%1 its index) on the name (%2), then its folder (%3). Markup, no
// text: the name and folder are the file's own.
constexpr const char* kRecentLinkMarkup = "<a href=\"%1\">%2</a>&nbsp;&nbsp;(%3)";

}  // namespace

TStartPanel::TStartPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("StartPanel");
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  hint_ = new QLabel(this);
  hint_->setObjectName("StartHint");
  hint_->setAlignment(Qt::AlignCenter);
  QFont large = hint_->font();
  large.setPointSizeF(large.pointSizeF() * 1.4);
  hint_->setFont(large);
  column->addWidget(hint_);
  column->addSpacing(hint_->fontMetrics().height());
  heading_ = new QLabel(tr("Recent files:"), this);
  heading_->setObjectName("RecentHeading");
  heading_->setAlignment(Qt::AlignCenter);
  column->addWidget(heading_);
  list_ = new QWidget(this);
  auto* links = new QVBoxLayout(list_);
  links->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_, 0, Qt::AlignHCenter);
  column->addStretch(2);
  SetOpenShortcut(QKeySequence());
  SetRecentFiles({});
}

void TStartPanel::SetOpenShortcut(const QKeySequence& open) {
  hint_->setText(
      open.isEmpty()
          ? tr("Open a file or drop audio here")
          : tr("Open a file (%1) or drop audio here").arg(open.toString(QKeySequence::NativeText)));
}

void TStartPanel::SetRecentFiles(const QStringList& files) {
  for (QLabel* link : links_) {
    list_->layout()->removeWidget(link);
    // A link being clicked may be the one that led here, so it goes once its signal has returned.
    link->deleteLater();
  }
  links_.clear();
  for (int i = 0; i < files.size(); ++i) {
    const QFileInfo file(files[i]);
    auto* link = new QLabel(list_);
    link->setObjectName("RecentLink" + QString::number(i + 1));
    link->setTextFormat(Qt::RichText);
    // The folder tells files of one name apart.
    link->setText(
        QString::fromLatin1(kRecentLinkMarkup)
            .arg(i)
            .arg(file.fileName().toHtmlEscaped(), QDir::toNativeSeparators(file.path()).toHtmlEscaped()));
    link->setToolTip(files[i]);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setFocusPolicy(Qt::StrongFocus);
    connect(link, &QLabel::linkActivated, this, [this, name = files[i]] { emit recentChosen(name); });
    list_->layout()->addWidget(link);
    links_ << link;
  }
  heading_->setVisible(!files.isEmpty());
  list_->setVisible(!files.isEmpty());
}

}  // namespace sonvale
