// The settings record: its defaults, and loading and saving it through QSettings.
#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace sonvale {

TConfig config;

namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

// QSettings at the editor's place, without the system-wide fallbacks, so only the user's file is read.
class TSettingsFile {
 public:
  TSettingsFile()
      : settings_(QSettings::NativeFormat, QSettings::UserScope, kSettingsOrganization,
                  kSettingsApplication) {
    settings_.setFallbacksEnabled(false);
    settings_.beginGroup(kSettingsGroup);
  }
  QSettings& operator*() { return settings_; }
  QSettings* operator->() { return &settings_; }

 private:
  QSettings settings_;
};

// A stored whole number; nothing when the value is missing or is not a number (a list, a word, ...).
// Numbers come back as text from the settings file, so text that reads as a number counts.
std::optional<int64_t> ReadNumber(const QSettings& settings, const QString& key) {
  if (!settings.contains(key)) return std::nullopt;
  const QVariant value = settings.value(key);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      bool ok = false;
      const qlonglong number = value.toLongLong(&ok);
      if (ok) return number;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void ReadInt32(const QSettings& settings, const char* key, int32_t minimum, int32_t maximum, int32_t& field) {
  const std::optional<int64_t> number = ReadNumber(settings, key);
  if (number && *number >= minimum && *number <= maximum) field = static_cast<int32_t>(*number);
}

// Colours are stored signed (0xFF00000F as -16777201); the unsigned spelling is taken too. A value is either
// an ordinary colour (top byte 0) or a system colour 0xFF0000nn.
void ReadColor(const QSettings& settings, const char* key, uint32_t& field) {
  const std::optional<int64_t> number = ReadNumber(settings, key);
  if (!number || *number < std::numeric_limits<int32_t>::min() ||
      *number > std::numeric_limits<uint32_t>::max())
    return;
  const auto value = static_cast<uint32_t>(*number);
  if ((value >> 24) == 0 || (value & 0xFFFFFF00u) == 0xFF000000u) field = value;
}

void ReadFolder(const QSettings& settings, const char* key, QString& field) {
  if (!settings.contains(key)) return;
  const QVariant value = settings.value(key);
  if (value.typeId() != QMetaType::QString) return;
  const QString folder = value.toString();
  if (!folder.isEmpty()) field = WithSlash(folder);
}

// A stored text, also an empty one (an empty update server turns a build's default server off).
void ReadText(const QSettings& settings, const char* key, QString& field) {
  if (!settings.contains(key)) return;
  const QVariant value = settings.value(key);
  if (value.typeId() == QMetaType::QString) field = value.toString();
}

// The entries "mruitem" + i for i below "mrucount", in index order; a missing index leaves no gap. Only the
// keys that exist are visited, so a hand-edited count of millions costs nothing.
QStringList ReadRecent(const QSettings& settings) {
  const int64_t count = ReadNumber(settings, "mrucount").value_or(0);
  static const QRegularExpression itemKey(QStringLiteral("^mruitem(0|[1-9][0-9]{0,9})$"));
  std::map<int64_t, QString> found;
  for (const QString& key : settings.childKeys()) {
    const QRegularExpressionMatch match = itemKey.match(key);
    if (!match.hasMatch()) continue;
    const int64_t index = match.captured(1).toLongLong();
    const QVariant value = settings.value(key);
    if (index < count && value.typeId() == QMetaType::QString && !value.toString().isEmpty())
      found.emplace(index, value.toString());
  }
  QStringList items;
  for (const auto& [index, file] : found) items.append(file);
  return items;
}

}  // namespace

QString SystemTempFolder() {
  return WithSlash(QDir::tempPath());
}

QString ScratchFolder(const QString& base) {
  const QString folder = WithSlash(base);
  // The message is shown to the user as it is.
  if (!QDir().mkpath(folder))
    throw std::runtime_error(QCoreApplication::translate("sonvale::Settings", "Can not create the folder %1")
                                 .arg(folder)
                                 .toStdString());
  return folder;
}

QString DataFolder() {
  QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).trimmed();
  if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.local/share");
  const QString folder = WithSlash(root) + QStringLiteral("Quillworks/Sonvale/");
  QDir().mkpath(folder);
  return folder;
}

