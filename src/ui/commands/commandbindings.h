// TCommandBindings: the handlers bound to the commands of the command table, one per command, each bound
// to its action by the command's name. A name the table does not have, a command without an action and a
// second handler for one command are programming errors and throw std::logic_error when bound, so that a
// misspelt name cannot leave a menu entry that does nothing. User-interface thread only.
#pragma once

#include <QSet>
#include <QString>
#include <functional>

class QObject;

namespace sonvale {

class TCommandBindings {
 public:
  // Runs `handler` when the action of the command `name` among `owner`'s direct children is triggered
  // (the connection lives as long as the action and `owner`). Throws std::logic_error as said above.
  void Bind(QObject& owner, const QString& name, std::function<void()> handler);

  // Whether a handler is bound to the command `name`.
  bool Bound(const QString& name) const { return bound_.contains(name); }

 private:
  QSet<QString> bound_;
};

}  // namespace sonvale
