// The one table of the operation names, marked so that the translation template gathers them.
#include "ui/commands/operationnames.h"

#include <QCoreApplication>

namespace sonvale {
namespace {

// The context passed at lookup has to match the one written in each QT_TRANSLATE_NOOP marker,
// because the marker only records the text under "Operation" for the translation tools; any other
// context finds no translation and returns the English source text.
constexpr const char* kContext = "Operation";

// Indexed by TUndoOperation.
constexpr const char* kNames[kUndoOperationCount] = {
    nullptr,
    QT_TRANSLATE_NOOP("Operation", "Delete"),
    QT_TRANSLATE_NOOP("Operation", "Trim"),
    QT_TRANSLATE_NOOP("Operation", "Mute"),
    QT_TRANSLATE_NOOP("Operation", "Insert Silence"),
    QT_TRANSLATE_NOOP("Operation", "Swap Channels"),
    QT_TRANSLATE_NOOP("Operation", "Cut"),
    QT_TRANSLATE_NOOP("Operation", "Paste"),
    QT_TRANSLATE_NOOP("Operation", "Convert Audio"),
    QT_TRANSLATE_NOOP("Operation", "Trim Silence"),
    QT_TRANSLATE_NOOP("Operation", "Edit Tags"),
    QT_TRANSLATE_NOOP("Operation", "Normalization"),
    QT_TRANSLATE_NOOP("Operation", "Loudness"),
    QT_TRANSLATE_NOOP("Operation", "Volume Change"),
    QT_TRANSLATE_NOOP("Operation", "Fade In"),
    QT_TRANSLATE_NOOP("Operation", "Fade Out"),
    QT_TRANSLATE_NOOP("Operation", "Invert"),
    QT_TRANSLATE_NOOP("Operation", "Reverse"),
    QT_TRANSLATE_NOOP("Operation", "Filter"),
    QT_TRANSLATE_NOOP("Operation", "Graphic Equalizer"),
    QT_TRANSLATE_NOOP("Operation", "Smooth"),
    QT_TRANSLATE_NOOP("Operation", "Noise Gate"),
    QT_TRANSLATE_NOOP("Operation", "Limiter"),
    QT_TRANSLATE_NOOP("Operation", "Dynamic Compressor"),
    QT_TRANSLATE_NOOP("Operation", "Declicker"),
    QT_TRANSLATE_NOOP("Operation", "Record"),
    QT_TRANSLATE_NOOP("Operation", "Add Marker"),
    QT_TRANSLATE_NOOP("Operation", "Add Region"),
    QT_TRANSLATE_NOOP("Operation", "Move Marker"),
    QT_TRANSLATE_NOOP("Operation", "Rename Marker"),
    QT_TRANSLATE_NOOP("Operation", "Delete Marker"),
    QT_TRANSLATE_NOOP("Operation", "Edit Markers"),
    QT_TRANSLATE_NOOP("Operation", "Markers at Silences"),
};

}  // namespace

// Maps an operation to its row of kNames: the enum value is the index, and row 0 (None) holds no
// name.
QString OperationName(TUndoOperation operation) {
  const auto index = static_cast<int>(operation);
  // Rejects None (index 0, whose row is nullptr) and any value outside the array before indexing,
  // so e.g. a value equal to kUndoOperationCount gives an empty string instead of reading past
  // kNames.
  if (index <= 0 || index >= kUndoOperationCount) return {};
  // Looks the English text up in the loaded translations; without a translation for the user's
  // language it returns the English text itself.
  return QCoreApplication::translate(kContext, kNames[index]);
}

}  // namespace sonvale
