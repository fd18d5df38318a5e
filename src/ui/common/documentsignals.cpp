// TDocumentSignals: the document's event handlers, forwarded as signals.
#include "ui/common/documentsignals.h"

#include "engine/wavfile.h"

namespace sonvale {

// Each handler is replaced by a lambda that captures this and emits the matching signal, so the
// document's events reach only the TDocumentSignals made last for it.
TDocumentSignals::TDocumentSignals(Twavefile& document, QObject* parent)
    : QObject(parent), document_(document) {
  document_.FOnReady = [this](Twavefile&, bool isReady) { emit ready(isReady); };
  document_.FOnAction = [this](Twavefile&, bool canUndo, bool canRedo) { emit action(canUndo, canRedo); };
  document_.FOnLoaded = [this](Twavefile&, bool ok) { emit loaded(ok); };
}

// The lambdas capture this, so they are cleared here; a later document event would otherwise call
// into a freed object. The document must outlive this object.
TDocumentSignals::~TDocumentSignals() {
  document_.FOnReady = nullptr;
  document_.FOnAction = nullptr;
  document_.FOnLoaded = nullptr;
}

}  // namespace sonvale
