// Starting the editor: from starting the sonvale process to its main window being mapped on a private X
// server (Xvfb, Qt's xcb platform), the median of several runs with settings and data in a fresh folder.
//
// The clock stops when the server reports the map (a MapNotify on the root window, which this program
// watches with SubstructureNotify): the event arrives as it happens, so the figure has no polling latency, as
// a window search in a loop would have. There is no window manager, so the editor maps its window itself.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "xserver.h"

using namespace sonvale::bench;

namespace {

constexpr const char* kTitle = "Sonvale Audio Editor";
constexpr const char* kName = "start-up: process start to main window mapped (Xvfb)";
constexpr const char* kTarget = "< 400 ms median";

struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's title as the toolkit set it (_NET_WM_NAME, else WM_NAME), or empty.
std::string Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netName) {
  for (xcb_atom_t property : {netName, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
    TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply) continue;
    const int length = xcb_get_property_value_length(reply.get());
    if (length > 0) return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
  }
  return {};
}

// Starts the editor with `display`, waits for its main window's MapNotify and returns the milliseconds since
// the process was started, or a negative value when no window came within the time limit. The editor is
// killed either way.
double OneRun(xcb_connection_t* c, xcb_atom_t netName, const std::string& display) {
  xcb_flush(c);
  while (xcb_generic_event_t* stale = xcb_poll_for_event(c)) std::free(stale);  // the previous run's windows

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(SONVALE_APP, SONVALE_APP, static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = start + std::chrono::seconds(30);
  double ms = -1;
  pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
  while (ms < 0 && std::chrono::steady_clock::now() < deadline && !xcb_connection_has_error(c)) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (event == nullptr) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      poll(&pfd, 1, static_cast<int>(std::max<int64_t>(left.count(), 1)));
      continue;
    }
    const auto when = std::chrono::steady_clock::now();
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      // Menus, tool tips and other helper windows are mapped too; only the main window stops the clock.
      if (Title(c, map->window, netName).find(kTitle) != std::string::npos) {
        ms = std::chrono::duration<double, std::milli>(when - start).count();
      }
    }
    std::free(event);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return ms;
}

}  // namespace

int main() {
  const std::string home = PrivateHome();
  TXServer server;
  if (server.Display().empty()) {
    Skipped(kName, "Xvfb could not be started", kTarget);
    std::filesystem::remove_all(home);
    return 0;
  }
  xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    Skipped(kName, "no connection to Xvfb", kTarget);
    xcb_disconnect(c);
    std::filesystem::remove_all(home);
    return 0;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");

  constexpr int kRuns = 9;
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double ms = OneRun(c, netName, server.Display());
    if (ms < 0) {
      std::fprintf(stderr, "the editor's main window did not appear within 30 s\n");
      xcb_disconnect(c);
      std::filesystem::remove_all(home);
      return 1;
    }
    std::fprintf(stderr, "start-up run %d: %.1f ms\n", i + 1, ms);
    times.push_back(ms);
  }
  xcb_disconnect(c);
  std::filesystem::remove_all(home);

  const double median = Median(times);
  const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
  Row(kName, Format("%.0f ms", median) + Format(" (%.0f", *fastest) + Format("..%.0f)", *slowest), "-",
      Format("%.0f ms", median) + Format(" median of %.0f", kRuns), kTarget, median < 400.0);
  return 0;
}
