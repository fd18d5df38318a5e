#include "audio/capturedevicewatch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>

namespace sonvale {

struct TCaptureDeviceWatch::TEvents {
  struct TSubscribing {
    const TCaptureConnection* connection;
    bool ok = false;
  };

  static void OnSubscribed(pa_context*, int success, void* userdata) {
    auto* subscribing = static_cast<TSubscribing*>(userdata);
    subscribing->ok = success != 0;
    subscribing->connection->Signal();
  }

  // Only at construction, waited for: the default input as the server names it now.
  static void OnFirstServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<TCaptureDeviceWatch*>(userdata);
    if (info != nullptr && info->default_source_name != nullptr)
      self->defaultSource_ = info->default_source_name;
    self->connection_->Signal();
  }

  // After a change of the server: whether its default input is another one now.
  static void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<TCaptureDeviceWatch*>(userdata);
    if (info == nullptr || !self->watching_.load()) return;
    const std::string now = info->default_source_name != nullptr ? info->default_source_name : "";
    if (now == self->defaultSource_) return;
    self->defaultSource_ = now;
    self->Changed(false);
  }

  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* userdata) {
    auto* self = static_cast<TCaptureDeviceWatch*>(userdata);
    const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
      // A source's changes (its volume, whether it runs) come many times a second while streams start and
      // stop, and leave the list as it was: only a source that comes or goes changes it.
      if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE) self->Changed(false);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      // The server changes for its default output too; ask which input is the default now.
      pa_operation* asking = pa_context_get_server_info(context, &OnServerInfo, self);
      if (asking != nullptr) pa_operation_unref(asking);
    }
  }

  // The connection waits on its own signal; this keeps it, and tells when the server goes away.
  static void OnState(pa_context* context, void* userdata) {
    auto* self = static_cast<TCaptureDeviceWatch*>(userdata);
    self->connection_->Signal();
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->Changed(true);
  }
};

TCaptureDeviceWatch::TCaptureDeviceWatch(TChanged onChanged) : onChanged_(std::move(onChanged)) {
  try {
    connection_ = std::make_unique<TCaptureConnection>();
  } catch (const ECaptureError&) {
    return;  // no server: nothing to follow
  }
  {
    TCaptureConnection::TLock lock(*connection_);
    pa_context* context = connection_->Context();
    TEvents::TSubscribing subscribing{connection_.get()};
    try {
      connection_->Finish(pa_context_get_server_info(context, &TEvents::OnFirstServerInfo, this));
      pa_context_set_subscribe_callback(context, &TEvents::OnEvent, this);
      pa_context_set_state_callback(context, &TEvents::OnState, this);
      const auto mask =
          static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
      connection_->Finish(pa_context_subscribe(context, mask, &TEvents::OnSubscribed, &subscribing));
    } catch (const ECaptureError&) {
      subscribing.ok = false;
    }
    if (subscribing.ok && connection_->Connected()) {
      watching_ = true;
      return;
    }
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_set_state_callback(context, nullptr, nullptr);
  }
  connection_.reset();  // the server went while we subscribed
}

TCaptureDeviceWatch::~TCaptureDeviceWatch() {
  if (connection_ == nullptr) return;
  {
    // The callbacks run with this lock held: once it is ours and they are cleared, none runs or will.
    TCaptureConnection::TLock lock(*connection_);
    pa_context_set_subscribe_callback(connection_->Context(), nullptr, nullptr);
    pa_context_set_state_callback(connection_->Context(), nullptr, nullptr);
    watching_ = false;
  }
  connection_.reset();
}

void TCaptureDeviceWatch::Changed(bool serverGone) {
  if (!watching_.load()) return;
  if (serverGone) watching_ = false;
  if (onChanged_) onChanged_();
}

}  // namespace sonvale
