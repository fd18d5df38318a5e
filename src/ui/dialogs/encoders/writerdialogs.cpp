// TWriterDialogs: which dialog serves which writer, and the ask-then-apply round every one of them makes.
#include "ui/dialogs/encoders/writerdialogs.h"

#include <functional>

#include "ui/dialogs/encoders/aacencoderform.h"
#include "encoders/aacformat.h"
#include "encoders/flacformat.h"
#include "ui/dialogs/encoders/flacsettings.h"
#include "engine/kindregistry.h"
#include "encoders/mp3format.h"
#include "ui/dialogs/encoders/mpegsettings.h"
#include "encoders/oggformat.h"
#include "ui/dialogs/encoders/oggsettings.h"
#include "encoders/opusformat.h"
#include "ui/dialogs/encoders/opussettings.h"
#include "ui/dialogs/encoders/tagsbutton.h"
#include "ui/dialogs/encoders/wmaencoderform.h"
#include "encoders/wmaformat.h"

namespace sonvale {
namespace {

using TAsk = std::function<bool(TWriterDialogs&, TAudioWriter&)>;

// Gets the dialog ready for the writer where it needs to (lists that depend on the document's format, the
// "Tags..." button), shows it, and hands its values to the writer when the user confirms.
template <class Kind, class TDialog>
bool Run(TDialog& dialog, TAudioWriter& writer, const std::function<void()>& tagsReview) {
  // Run is reached only through the ask registered for Kind, so the writer is of that kind.
  Kind& kind = AsKind<Kind>(writer);
  // Dialogs without a Prepare for this kind, such as the Ogg and Opus ones, open with their
  // controls as the user left them.
  if constexpr (requires { dialog.Prepare(kind); }) dialog.Prepare(kind);
  // The review action is set only for the exec, and the empty action afterwards hides the button
  // again.
  dialog.TagsButton()->SetAction(tagsReview);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialog.TagsButton()->SetAction({});
  // On cancel the writer is left untouched.
  if (!accepted) return false;
  dialog.Apply(kind);
  return true;
}

template <class Kind, class TDialog>
void Add(TKindRegistry<TAudioWriter, TAsk>& asks, TDialog& (TWriterDialogs::*dialog)()) {
  // The lambda holds the member-function pointer, not a dialog, so a dialog is made only when its
  // format is first asked for.
  asks.Add<Kind>([dialog](TWriterDialogs& dialogs, TAudioWriter& writer) {
    // TagsReview() is read on each ask, so a SetTagsReview made after the table was built still
    // takes effect.
    return Run<Kind>((dialogs.*dialog)(), writer, dialogs.TagsReview());
  });
}

const TKindRegistry<TAudioWriter, TAsk>& Asks() {
  // Built once, on the first call. It is shared by every TWriterDialogs and holds no per-object
  // state, because each ask receives its TWriterDialogs.
  static const TKindRegistry<TAudioWriter, TAsk> asks = [] {
    TKindRegistry<TAudioWriter, TAsk> table;
    Add<TMP3Writer>(table, &TWriterDialogs::Mpeg);
    Add<TFLACWriter>(table, &TWriterDialogs::Flac);
    Add<TOGGWriter>(table, &TWriterDialogs::Ogg);
    Add<TOPUSWriter>(table, &TWriterDialogs::Opus);
    Add<TWMAwriter>(table, &TWriterDialogs::Wma);
    Add<TAACwriter>(table, &TWriterDialogs::Aac);
    return table;
  }();
  return asks;
}

}  // namespace

TWriterDialogs::TWriterDialogs(QWidget* parent) : parent_(parent) {}

TWriterDialogs::~TWriterDialogs() = default;

bool TWriterDialogs::Ask(TAudioWriter& writer) {
  const TAsk* ask = Asks().Find(writer);
  // A writer without a registered ask gets false without any dialog being shown.
  return ask != nullptr && (*ask)(*this, writer);
}

template <class TDialog>
TDialog& TWriterDialogs::Dialog(TDialogCache<TDialog>& cache) {
  // The cache makes the dialog, with parent_ as its parent, only on the first Get; later asks
  // reuse it.
  return cache.Get([this] { return std::make_unique<TDialog>(parent_); });
}

Tmpegsettings& TWriterDialogs::Mpeg() {
  return Dialog(mpeg_);
}
Tflacsettings& TWriterDialogs::Flac() {
  return Dialog(flac_);
}
Toggsettings& TWriterDialogs::Ogg() {
  return Dialog(ogg_);
}
Topussettings& TWriterDialogs::Opus() {
  return Dialog(opus_);
}
TWMAEncoderForm& TWriterDialogs::Wma() {
  return Dialog(wma_);
}
TAACEncoderForm& TWriterDialogs::Aac() {
  return Dialog(aac_);
}

}  // namespace sonvale
