// The program's name as the user sees it: window titles, message box captions, the about box, the
// application's name. Not translated: a name stays the same in every language.
#pragma once

namespace sonvale {

inline constexpr const char* kProductName = "Sonvale Audio Editor";

}  // namespace sonvale
