// The effect operations of `process`: their names, what they take, and how their values reach the effect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "effect.h"

namespace sonvale::cli {

struct TEffectOperation {
  // Takes the operation's values (as typed) and returns what sets the effect's dialog values; EUsage on a
  // value the dialog does not offer.
  std::function<std::function<void(TEffect&)>(const std::vector<std::string>&)> parse;
  int arity;
};

// The effect operations by option name ("--volume", ...).
const std::vector<std::pair<std::string, TEffectOperation>>& EffectOperations();
const TEffectOperation* FindEffectOperation(const std::string& name);

// Runs the effect command of `name` on the document with the selection; false when it did not run.
bool RunEffectCommand(const std::string& name, class Twavefile& document, bool hasSelection, int64_t selEnd,
                      int64_t selStart);

}  // namespace sonvale::cli
