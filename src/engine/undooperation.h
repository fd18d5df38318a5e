// TUndoOperation: which operation lies between two versions of a document, for Undo and Redo to name
// ("Undo Fade In"). The engine keeps the operation, not a text: the user interface turns it into words in the
// user's language, and the crash journal writes it as a stable key that outlives any change to the words or
// to the order of this list.
#pragma once

#include <cstdint>
#include <string_view>

namespace sonvale {

enum class TUndoOperation : uint8_t {
  None,  // no name: Undo and Redo show their plain captions
  Delete,
  Trim,
  Mute,
  InsertSilence,
  SwapChannels,
  Cut,
  Paste,
  ConvertAudio,
  TrimSilence,
  EditTags,
  Normalize,
  Loudness,
  ChangeVolume,
  FadeIn,
  FadeOut,
  Invert,
  Reverse,
  Filter,
  Equalize,
  Smooth,
  NoiseGate,
  Limiter,
  Compressor,
  Declick,
  Record,
  AddMarker,
  AddRegion,
  MoveMarker,
  RenameMarker,
  DeleteMarker,
  EditMarkers,  // several at once: imported, cleared
  MarkersAtSilences,
};

// One past the last operation, for tables indexed by it.
inline constexpr int kUndoOperationCount = static_cast<int>(TUndoOperation::MarkersAtSilences) + 1;

// The stable key of `operation` ("fade-in"; "" for None).
std::string_view UndoOperationKey(TUndoOperation operation);
// The operation of `key`; None for "" and for a key this program does not know (a journal of a later one).
TUndoOperation UndoOperationFromKey(std::string_view key);

}  // namespace sonvale
