// TTagsButton ("Tags..."): the button of a writer's settings dialog that opens the tags of the document being
// saved, so that they can be looked over before the file is written. It shows only while an action is set:
// the save that asks the dialog sets one when the file's format carries tags, and clears it when done.
#pragma once

#include <QPushButton>
#include <functional>

namespace sonvale {

class TTagsButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TTagsButton(QWidget* parent);

  // What a click does; an empty action hides the button.
  void SetAction(std::function<void()> action);

 private:
  std::function<void()> action_;
};

}  // namespace sonvale
