// Version numbers as the update check compares them: dotted texts "a.b.c.d" weighed as
// a x 1,000,000 + b x 10,000 + c x 100 + d.
//
// The weighing is deliberately simple: a part of 100 or more reaches into the weight of the part before it,
// so 1.0.150.0 weighs more than 1.1.0.0. Published versions keep every part but the first below 100, which
// keeps the order right for them. Pure functions; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace sonvale {

// The weight of a version text. The first four parts count and missing ones weigh 0 ("0.1.0" is 0.1.0.0);
// parts after the fourth are ignored. Nothing when a counted part is not a whole number (an empty part
// included) or does not fit 32 bits.
std::optional<int64_t> VersionWeight(const QString& version);

// Whether `remote` is a newer version than `own`. Not newer when either text contains no '.' (an error
// page's first line, for example). Nothing when a text with a '.' does not weigh (VersionWeight).
std::optional<bool> IsNewerVersion(const QString& remote, const QString& own);

}  // namespace sonvale
