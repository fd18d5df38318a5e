// Binding the commands' handlers by name, checked against the command table.
#include "ui/commands/commandbindings.h"

#include <QAction>
#include <stdexcept>

#include "ui/commands/commandlist.h"

namespace sonvale {

void TCommandBindings::Bind(QObject& owner, const QString& name, std::function<void()> handler) {
  QAction& action = CommandAction(owner, name);
  // A second handler would run both on one trigger; it is always a name written in the wrong place.
  if (bound_.contains(name))
    throw std::logic_error("the command \"" + name.toStdString() + "\" has a handler already");
  bound_.insert(name);
  QObject::connect(&action, &QAction::triggered, &owner, [handler = std::move(handler)] { handler(); });
}

}  // namespace sonvale
