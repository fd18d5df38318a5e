// TEffectDialogs: the registry of effect dialogs by effect class, and the dialogs made on first use.
#include "ui/dialogs/effects/effectdialogs.h"

#include "engine/effect.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {

const TEffectDialogRegistry& EffectDialogRegistry() {
  // The lambda runs once, on the first call, as a function-local static; every family adds its
  // handlers before the registry is published as const, so no lookup ever sees a half-filled
  // table.
  static const TEffectDialogRegistry registry = [] {
    TEffectDialogRegistry r;
    AddVolumeDialogs(r);
    AddFadeDialogs(r);
    AddFilterDialogs(r);
    AddDynamicsDialogs(r);
    AddRepairDialogs(r);
    AddAnalysisDialogs(r);
    return r;
  }();
  return registry;
}

TEffectDialogs::TEffectDialogs(QWidget* parent) : parent_(parent) {}

TEffectDialogs::~TEffectDialogs() = default;

bool TEffectDialogs::Run(TEffect& effect, bool hasSelection, const TEffectPreview& preview) {
  const TEffectDialogHandler* handler = EffectDialogRegistry().Find(effect);
  // An effect class with no handler gives nullptr from Find, and Run then returns false as a
  // cancel would, without showing anything.
  return handler != nullptr && (*handler)(*this, effect, hasSelection, preview);
}

TEffectPreview PreviewOf(const TEffect& effect) {
  Twavefile* document = effect.Context.document;
  // Without a document both members stay null, so the preview session has nothing to change.
  if (document == nullptr) return {};
  // The cast leaves the view null when the document's view is not a TWaveView; TogglePreview then
  // does nothing.
  return {document, dynamic_cast<TWaveView*>(&document->View())};
}

}  // namespace sonvale
