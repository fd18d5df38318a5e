// The tag editor's cover picture: preview, caption, replace and remove.
#include "ui/dialogs/shell/coverbox.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/textformat.h"

namespace sonvale {
namespace {

// The side of the square preview in pixels; the caption is made just as wide.
constexpr int kPreviewSide = 184;

QImage Decoded(const std::vector<unsigned char>& data) {
  QImage image;
  // A failed decode leaves a null image, which callers test with isNull().
  image.loadFromData(data.data(), static_cast<int>(data.size()));
  return image;
}

// "JPEG" from "image/jpeg"; the MIME type as it is when it has no "image/" part.
QString KindOf(const std::string& mimeType) {
  const QString mime = QString::fromStdString(mimeType);
  // "image/" is six characters, so "image/png" gives "PNG", while "application/octet-stream" comes
  // back unchanged.
  return mime.startsWith("image/") ? mime.mid(6).toUpper() : mime;
}

}  // namespace

TCoverBox::TCoverBox(QWidget* parent)
    : QWidget(parent),
      preview_(new QLabel(this)),
      caption_(new QLabel(this)),
      replace_(new QPushButton(tr("Replace..."), this)),
      remove_(new QPushButton(tr("Remove"), this)) {
  preview_->setObjectName("CoverPreview");
  preview_->setFixedSize(kPreviewSide, kPreviewSide);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFrameShape(QFrame::StyledPanel);
  preview_->setFrameShadow(QFrame::Sunken);
  preview_->setAutoFillBackground(true);
  preview_->setBackgroundRole(QPalette::Base);
  caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  caption_->setWordWrap(true);
  // As wide as the preview, so a long type name wraps beneath it instead of widening the box.
  caption_->setFixedWidth(kPreviewSide);
  QFont small = caption_->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  caption_->setFont(small);
  // Two lines whether or not there is a picture, so that the buttons stay put.
  caption_->setMinimumHeight(QFontMetrics(small).lineSpacing() * 2 + 4);
  replace_->setToolTip(tr("Use a JPEG or PNG file as the cover"));
  remove_->setToolTip(tr("Save the file without this picture"));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(replace_);
  buttons->addWidget(remove_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(preview_, 0, Qt::AlignHCenter);
  layout->addWidget(caption_);
  layout->addLayout(buttons);
  layout->addStretch();

  // The default chooser remembers the folder of the last chosen file, and only when one was
  // chosen; tests assign their own.
  askImageFile = [this] {
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose a Cover Picture"), lastFolder_,
                                                      tr("Images (*.jpg *.jpeg *.png);;All files (*)"));
    if (!file.isEmpty()) lastFolder_ = QFileInfo(file).absolutePath();
    return file;
  };
  connect(replace_, &QPushButton::clicked, this, [this] {
    const QString file = askImageFile();
    // A cancelled chooser changes nothing and emits nothing.
    if (file.isEmpty()) return;
    QString why;
    // Replace already shows the new picture; the signals only report it, changed on success and
    // problem with the reason on failure, when the current picture is kept.
    if (Replace(file, why))
      emit changed();
    else
      emit problem(why);
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    // Reachable only with a picture, since ShowPicture disables Remove when there is none.
    SetPicture(std::nullopt);
    emit changed();
  });
  // Sets the empty state, "No cover" with an "Add..." button and Remove disabled, before any
  // picture is given.
  ShowPicture();
}

void TCoverBox::SetPicture(std::optional<TPicture> picture) {
  picture_ = std::move(picture);
  // Every change of the picture comes through here, so the preview, caption and buttons always
  // follow it.
  ShowPicture();
}

bool TCoverBox::Replace(const QString& fileName, QString& problem) {
  const QString name = QFileInfo(fileName).fileName();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = tr("Can not read %1: %2").arg(name, file.errorString());
    return false;
  }
  // Checked before reading, so an oversized file is never loaded into memory.
  if (file.size() > kMaxPictureBytes) {
    problem = tr("%1 is too large for a cover picture (at most 16 MB).").arg(name);
    return false;
  }
  const QByteArray bytes = file.readAll();
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  const std::string mime = ImageMimeType(data);
  // Both tests must pass: a type that ImageMimeType recognises and bytes the toolkit can decode.
  if (mime.empty() || Decoded(data).isNull()) {
    problem = tr("%1 is not a JPEG or PNG picture.").arg(name);
    return false;
  }
  TPicture picture;
  // A replacement keeps the type of the picture it replaces; a picture added where there was none
  // gets type 3.
  picture.type = picture_ ? picture_->type : 3;
  picture.mimeType = mime;
  picture.data = std::move(data);
  SetPicture(std::move(picture));
  return true;
}

void TCoverBox::ShowPicture() {
  remove_->setEnabled(picture_.has_value());
  replace_->setText(picture_ ? tr("Replace...") : tr("Add..."));
  const QImage image = picture_ ? Decoded(picture_->data) : QImage();
  if (image.isNull()) {
    preview_->setPixmap(QPixmap());
    // A picture the toolkit cannot draw (another image format) is still kept and still named below.
    preview_->setText(picture_ ? tr("No preview") : tr("No cover"));
    QFont font = preview_->font();
    // Sized from a default QFont, not the label's current one, so repeated calls do not keep
    // enlarging the text.
    font.setPointSizeF(QFont().pointSizeF() * 1.2);
    preview_->setFont(font);
    QPalette palette = preview_->palette();
    // On the base background the label draws with the text role; both are dimmed.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
      palette.setColor(role, palette.color(QPalette::PlaceholderText));
    preview_->setPalette(palette);
  } else {
    const qreal ratio = devicePixelRatioF();
    // Four pixels of margin on each side inside the frame; the image is scaled to side times the
    // pixel ratio and tagged with that ratio, so at ratio 2 a side of 170 becomes 340 device
    // pixels shown in 170 logical ones.
    const int side = preview_->contentsRect().width() - 8;
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    preview_->setPixmap(pixmap);
  }
  // Without a picture the caption names the accepted formats instead.
  if (!picture_) {
    caption_->setText(tr("JPEG or PNG"));
    return;
  }
  QString caption =
      QString::fromStdString(PictureTypeName(picture_->type)) + "\n" + KindOf(picture_->mimeType);
  // The dimensions appear only when the data decoded, giving for example "PNG · 600 × 600 · "
  // followed by the size.
  if (!image.isNull()) caption += QString(" \u00b7 %1 \u00d7 %2").arg(image.width()).arg(image.height());
  caption += " \u00b7 " + QString::fromStdString(FileSizeText(static_cast<int64_t>(picture_->data.size())));
  caption_->setText(caption);
}

}  // namespace sonvale