void LoadSettings(TConfig& cfg, TRecentFiles& recent) {
  cfg = TConfig{};
  cfg.tempfolder = ScratchFolder(SystemTempFolder());
  cfg.datafolder = DataFolder();
  recent.SetItems({});

  TSettingsFile file;
  const QSettings& settings = *file;
  if (settings.status() != QSettings::NoError) return;

  constexpr int32_t kAny = std::numeric_limits<int32_t>::max();
  ReadFolder(settings, "tempfolder", cfg.tempfolder);
  if (!QFileInfo(cfg.tempfolder).isDir()) cfg.tempfolder = ScratchFolder(SystemTempFolder());
  ReadInt32(settings, "selectiontype", 0, 1, cfg.selectiontype);
  ReadColor(settings, "backcolor1", cfg.colors.backcolor1);
  ReadColor(settings, "backcolor2", cfg.colors.backcolor2);
  ReadColor(settings, "scalecolor", cfg.colors.scalecolor);
  ReadColor(settings, "wavecolor", cfg.colors.wavecolor);
  ReadColor(settings, "selectioncolor", cfg.colors.selectioncolor);
  ReadColor(settings, "textcolor", cfg.colors.textcolor);
  ReadColor(settings, "gridcolor", cfg.colors.gridcolor);
  ReadColor(settings, "cursorcolor", cfg.colors.cursorcolor);
  // A size is either "never stored" or a real one.
  ReadInt32(settings, "width", -1, kAny, cfg.width);
  ReadInt32(settings, "height", -1, kAny, cfg.height);
  if (cfg.width == 0) cfg.width = -1;
  if (cfg.height == 0) cfg.height = -1;
  // A position may be negative (a screen left of or above the first); only both together place the window.
  ReadInt32(settings, "left", TConfig::kNoPosition + 1, kAny, cfg.left);
  ReadInt32(settings, "top", TConfig::kNoPosition + 1, kAny, cfg.top);
  if (cfg.left == TConfig::kNoPosition || cfg.top == TConfig::kNoPosition) cfg.left = cfg.top = TConfig::kNoPosition;
  ReadInt32(settings, "pcard", 0, kAny, cfg.pcard);
  recent.SetItems(ReadRecent(settings));
  ReadInt32(settings, "volume", 1, 10000, cfg.volume);
  ReadInt32(settings, "layout", 0, 2, cfg.layout);
  if (const std::optional<int64_t> updates = ReadNumber(settings, "updates")) cfg.updates = *updates != 0;
  ReadInt32(settings, "undolevels", 0, kAny, cfg.undolevels);
  ReadInt32(settings, "toolbarmode", 0, 1, cfg.toolbarmode);
  ReadText(settings, "recorddevice", cfg.recorddevice);
  ReadInt32(settings, "recordrate", 0, 768000, cfg.recordrate);
  ReadInt32(settings, "recordchannels", 1, 2, cfg.recordchannels);
  ReadInt32(settings, "recorddestination", 0, 2, cfg.recorddestination);
  ReadInt32(settings, "silencepercent", 1, 100, cfg.silencepercent);
  ReadInt32(settings, "silenceminms", 1, kAny, cfg.silenceminms);
  ReadText(settings, "updateserver", cfg.updateserver);
  ReadText(settings, "updatedownload", cfg.updatedownload);
  ReadText(settings, "updatesite", cfg.updatesite);
}

void SaveSettings(const TConfig& cfg, const TRecentFiles& recent) {
  TSettingsFile file;
  QSettings& settings = *file;
  if (!settings.isWritable()) return;
  const auto color = [](uint32_t value) { return static_cast<int32_t>(value); };
  settings.setValue("tempfolder", cfg.tempfolder);
  settings.setValue("selectiontype", cfg.selectiontype);
  settings.setValue("backcolor1", color(cfg.colors.backcolor1));
  settings.setValue("backcolor2", color(cfg.colors.backcolor2));
  settings.setValue("scalecolor", color(cfg.colors.scalecolor));
  settings.setValue("wavecolor", color(cfg.colors.wavecolor));
  settings.setValue("selectioncolor", color(cfg.colors.selectioncolor));
  settings.setValue("textcolor", color(cfg.colors.textcolor));
  settings.setValue("gridcolor", color(cfg.colors.gridcolor));
  settings.setValue("cursorcolor", color(cfg.colors.cursorcolor));
  settings.setValue("width", cfg.width);
  settings.setValue("height", cfg.height);
  if (cfg.left != TConfig::kNoPosition && cfg.top != TConfig::kNoPosition) {
    settings.setValue("left", cfg.left);
    settings.setValue("top", cfg.top);
  }
  settings.setValue("pcard", cfg.pcard);
  // Items at or above the new count may stay behind; the count keeps them from being read.
  settings.setValue("mrucount", recent.Count());
  for (int i = 0; i < recent.Count(); ++i)
    settings.setValue("mruitem" + QString::number(i), recent.Items()[i]);
  settings.setValue("volume", cfg.volume);
  settings.setValue("layout", cfg.layout);
  settings.setValue("updates", cfg.updates ? 1 : 0);
  settings.setValue("undolevels", cfg.undolevels);
  settings.setValue("toolbarmode", cfg.toolbarmode);
  settings.setValue("recorddevice", cfg.recorddevice);
  settings.setValue("recordrate", cfg.recordrate);
  settings.setValue("recordchannels", cfg.recordchannels);
  settings.setValue("recorddestination", cfg.recorddestination);
  settings.setValue("silencepercent", cfg.silencepercent);
  settings.setValue("silenceminms", cfg.silenceminms);
  // The update addresses are stored only where they differ from the build's, so that a later build with
  // other addresses reaches every user who never changed them.
  const auto storeUnlessDefault = [&settings](const char* key, const QString& value,
                                              const char* buildDefault) {
    if (value == QLatin1String(buildDefault))
      settings.remove(key);
    else
      settings.setValue(key, value);
  };
  storeUnlessDefault("updateserver", cfg.updateserver, kDefaultUpdateServer);
  storeUnlessDefault("updatedownload", cfg.updatedownload, kDefaultUpdateDownload);
  storeUnlessDefault("updatesite", cfg.updatesite, kDefaultUpdateSite);
  settings.sync();
}

}  // namespace sonvale
