// Where the editor finds the read-only files that come with it: the manual and the default colour profiles.
//
// An installed editor finds them in its prefix's "share/sonvale" folder, reached from the folder of the
// executable, so that an install moved as a whole (a .deb unpacked somewhere else, `make install` into any
// prefix) still finds its files. An editor run from the build tree finds the same layout in the build tree,
// where the build links the files from the sources. Any thread.
#pragma once

#include <QString>

namespace sonvale {

// The file `relative` (for example "manual/index.html") below the data folder of the program whose executable
// lies in `programFolder`: the install prefix's copy when there is one, else the build tree's. When neither
// exists, the install prefix's path, for a message that names the file that was looked for.
QString ProgramDataFile(const QString& programFolder, const QString& relative);

// The same for the running program.
QString ProgramDataFile(const QString& relative);

}  // namespace sonvale
