// sonvale-cli info [--json] FILE...: the fifteen rows of the file properties, then every tag and picture,
// then every marker and region, or the same as JSON (the six tags as "tags", then every field and picture as
// "fields" and "pictures", the points as "markers" and the regions as "regions").
#include <sys/stat.h>
#include <cstdio>

#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "engine/fileproperties.h"
#include "cli/jsontext.h"
#include "cli/markerrows.h"
#include "cli/tagoptions.h"
#include "engine/wavfile.h"

namespace sonvale::cli {
namespace {

// Every field (each a list: a field may hold several values) and every picture without its bytes, as the
// members "fields" and "pictures" of an object.
std::string JsonOf(const TMetadata& metadata) {
  std::string json = "\"fields\": {";
  const char* separator = "";
  for (const auto& [key, values] : metadata.fields) {
    json += separator + JsonString(key) + ": [";
    for (size_t i = 0; i < values.size(); ++i) json += (i ? ", " : "") + JsonString(values[i]);
    json += "]";
    separator = ", ";
  }
  json += "}, \"pictures\": [";
  separator = "";
  for (const TPicture& picture : metadata.pictures) {
    json += separator;
    json += "{\"type\": " + JsonInteger(picture.type) + ", \"type_name\": " +
            JsonString(PictureTypeName(picture.type)) + ", \"mime_type\": " + JsonString(picture.mimeType) +
            ", \"description\": " + JsonString(picture.description) +
            ", \"size\": " + JsonInteger(static_cast<int64_t>(picture.data.size())) + "}";
    separator = ", ";
  }
  return json + "]";
}

// One file's properties as a JSON object: numbers as numbers, so that scripts need not parse "44100 Hz".
std::string JsonOf(const std::string& path, const Twavefile& d) {
  struct stat st {};
  const int64_t fileSize = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  std::string format;
  for (const TPropertyRow& row : FilePropertyRows(d)) {
    if (row.property == "Format") format = row.value;
  }
  const std::pair<const char*, const std::string*> tags[] = {
      {"title", &d.Tags.title}, {"artist", &d.Tags.artist}, {"album", &d.Tags.album},
      {"track", &d.Tags.track}, {"year", &d.Tags.year},     {"genre", &d.Tags.genre},
  };
  std::string json =
      "{\"file\": " + JsonString(path) + ", \"format\": " + JsonString(format) +
      ", \"sample_rate\": " + JsonInteger(d.SampleRate) + ", \"channels\": " + JsonInteger(d.Channels) +
      ", \"source_channels\": " + JsonInteger(d.SourceChannels > 0 ? d.SourceChannels : d.Channels) +
      ", \"bits_per_sample\": " + JsonInteger(d.Bits) + ", \"duration_seconds\": " + JsonNumber(d.Duration) +
      ", \"samples\": " + JsonInteger(d.Length) + ", \"file_size\": " + JsonInteger(fileSize) +
      ", \"uncompressed_size\": " + JsonInteger(d.DataSize) + ", \"peak_level_db\": " + JsonNumber(d.PeakDb) +
      ", \"tags\": {";
  for (size_t i = 0; i < std::size(tags); ++i)
    json += std::string(i ? ", " : "") + "\"" + tags[i].first + "\": " + JsonString(*tags[i].second);
  return json + "}, " + JsonOf(d.Metadata()) + ", " + MarkersJson(d.Markers()) + "}";
}

}  // namespace

int Info(TArgs args) {
  bool json = false;
  std::vector<std::string> files;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--json") {
      json = true;
    } else {
      if (arg.size() > 1 && arg[0] == '-') throw EUsage("unknown option '" + arg + "'");
      files.push_back(arg);
    }
  }
  if (files.empty()) throw EUsage("info takes one file name or more");
  int status = kOk;
  if (json) std::printf("[");
  for (size_t i = 0; i < files.size(); ++i) {
    TEncManager encoders;
    TCliHost host({});
    Twavefile document(host, encoders);
    const bool loaded = LoadInput(host, document, files[i]);
    if (!loaded) status = kFailure;
    if (json) {
      // A file that could not be read keeps its place, so that the list matches the arguments.
      std::printf("%s\n  %s", i ? "," : "",
                  loaded ? JsonOf(files[i], document).c_str()
                         : ("{\"file\": " + JsonString(files[i]) + ", \"error\": \"not loaded\"}").c_str());
      continue;
    }
    if (!loaded) continue;
    if (files.size() > 1) std::printf("%sFile: %s\n", i ? "\n" : "", files[i].c_str());
    for (const TPropertyRow& row : FilePropertyRows(document)) {
      std::printf("%s: %s\n", row.property.c_str(), row.value.c_str());
    }
    PrintTagRows(document.Metadata());
    for (const std::string& row : MarkerRows(document.Markers(), document.SampleRate))
      std::printf("%s\n", row.c_str());
  }
  if (json) std::printf("\n]\n");
  return status;
}

}  // namespace sonvale::cli
