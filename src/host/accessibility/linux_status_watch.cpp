// Linux: whether assistive technology is on, read from the session bus with libdbus.
// Implements: one read of org.a11y.Status's IsEnabled and ScreenReaderEnabled on the
// accessibility bus launcher (never starting it), then following PropertiesChanged and the
// launcher's arrival, asleep in poll() in between.
// Does not: read GNOME's or KDE's own settings (their launchers set IsEnabled), or notice
// assistive technology being turned off (the bridge, once loaded, stays).
#include "host/accessibility/linux_status_watch.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace host::atk {
namespace {

constexpr const char* kLauncher = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
constexpr int kCallMs = 5000;

struct ConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;

struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

class Error {
 public:
  Error() { dbus_error_init(&error_); }
  ~Error() { dbus_error_free(&error_); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  DBusError* get() { return &error_; }
  bool set() const { return dbus_error_is_set(&error_); }
  bool is(const char* name) const { return dbus_error_has_name(&error_, name); }
  std::string text() const { return error_.message ? error_.message : "no reason given"; }

 private:
  DBusError error_;
};

// The session bus's address, without libdbus's fallback of autolaunching a bus on X11: a
// program must not start a bus daemon of its own just to learn that nothing listens.
std::optional<std::string> sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return address;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string socket = std::string(runtime) + "/bus";
    if (access(socket.c_str(), F_OK) == 0) return "unix:path=" + socket;
  }
  return std::nullopt;
}

// Reads a boolean out of one entry of an a{sv} dictionary, if it is IsEnabled or
// ScreenReaderEnabled and true.
bool entryTurnsOn(DBusMessageIter* entry) {
  DBusMessageIter fields;
  dbus_message_iter_recurse(entry, &fields);
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
  const char* key = nullptr;
  dbus_message_iter_get_basic(&fields, &key);
  const std::string name = key ? key : "";
  if (name != "IsEnabled" && name != "ScreenReaderEnabled") return false;
  if (!dbus_message_iter_next(&fields) ||
      dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_VARIANT) {
    return false;
  }
  DBusMessageIter value;
  dbus_message_iter_recurse(&fields, &value);
  if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) return false;
  dbus_bool_t on = FALSE;
  dbus_message_iter_get_basic(&value, &on);
  return on;
}

// Whether an a{sv} dictionary at `iter` says assistive technology is on.
bool dictionaryTurnsOn(DBusMessageIter* iter) {
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter entries;
  dbus_message_iter_recurse(iter, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    if (entryTurnsOn(&entries)) return true;
  }
  return false;
}

// Asks the launcher for its status. Not running counts as off: a screen reader starts it.
bool readStatus(DBusConnection* bus) {
  const Message call(
      dbus_message_new_method_call(kLauncher, kLauncherPath, DBUS_INTERFACE_PROPERTIES, "GetAll"));
  if (!call) return false;
  dbus_message_set_auto_start(call.get(), FALSE);
  const char* interface = kStatus;
  dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
  Error error;
  const Message reply(
      dbus_connection_send_with_reply_and_block(bus, call.get(), kCallMs, error.get()));
  if (!reply) return false;
  DBusMessageIter iter;
  return dbus_message_iter_init(reply.get(), &iter) && dictionaryTurnsOn(&iter);
}

// Whether a signal of the watch's match rules means the status may have turned on.
bool signalTurnsOn(DBusConnection* bus, DBusMessage* message) {
  if (dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")) {
    DBusMessageIter iter;
    if (!dbus_message_iter_init(message, &iter) || !dbus_message_iter_next(&iter)) return false;
    return dictionaryTurnsOn(&iter);
  }
  // The launcher has just come up: it may have started with assistive technology on.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                               DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID)) {
      return false;
    }
    return after && *after && readStatus(bus);
  }
  return false;
}

}  // namespace

StatusWatch::StatusWatch(std::function<void()> turnedOn, std::ostream& reports)
    : turnedOn_(std::move(turnedOn)), reports_(reports) {
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    reports_ << "pulley: accessibility: cannot watch for screen readers (no eventfd)\n";
    return;
  }
  thread_ = std::thread([this] { run(); });
}

StatusWatch::~StatusWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (wake_ >= 0) close(wake_);
}

void StatusWatch::run() {
  // Named, so that a look at the process's threads tells this one from SDL's.
  pthread_setname_np(pthread_self(), "a11y-watch");
  const auto address = sessionBusAddress();
  if (!address) {
    reports_ << "pulley: accessibility: no session bus, so no screen reader can find the window\n";
    return;
  }
  Error error;
  const Connection bus(dbus_connection_open_private(address->c_str(), error.get()));
  if (!bus || !dbus_bus_register(bus.get(), error.get())) {
    std::ostringstream line;
    line << "pulley: accessibility: cannot reach the session bus: " << error.text() << '\n';
    reports_ << line.str();
    return;
  }
  dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
  // Listening before reading, so that no change between the two is lost.
  dbus_bus_add_match(bus.get(),
                     "type='signal',interface='org.freedesktop.DBus.Properties',"
                     "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'",
                     nullptr);
  dbus_bus_add_match(bus.get(),
                     "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                     "member='NameOwnerChanged',arg0='org.a11y.Bus'",
                     nullptr);
  bool on = readStatus(bus.get());
  int fd = -1;
  if (!on && !dbus_connection_get_unix_fd(bus.get(), &fd)) {
    reports_ << "pulley: accessibility: the session bus has no socket to watch\n";
    return;
  }
  while (!on) {
    // Whatever the calls above read along with their replies is waiting in the queue already.
    while (!on) {
      const Message message(dbus_connection_pop_message(bus.get()));
      if (!message) break;
      on = signalTurnsOn(bus.get(), message.get());
    }
    if (on) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (!dbus_connection_read_write(bus.get(), 0)) return;  // the bus went away
  }
  turnedOn_();
}

}  // namespace host::atk
