// The command icons: the bundled SVG drawings and, where one fits, the desktop theme's icon.
#include "ui/icons/commandicons.h"

// The resource file is compiled into a static library, whose initialiser the linker would otherwise drop;
// Q_INIT_RESOURCE must be called outside any namespace.
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace sonvale {
namespace {

bool useThemeIcons = false;

QIcon Bundled(const char* file) {
  static const bool initialised = (InitIconResources(), true);
  Q_UNUSED(initialised);
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
}

}  // namespace

QIcon MakeCommandIcon(const TIconSource& source) {
  if (source.file == nullptr) return QIcon();
  QIcon bundled = Bundled(source.file);
  if (!useThemeIcons || source.theme == nullptr) return bundled;
  return QIcon::fromTheme(QLatin1String(source.theme), bundled);
}

void SetUseThemeIcons(bool use) {
  useThemeIcons = use;
}
bool UseThemeIcons() {
  return useThemeIcons;
}

QIcon ProgramIcon() {
  return Bundled("sonvale");
}

QIcon PickCursorIcon() {
  return Bundled("pick");
}

}  // namespace sonvale
