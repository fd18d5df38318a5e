// TTagsButton: shown while it has something to do.
#include "ui/dialogs/encoders/tagsbutton.h"

namespace sonvale {

TTagsButton::TTagsButton(QWidget* parent) : QPushButton(tr("&Tags..."), parent) {
  setObjectName(QStringLiteral("tags"));
  setAutoDefault(false);
  setToolTip(tr("Review the tags the file will carry"));
  hide();
  connect(this, &QPushButton::clicked, this, [this] {
    // A copy: the action may clear the button's own one while it runs.
    if (const std::function<void()> action = action_) action();
  });
}

void TTagsButton::SetAction(std::function<void()> action) {
  action_ = std::move(action);
  setVisible(static_cast<bool>(action_));
}

}  // namespace sonvale
