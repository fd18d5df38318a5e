/*
 * Lists the server's sources over a connection of its own. Two queries run in turn under the
 * connection's lock; their callbacks fill a TListing on the event thread and signal, and Finish
 * waits for each query. Default flags are set after the lock is released, by comparing each name
 * with the server's default source.
 */
#include "audio/capturedevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

namespace sonvale {

namespace {

struct TListing {
  const TCaptureConnection* connection;
  std::vector<TCaptureSourceInfo> sources;
  std::string defaultName;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* listing = static_cast<TListing*>(userdata);
  if (info != nullptr && info->default_source_name != nullptr)
    listing->defaultName = info->default_source_name;
  listing->connection->Signal();
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* listing = static_cast<TListing*>(userdata);
  // Each source arrives in its own call. The final call has eol set and carries no source; it only
  // wakes the waiting Finish.
  if (eol != 0 || info == nullptr) {
    listing->connection->Signal();
    return;
  }
  TCaptureSourceInfo source;
  source.index = info->index;
  source.name = info->name != nullptr ? info->name : "";
  source.description = info->description != nullptr ? info->description : source.name;
  source.rate = static_cast<int>(info->sample_spec.rate);
  source.channels = info->sample_spec.channels;
  source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
  listing->sources.push_back(std::move(source));
}

}  // namespace

std::vector<TCaptureSourceInfo> ListCaptureSources() {
  TCaptureConnection connection;
  TListing listing{&connection, {}, {}};
  {
    TCaptureConnection::TLock lock(connection);
    connection.Finish(pa_context_get_server_info(connection.Context(), &OnServerInfo, &listing));
    connection.Finish(pa_context_get_source_info_list(connection.Context(), &OnSourceInfo, &listing));
    // If the server went away during the queries, this throws instead of returning a partial list.
    if (!connection.Connected()) throw connection.Error();
  }
  for (TCaptureSourceInfo& source : listing.sources) source.isDefault = source.name == listing.defaultName;
  return std::move(listing.sources);
}

}  // namespace sonvale
