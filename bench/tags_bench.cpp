// What writing the tags adds to a save: a ten-minute FLAC with its fields and a cover, and a one-second file
// with a megabyte of cover, each saved with its tags and (side by side) without any.
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "benchhost.h"
#include "benchtable.h"
#include "tags/tagwriter.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// Fields a tagged album track carries, and a cover of `coverBytes` random bytes.
TMetadata AlbumTrack(size_t coverBytes) {
  TMetadata metadata;
  const std::pair<const char*, const char*> fields[] = {
      {"TITLE", "Morning Field"}, {"ARTIST", "Quill Ensemble"},
      {"ALBUM", "Hours"},         {"ALBUMARTIST", "Quill"},
      {"TRACKNUMBER", "3"},       {"DATE", "2021"},
      {"GENRE", "Folk"},          {"COMMENT", "Made at dawn"},
      {"COMPOSER", "A. Quill"},   {"DISCNUMBER", "1"},
      {"MOOD", "calm"},           {"REPLAYGAIN_TRACK_GAIN", "-6.1 dB"}};
  for (const auto& [key, value] : fields) metadata.Set(key, value);
  std::vector<unsigned char> cover(coverBytes);
  std::mt19937 random(11);
  for (unsigned char& byte : cover) byte = static_cast<unsigned char>(random());
  metadata.pictures.push_back(TPicture{3, "image/jpeg", "", std::move(cover)});
  return metadata;
}

// Pink noise (which compresses about as badly as music) made by ffmpeg, tagged, opened as a document.
std::unique_ptr<Twavefile> TaggedDocument(TBenchHost& host, const TEncManager& encoders,
                                          const std::string& path, int seconds, size_t coverBytes) {
  const std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=d=" + std::to_string(seconds) +
      ":c=pink:a=0.3:r=44100 -ac 2 -c:a flac '" + path + "'";
  if (std::system(command.c_str()) != 0) return nullptr;
  WriteMetadata(path, ".flac", AlbumTrack(coverBytes));
  auto document = std::make_unique<Twavefile>(host, encoders);
  document->LoadFile(path);
  if (!document->Ready || document->LoadFailed) return nullptr;
  return document;
}

// Median save times of `tagged` and of a copy without tags, saved alternately as `extension`.
std::pair<double, double> SaveTimes(TBenchHost& host, const TEncManager& encoders, Twavefile& tagged,
                                    const std::string& folder, const std::string& extension, int reps) {
  Twavefile plain(host, encoders);
  plain.NewFromDocument("plain", tagged);
  plain.SetMetadata(TMetadata{});
  const TFrameRange all{0, tagged.Length};
  return SideBySide(
      reps, [&] { tagged.SaveRange(folder + "/with" + extension, all); },
      [&] { plain.SaveRange(folder + "/without" + extension, all); });
}

void SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  fsync(fd);
  close(fd);
}

// What the tags add to a save once the writer is done, measured on fresh copies of a file saved without
// them: writing (and checking) the tags and then syncing, against syncing alone. On a loaded machine the
// difference of whole saves drowns in their noise; this is the work the save really adds.
double AddedSeconds(const std::string& saved, const TMetadata& metadata, int reps) {
  const std::string copy = saved + ".copy";
  auto fresh = [&] {
    std::filesystem::copy_file(saved, copy, std::filesystem::copy_options::overwrite_existing);
  };
  std::vector<double> with;
  std::vector<double> without;
  for (int i = 0; i < reps; ++i) {
    fresh();
    with.push_back(Seconds([&] {
      WriteMetadata(copy, ".flac", MetadataForSaving(metadata, false));
      SyncFile(copy);
    }));
    fresh();
    without.push_back(Seconds([&] { SyncFile(copy); }));
  }
  std::filesystem::remove(copy);
  return Median(with) - Median(without);
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  SetTempFolder(folder);
  TBenchHost host;
  TEncManager encoders;
  encoders.RegisterWriters();

  if (auto long_ = TaggedDocument(host, encoders, folder + "/long.flac", 600, 200000)) {
    const auto [with, without] = SaveTimes(host, encoders, *long_, folder, ".flac", 3);
    const double added = AddedSeconds(folder + "/without.flac", long_->Metadata(), 5);
    const double percent = added / without * 100.0;
    Row("tags on saving a 10 min FLAC (200 kB cover)",
        Format("tags %.0f ms", added * 1e3) + Format(" (save %.2f s", with) +
            Format(" with, %.2f s without)", without),
        Format("save %.2f s without tags", without), Format("%+.1f %%", percent), "< 5 %", percent < 5.0);
  } else {
    Skipped("tags on saving a 10 min FLAC", "ffmpeg could not make the material", "< 5 %");
  }
  if (auto short_ = TaggedDocument(host, encoders, folder + "/short.flac", 1, 1 << 20)) {
    for (const char* extension : {".flac", ".mp3"}) {
      const auto [with, without] = SaveTimes(host, encoders, *short_, folder, extension, 15);
      const double added = (with - without) * 1e3;
      Row(std::string("tags on saving 1 s with a 1 MB cover as ") + extension, Format("%.1f ms", with * 1e3),
          Format("%.1f ms without tags", without * 1e3), Format("%+.1f ms", added), "< 20 ms", added < 20.0);
    }
  } else {
    Skipped("tags on saving 1 s with a 1 MB cover", "ffmpeg could not make the material", "< 20 ms");
  }
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
