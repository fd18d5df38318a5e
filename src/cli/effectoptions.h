// The effect operations of `process` and `spectrum`: their names, what they take, how their values reach the
// effect, and the command that makes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/effect.h"
#include "effects/effectcommands.h"
#include "engine/framerange.h"
#include "engine/kindregistry.h"

namespace sonvale::cli {

using TArgsList = std::vector<std::string>;
// Sets an effect's dialog values; it may throw EUsage for a value the effect's document rules out.
using TEffectSetter = std::function<void(TEffect&)>;

// How the command line answers the dialog of one kind of effect.
struct TEffectAnswer {
  int arity;  // the values the option takes
  // Reads the option's values as typed and returns what sets them on an effect of this kind; EUsage, naming
  // what the dialog offers, for a value it does not.
  std::function<TEffectSetter(const std::string& option, const TArgsList& values)> read;
};

// The answer of every effect kind the command line sets, by the effect's class.
const TKindRegistry<TEffect, TEffectAnswer>& EffectAnswers();

struct TEffectOperation {
  TEffectCommand command;  // makes the effect and runs it
  std::type_index kind;    // the class of the effect the command makes
  int arity;
  // The kind's answer to the operation's values.
  std::function<TEffectSetter(const TArgsList&)> parse;
};

// The effect operations by option name ("--volume", ...).
const std::vector<std::pair<std::string, TEffectOperation>>& EffectOperations();
const TEffectOperation* FindEffectOperation(const std::string& name);

// Runs the effect command of operation `name` on the document with the selection; false when it did not run.
bool RunEffectCommand(const std::string& name, class Twavefile& document, TSelection selection);

// The spectrum's FFT size (32, 64, ..., 32768) and window name as typed; EUsage naming the choices otherwise.
int SpectrumFftSize(const std::string& text);
int SpectrumWindowType(const std::string& text);

}  // namespace sonvale::cli
