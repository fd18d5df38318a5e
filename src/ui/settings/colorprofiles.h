// TColorProfile: a named set of the eight waveform colours, and the file "colorprofiles.xml" that keeps the
// list of profiles between runs.
//
// The file is an XML document: a root "ColorProfiles" with one "Profile" element per profile (attribute
// "name") holding eight "color" elements, each with its index 0 to 7 in the attribute "name" and the colour,
// signed decimal, as its text. Used from the user-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "ui/settings/viewcolors.h"

namespace sonvale {

// A profile's colours in index order: 0 text, 1 background gradient from, 2 gradient to, 3 scales,
// 4 selection, 5 waveform, 6 grid lines, 7 cursor.
using TProfileColors = std::array<uint32_t, 8>;

// The view colours in a profile's index order, and back.
TProfileColors ProfileColors(const TViewColors& colors);
TViewColors ViewColors(const TProfileColors& colors);

struct TColorProfile {
  QString name;
  TProfileColors colors = ProfileColors(TViewColors{});
};

// Names are not required to be unique; the order is the order of the file and of the settings dialog.
using TColorProfiles = std::vector<TColorProfile>;

// Messages for the caller to show with the information icon and an OK button; the functions below return
// them translated (the context "sonvale::ColorProfiles").
inline constexpr const char* kLoadProfilesError =
    QT_TRANSLATE_NOOP("sonvale::ColorProfiles", "Can't Load Color Profiles");
inline constexpr const char* kSaveProfilesError =
    QT_TRANSLATE_NOOP("sonvale::ColorProfiles", "Can't Save Color Profiles");

// Appends the profiles of the file `fileName` to `profiles`. A missing file adds nothing and is no error; a
// file without the "ColorProfiles" root adds nothing. A colour element with an index outside 0 to 7 is
// skipped; a colour a profile lacks keeps its default. Returns kLoadProfilesError when the file cannot be
// read or is not well-formed XML (nothing is added), or when an index or a colour is missing or not a number
// (the profiles before that one stay); otherwise an empty string.
QString LoadColorProfiles(const QString& fileName, TColorProfiles& profiles);

// Moves the file `fileName` aside to `fileName` + ".bak", replacing an older one, so that a file that could
// not be read survives the next SaveColorProfiles for the user to repair. Returns whether it was moved.
bool SetAsideColorProfiles(const QString& fileName);

// Writes every profile to `fileName` (UTF-8, two-space indentation), replacing the file at once.
// Returns kSaveProfilesError when it cannot be written, otherwise an empty string.
QString SaveColorProfiles(const QString& fileName, const TColorProfiles& profiles);

}  // namespace sonvale
