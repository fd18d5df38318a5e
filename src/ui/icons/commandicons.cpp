// The command icons: the bundled SVG drawing and, where one fits, the freedesktop theme name of each command.
#include "ui/icons/commandicons.h"

#include <QHash>

// The resource file is compiled into a static library, whose initialiser the linker would otherwise drop;
// Q_INIT_RESOURCE must be called outside any namespace.
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace sonvale {
namespace {

struct TIconSource {
  const char* file;   // the drawing in :/icons/, without ".svg"
  const char* theme;  // the freedesktop icon name, or nullptr where none says the same thing
};

const QHash<QString, TIconSource>& IconSources() {
  static const QHash<QString, TIconSource> sources = {
      {"NewAction", {"new", "document-new"}},
      {"OpenAction", {"open", "document-open"}},
      {"SaveAction", {"save", "document-save"}},
      {"SaveAsAction", {"saveas", "document-save-as"}},
      {"DuplicateAction", {"duplicate", nullptr}},
      {"CloseAction", {"close", "document-close"}},
      {"PropertiesAction", {"properties", "document-properties"}},
      {"EditTagsAction", {"tags", nullptr}},
      {"SettingsAction", {"settings", "preferences-system"}},
      {"ExitAction", {"exit", "application-exit"}},
      {"CutAction", {"cut", "edit-cut"}},
      {"CopyAction", {"copy", "edit-copy"}},
      {"PasteAction", {"paste", "edit-paste"}},
      {"PasteMixAction", {"pastemix", nullptr}},
      {"DeleteAction", {"delete", "edit-delete"}},
      {"SelectAllAction", {"selectall", "edit-select-all"}},
      {"TrimAction", {"trim", nullptr}},
      {"TrimSilenceAction", {"trimsilence", nullptr}},
      {"SplitAction", {"split", nullptr}},
      {"UndoAction", {"undo", "edit-undo"}},
      {"RedoAction", {"redo", "edit-redo"}},
      {"ZoomInAction", {"zoomin", "zoom-in"}},
      {"ZoomOutAction", {"zoomout", "zoom-out"}},
      {"ZoomFullAction", {"zoomfull", "zoom-fit-best"}},
      {"ZoomToSelectionAction", {"zoomsel", nullptr}},
      {"GoStartAction", {"gostart", "media-skip-backward"}},
      {"PlayAction", {"play", "media-playback-start"}},
      {"PlayLoopAction", {"playloop", nullptr}},
      {"PauseAction", {"pause", "media-playback-pause"}},
      {"StopAction", {"stop", "media-playback-stop"}},
      {"GoEndAction", {"goend", "media-skip-forward"}},
      {"FadeInAction", {"fadein", nullptr}},
      {"FadeOutAction", {"fadeout", nullptr}},
      {"InsertSilenceAction", {"silence", nullptr}},
      {"NormalizeAction", {"normalize", nullptr}},
      {"ReverseAction", {"reverse", nullptr}},
      {"InvertAction", {"invert", nullptr}},
      {"AplifyAction", {"amplify", nullptr}},
      {"MuteAction", {"mute", nullptr}},
      {"ConvertAction", {"convert", nullptr}},
      {"LowPassAction", {"lowpass", nullptr}},
      {"EqualizerAction", {"equalizer", nullptr}},
      {"SmoothAction", {"smooth", nullptr}},
      {"NoiseGateAction", {"noisegate", nullptr}},
      {"CompressorAction", {"compressor", nullptr}},
      {"LimiterAction", {"limiter", nullptr}},
      {"LoudnessAction", {"loudness", nullptr}},
      {"DeclickerAction", {"declicker", nullptr}},
      {"HelpContentAction", {"help", "help-contents"}},
  };
  return sources;
}

bool useThemeIcons = false;

QIcon Bundled(const char* file) {
  static const bool initialised = (InitIconResources(), true);
  Q_UNUSED(initialised);
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
}

}  // namespace

QIcon CommandIcon(const QString& actionName) {
  const auto found = IconSources().constFind(actionName);
  if (found == IconSources().constEnd()) return QIcon();
  QIcon bundled = Bundled(found->file);
  if (!useThemeIcons || found->theme == nullptr) return bundled;
  return QIcon::fromTheme(QLatin1String(found->theme), bundled);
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
