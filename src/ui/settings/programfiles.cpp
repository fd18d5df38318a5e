// Finding the files installed with the editor, relative to its executable.
#include "ui/settings/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sonvale {

namespace {

// From the executable's folder to the data folder: installed (bin → share/sonvale) and in the build tree
// (the editor's build folder → the build tree's share/sonvale). Both are relative so that neither prefix nor
// build tree is tied to where it was made.
constexpr const char* kInstalledData = SONVALE_INSTALLED_DATA;
constexpr const char* kBuildTreeData = SONVALE_BUILD_TREE_DATA;

}  // namespace

QString ProgramDataFile(const QString& programFolder, const QString& relative) {
  const QDir folder(programFolder);
  const QString installed = QDir::cleanPath(folder.filePath(QString(kInstalledData) + "/" + relative));
  if (QFileInfo::exists(installed)) return installed;
  const QString built = QDir::cleanPath(folder.filePath(QString(kBuildTreeData) + "/" + relative));
  if (QFileInfo::exists(built)) return built;
  return installed;
}

QString ProgramDataFile(const QString& relative) {
  return ProgramDataFile(QCoreApplication::applicationDirPath(), relative);
}

}  // namespace sonvale
