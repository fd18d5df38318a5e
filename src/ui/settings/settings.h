// TConfig: the one settings record of the editor, and how it is loaded from and saved to QSettings
// (organisation "Quillworks", application "Sonvale Audio Editor", group "Settings").
//
// The record is read once while the main window is made and written once when it closes; in between its
// fields change in memory only. Everything here is used from the user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "ui/settings/recentfiles.h"
#include "ui/update/updatedefaults.h"
#include "ui/settings/viewcolors.h"

namespace sonvale {

struct TConfig {
  QString
      tempfolder;  // base of the temporary files, ending in '/'; default ScratchFolder(SystemTempFolder())
  int32_t selectiontype = 0;  // scale mode: 0 milliseconds, 1 samples
  TViewColors colors;         // the eight waveform colours (32-bit, red in the lowest byte)
  int32_t width = -1;         // main window size; -1 = never stored
  int32_t height = -1;
  // main window position (top-left of its frame); kNoPosition = never stored
  static constexpr int32_t kNoPosition = std::numeric_limits<int32_t>::min();
  int32_t left = kNoPosition;
  int32_t top = kNoPosition;
  int32_t pcard = 0;            // index of the playback device
  int32_t volume = 8000;        // playback volume slider, 1 to 10000
  int32_t savefilterindex = 0;  // last filter of Save As; lives for one run, never stored
  int32_t layout = 1;           // document windows: 0 cascade, 1 auto-tile, 2 maximized
  bool updates = true;          // check for updates at start-up
  int32_t undolevels = 100;     // undo steps per document, 0 = unlimited
  int32_t toolbarmode = 0;      // 0 small toolbar icons, 1 large
  // The record panel's last choice: the input device's name (empty: the default), a new document's rate
  // (0: the device's own) and channels, and where the take goes (0 a new document, 1 the active document at
  // its cursor, 2 in place of its selection).
  QString recorddevice;
  int32_t recordrate = 0;
  int32_t recordchannels = 2;
  int32_t recorddestination = 0;
  // Markers at Silences: the "CUE finding" threshold in percent and the shortest silence in milliseconds.
  int32_t silencepercent = 95;
  int32_t silenceminms = 1000;
  QString datafolder;           // folder of colorprofiles.xml and shortcuts.txt, ending in '/'
  // The update check (TVersionCheck); the defaults come from the build, an empty server turns it off.
  QString updateserver = kDefaultUpdateServer;      // host or host:port
  QString updatedownload = kDefaultUpdateDownload;  // opened by the offer; empty = derived from the server
  QString updatesite = kDefaultUpdateSite;          // site name in the offer; empty = the server's name
};

// The record of the running program.
extern TConfig config;

inline constexpr const char* kSettingsOrganization = "Quillworks";
inline constexpr const char* kSettingsApplication = "Sonvale Audio Editor";
inline constexpr const char* kSettingsGroup = "Settings";

// The system temporary folder ($TMPDIR, else /tmp), ending in '/'.
QString SystemTempFolder();

// base + '/' when missing; creates that folder (with its parents) when it does not exist and returns the
// path. No shared sub-folder is added: the engine keeps each user's and each run's files in folders of their
// own (sonvale-<user>/<instance>/, mode 0700) under it, so one user's folder never blocks another's. Throws
// std::runtime_error naming the folder when it cannot be created.
QString ScratchFolder(const QString& base);

// The per-user data folder: the XDG data folder + "/Quillworks/Sonvale/", created with its parents when
// missing (a failure to create it shows later, when a file in it cannot be written).
QString DataFolder();

// Fills `cfg` and `recent` with the defaults and then with every stored value. A value that is missing, of
// the wrong type or out of range keeps its default; the others are still read. A stored temporary folder
// that no longer exists falls back to the default. Unreadable settings leave the defaults. Throws what
// ScratchFolder throws.
void LoadSettings(TConfig& cfg, TRecentFiles& recent);

// Writes `cfg` (except the save filter index, the data folder and update addresses equal to the build's)
// and `recent`; writes nothing when the settings cannot be written. Never throws.
void SaveSettings(const TConfig& cfg, const TRecentFiles& recent);

}  // namespace sonvale
