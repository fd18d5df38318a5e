// sonvale-cli info FILE: the fifteen rows of the file properties, then every tag and picture.
#include <cstdio>

#include "cliargs.h"
#include "fileproperties.h"
#include "tagoptions.h"
#include "wavfile.h"

namespace sonvale::cli {

int Info(TArgs args) {
  if (args.Done()) throw EUsage("info takes one file name");
  const std::string file = args.Next();
  if (!args.Done()) throw EUsage("info takes one file name");
  TEncManager encoders;
  TCliHost host({});
  Twavefile document(host, encoders);
  document.LoadFile(file);
  if (!document.Ready || document.LoadFailed) return kFailure;
  for (const TPropertyRow& row : FilePropertyRows(document)) {
    std::printf("%s: %s\n", row.property.c_str(), row.value.c_str());
  }
  PrintTagRows(document.Metadata());
  return kOk;
}

}  // namespace sonvale::cli
