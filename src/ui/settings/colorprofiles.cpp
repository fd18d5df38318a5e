// Colour profiles and reading and writing "colorprofiles.xml".
#include "ui/settings/colorprofiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <limits>
#include <optional>

namespace sonvale {

namespace {

QString Translated(const char* message) {
  return QCoreApplication::translate("sonvale::ColorProfiles", message);
}

// A colour in the file: signed decimal, though the unsigned spelling of the same 32 bits is taken too.
std::optional<uint32_t> ParseColor(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Whether the whole document is well-formed. Checked before anything is taken from it, so that a file broken
// near its end adds nothing rather than its first profiles.
bool WellFormed(const QByteArray& data) {
  QXmlStreamReader reader(data);
  while (!reader.atEnd()) reader.readNext();
  return !reader.hasError();
}

// Reads one profile element (the reader stands on its start). Nothing when an index or a colour is missing
// or not a number.
std::optional<TColorProfile> ReadProfile(QXmlStreamReader& reader) {
  TColorProfile profile;
  profile.name = reader.attributes().value(QStringLiteral("name")).toString();
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  while (reader.readNextStartElement()) {
    const QString text = reader.attributes().value(QStringLiteral("name")).toString().trimmed();
    if (!integer.match(text).hasMatch()) return std::nullopt;
    // An index too large for any integer type is out of range like any other.
    bool small = false;
    const qlonglong index = text.toLongLong(&small);
    if (!small || index < 0 || index >= static_cast<qlonglong>(profile.colors.size())) {
      reader.skipCurrentElement();
      continue;
    }
    const std::optional<uint32_t> color = ParseColor(reader.readElementText());
    if (!color || reader.hasError()) return std::nullopt;
    profile.colors[static_cast<size_t>(index)] = *color;
  }
  return profile;
}

}  // namespace

TProfileColors ProfileColors(const TViewColors& c) {
  return {c.textcolor,      c.backcolor1, c.backcolor2, c.scalecolor,
          c.selectioncolor, c.wavecolor,  c.gridcolor,  c.cursorcolor};
}

TViewColors ViewColors(const TProfileColors& colors) {
  TViewColors c;
  c.textcolor = colors[0];
  c.backcolor1 = colors[1];
  c.backcolor2 = colors[2];
  c.scalecolor = colors[3];
  c.selectioncolor = colors[4];
  c.wavecolor = colors[5];
  c.gridcolor = colors[6];
  c.cursorcolor = colors[7];
  return c;
}

QString LoadColorProfiles(const QString& fileName, TColorProfiles& profiles) {
  QFile file(fileName);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) return Translated(kLoadProfilesError);
  const QByteArray data = file.readAll();
  if (!WellFormed(data)) return Translated(kLoadProfilesError);

  QXmlStreamReader reader(data);
  if (!reader.readNextStartElement() || reader.name() != QStringLiteral("ColorProfiles")) return {};
  // Profile elements are recognised by their place, not their name.
  while (reader.readNextStartElement()) {
    std::optional<TColorProfile> profile = ReadProfile(reader);
    if (!profile) return Translated(kLoadProfilesError);
    profiles.push_back(std::move(*profile));
  }
  return {};
}

bool SetAsideColorProfiles(const QString& fileName) {
  const QString aside = fileName + QStringLiteral(".bak");
  QFile::remove(aside);
  return QFile::rename(fileName, aside);
}

QString SaveColorProfiles(const QString& fileName, const TColorProfiles& profiles) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return Translated(kSaveProfilesError);
  QXmlStreamWriter writer(&file);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument();
  writer.writeStartElement(QStringLiteral("ColorProfiles"));
  for (const TColorProfile& profile : profiles) {
    writer.writeStartElement(QStringLiteral("Profile"));
    writer.writeAttribute(QStringLiteral("name"), profile.name);
    for (size_t i = 0; i < profile.colors.size(); ++i) {
      writer.writeStartElement(QStringLiteral("color"));
      writer.writeAttribute(QStringLiteral("name"), QString::number(i));
      writer.writeCharacters(QString::number(static_cast<int32_t>(profile.colors[i])));
      writer.writeEndElement();
    }
    writer.writeEndElement();
  }
  writer.writeEndDocument();
  if (writer.hasError() || !file.commit()) return Translated(kSaveProfilesError);
  return {};
}

}  // namespace sonvale
