// The update check's answer, as the server's bytes arrive: trimmed, then weighed against the program's own
// version. Any answer either reads as a version (and then compares by its weight), or is not one.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <optional>

#include "fuzzsupport.h"
#include "qtfuzz.h"
#include "ui/update/versiondownload.h"
#include "ui/update/versionnumber.h"

using namespace sonvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only the first bytes of an answer are read.
  const QByteArray bytes(reinterpret_cast<const char*>(data),
                         static_cast<qsizetype>(std::min<size_t>(size, kMaxVersionAnswer)));
  const QString text = TrimBlanksAndControls(QString::fromLocal8Bit(bytes));
  FUZZ_CHECK(TrimBlanksAndControls(text) == text);
  FUZZ_CHECK(text.isEmpty() || (text.front().unicode() > ' ' && text.back().unicode() > ' '));

  const QString remote = text.trimmed();
  const QString own = QStringLiteral("1.2.3.4");
  const std::optional<bool> newer = IsNewerVersion(remote, own);
  const std::optional<int64_t> weight = VersionWeight(remote);
  if (!remote.contains('.')) {
    FUZZ_CHECK(newer == false);
  } else {
    FUZZ_CHECK(newer.has_value() == weight.has_value());
    if (newer) FUZZ_CHECK(*newer == (*weight > *VersionWeight(own)));
  }
  // Compared with itself, an answer is never newer.
  if (const std::optional<bool> self = IsNewerVersion(remote, remote)) FUZZ_CHECK(!*self);
  return 0;
}
