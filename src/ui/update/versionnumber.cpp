// Weighing and comparing dotted version numbers.
#include "ui/update/versionnumber.h"

#include <QStringList>
#include <array>

namespace sonvale {

// Weighs each of the first four parts by its scale and adds them up, so "1.2.3" gives 1,000,000 +
// 20,000 + 300 = 1,020,300.
std::optional<int64_t> VersionWeight(const QString& version) {
  static constexpr std::array<int64_t, 4> kScale = {1'000'000, 10'000, 100, 1};
  const QStringList parts = version.split('.');
  int64_t weight = 0;
  for (qsizetype i = 0; i < parts.size() && i < qsizetype(kScale.size()); ++i) {
    bool ok = false;
    const int part = parts[i].toInt(&ok, 10);
    if (!ok) return std::nullopt;
    // The int part is multiplied by an int64_t scale, so the product is taken in 64 bits.
    weight += part * kScale[size_t(i)];
  }
  return weight;
}

std::optional<bool> IsNewerVersion(const QString& remote, const QString& own) {
  // A text without a '.' answers "not newer" before any weighing, so it never yields nothing.
  if (!remote.contains('.') || !own.contains('.')) return false;
  const std::optional<int64_t> remoteWeight = VersionWeight(remote);
  const std::optional<int64_t> ownWeight = VersionWeight(own);
  if (!remoteWeight || !ownWeight) return std::nullopt;
  return *ownWeight < *remoteWeight;
}

}  // namespace sonvale
