// TEffectDialogs: the editor's answer when an effect asks for its parameters. It finds the handler of the
// effect's class in a registry keyed by the class, and keeps each dialog (made on first use, then kept, so
// its controls remember what the user set for as long as the editor runs).
//
// A dialog family adds its handlers in one Add...Dialogs function (listed in effectdialogs.cpp); a handler
// takes its dialog from Dialog<T>(), fills the effect from the dialog's plain value (Value()), never from
// its controls, runs the preview session where the effect has one, and returns whether the user confirmed.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/kindregistry.h"
#include "ui/common/dialogcache.h"
#include "ui/dialogs/effects/effectform.h"  // TEffectPreview

namespace sonvale {

class TEffect;
class TEffectDialogs;

// Shows the effect's dialog and fills the effect from it; false when cancelled.
using TEffectDialogHandler =
    std::function<bool(TEffectDialogs& dialogs, TEffect& effect, bool hasSelection, const TEffectPreview&)>;
using TEffectDialogRegistry = TKindRegistry<TEffect, TEffectDialogHandler>;

// The handlers of the editor's effects, filled on first use.
const TEffectDialogRegistry& EffectDialogRegistry();

class TEffectDialogs {
 public:
  // `parent` (the main window, or nullptr) parents the dialogs.
  explicit TEffectDialogs(QWidget* parent = nullptr);
  ~TEffectDialogs();
  TEffectDialogs(const TEffectDialogs&) = delete;
  TEffectDialogs& operator=(const TEffectDialogs&) = delete;

  // Shows the dialog of the effect's class; false when cancelled or when that class has no dialog.
  bool Run(TEffect& effect, bool hasSelection, const TEffectPreview& preview);

  // The dialog of class D, made with (parent) on the first call and owned here.
  template <class D>
  D& Dialog() {
    TDialogCache<QDialog>& cache = dialogs_[std::type_index(typeid(D))];
    return static_cast<D&>(cache.Get([this] { return std::make_unique<D>(parent_); }));
  }

 private:
  QWidget* parent_;
  std::unordered_map<std::type_index, TDialogCache<QDialog>> dialogs_;
};

// The preview target of an effect made for a document: the document and the waveform view showing it.
TEffectPreview PreviewOf(const TEffect& effect);

// The families' handlers.
void AddVolumeDialogs(TEffectDialogRegistry& registry);
void AddFadeDialogs(TEffectDialogRegistry& registry);
void AddFilterDialogs(TEffectDialogRegistry& registry);
void AddDynamicsDialogs(TEffectDialogRegistry& registry);
void AddRepairDialogs(TEffectDialogRegistry& registry);
// The frequency analysis window (in the frequency dialogs' folder).
void AddAnalysisDialogs(TEffectDialogRegistry& registry);

}  // namespace sonvale
