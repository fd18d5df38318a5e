// Twavefile: the crash journal (written after every change of version) and recovery from a dead program's
// journal.
#include "engine/wavfile.h"

#include <chrono>
#include <system_error>

#include "engine/peaks.h"
#include "engine/tempfiles.h"

namespace sonvale {

std::function<void()> Twavefile::BeforeSnapshotWrite;

void Twavefile::EnableJournal() {
  if (!journal_) journal_ = std::make_unique<TDocumentJournal>(TempFolder());
}

void Twavefile::EnsureSnapshot(TLargeFile& store, const TFilter& overview) {
  if (store.SnapshotWritten()) return;
  overview.SaveToFile(store.SnapshotFileName());
  store.MarkSnapshotWritten();
}

void Twavefile::StartSnapshotWrite() {
  if (snapshotWrite_.valid() || store_->SnapshotWritten()) return;
  const TLargeFile* store = store_.get();
  const TFilter* overview = overview_.get();
  snapshotWrite_ = std::async(std::launch::async, [store, overview, hook = BeforeSnapshotWrite] {
    if (hook) hook();
    overview->SaveToFile(store->SnapshotFileName());
  });
}

void Twavefile::AwaitSnapshotWrite() {
  if (!snapshotWrite_.valid()) return;
  try {
    snapshotWrite_.get();
    store_->MarkSnapshotWritten();
  } catch (const std::exception&) {
    // Written again, with its error reported, by the operation that needs it.
  }
}

void Twavefile::JournalChanged(bool edited) {
  if (edited) {
    lastChangeMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  }
  if (!journal_ || !store_) return;
  // Nothing to lose: saved, or a new document that never held audio.
  if (!Modified || (Length == 0 && undo_.IsEmpty() && redo_.IsEmpty())) {
    journal_->Remove();
    // Nothing is left unprotected; the next change starts afresh.
    journalFailed_ = false;
    return;
  }
  // The view's state of the current version is taken now; the stacks' versions carry their own.
  SaveStateToStore(CaptureView());
  TJournalDocument document = JournalDocument({store_.get(), store_->SavedState});
  for (int64_t i = 0; i < redo_.Count(); ++i)
    document.redo.push_back({redo_.Peek(i), redo_.Peek(i)->SavedState, redo_.Operation(i)});
  if (WriteJournal(document)) StartSnapshotWrite();
}

TJournalDocument Twavefile::JournalDocument(const TJournalVersionRef& current) const {
  TJournalDocument document;
  document.header = {FileName, Bits, Tags, Modified, Saved, lastChangeMs_, FChannelMask};
  document.current = current;
  for (int64_t i = 0; i < undo_.Count(); ++i)
    document.undo.push_back({undo_.Peek(i), undo_.Peek(i)->SavedState, undo_.Operation(i)});
  return document;
}

bool Twavefile::WriteJournal(const TJournalDocument& document) {
  try {
    journal_->Write(document);
  } catch (const std::exception& e) {
    // A full disk here costs the crash protection of this change, not the change itself; the older journal
    // stays and recovery leaves out what it names that is gone. The user hears of it once, not at every edit.
    if (journalFailed_) return false;
    journalFailed_ = true;
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    host_.ShowMessage(TMessageKind::Warning, "Warning",
                      "Unsaved changes to " + FileName +
                          " are no longer protected against a crash: the crash journal can not be written (" +
                          (system != nullptr ? system->code().message() : std::string(e.what())) +
                          "). Make room in the temporary folder, or save the document.");
    return false;
  }
  if (journalFailed_) {
    journalFailed_ = false;
    host_.ShowMessage(TMessageKind::Information, "Information",
                      "Unsaved changes to " + FileName + " are protected against a crash again.");
  }
  return true;
}

void Twavefile::Recover(TDeadInstance& dead, size_t index) {
  if (Busy) return;
  recoverFrom_ = &dead;
  recoverIndex_ = index;
  FileName = dead.Entries().at(index).fileName;
  op_.code = kOpRecover;
  op_.caption = "Recovering " + FileName;
  op_.restoreSelection = false;
  RunOperation();
  recoverFrom_ = nullptr;
  // Until this document's own journal names its files, the dead program's journal is what a crash would
  // leave to recover it from.
  if (!LoadFailed && journal_ && journal_->OnDisk()) dead.Release(index);
}

void Twavefile::RecoverWorker(CThread& thread) {
  try {
    auto recovered = std::make_unique<TRecoveredDocument>(recoverFrom_->Take(recoverIndex_));
    if (!recovered->overview) recovered->overview = ScanOverview(*recovered->current);
    if (journal_) {
      EnsureSnapshot(*recovered->current, *recovered->overview);
      recovered->current->SyncSources();
    }
    PeaksOf(*recovered->current, *recovered->overview, outcome_.channelPeaks);
    outcome_.recovered = std::move(recovered);
  } catch (const std::exception& e) {
    const std::string message = FileName + " can not be recovered: " + e.what() +
                                ". Its unsaved audio is kept and offered again at the next start.";
    host_.PostToUi([this, message] { host_.ShowMessage(TMessageKind::Error, "Error", message); });
    thread.ReturnValue = 0;
  }
}

void Twavefile::InstallRecovered(TRecoveredDocument& recovered) {
  undo_.Clear();
  redo_.Clear();
  // Oldest first, so that the newest ends on top; the undo limit applies as for any other push.
  for (auto it = recovered.undo.rbegin(); it != recovered.undo.rend(); ++it)
    undo_.Push(std::move(it->store), it->operation);
  for (auto it = recovered.redo.rbegin(); it != recovered.redo.rend(); ++it)
    redo_.Push(std::move(it->store), it->operation);
  const TJournalHeader& header = recovered.header;
  FileName = header.fileName;
  lastChangeMs_ = header.lastChangeMs;
  store_ = std::move(recovered.current);
  overview_ = std::move(recovered.overview);
  playReader_.reset();
  SyncFormat(*store_);
  SetPeaks(outcome_.channelPeaks);
  Tags = header.tags;
  Bits = header.bits;
  RestoreStateFromStore();
  if (!store_->SavedState.Metadata) metadata_ = std::make_shared<const TMetadata>();
  FChannelMask = static_cast<TChannelMask>(header.channelMask);
  // Whatever the journal said, what comes back is not in any file.
  Modified = true;
  Saved = header.saved;
  LoadFailed = false;
  FireAction();
}

}  // namespace sonvale
