// Linux: whether assistive technology is on, read from the session bus with libdbus.
// Implements: org.a11y.Status's IsEnabled and ScreenReaderEnabled read from the accessibility
// bus launcher (never starting it), then followed through PropertiesChanged from the launcher
// itself and the launcher's arrivals; once on, each new launcher reported when its bus is up.
// Every call is sent without waiting for its answer, which comes to the same poll() as the
// signals and the destructor's wake-up: a bus that stops answering holds nothing up.
// Does not: read GNOME's or KDE's own settings (their launchers set IsEnabled), or notice
// assistive technology being turned off (the bridge, once loaded, stays).
#include "host/accessibility/linux_status_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "host/accessibility/linux_dbus.h"

namespace host::atk {
namespace {

constexpr const char* kLauncher = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";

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

bool fromBus(DBusMessage* message) {
  const char* sender = dbus_message_get_sender(message);
  return sender && std::string(sender) == DBUS_SERVICE_DBUS;
}

// The watch's side of the conversation with the session bus: what it asked and is waiting
// for, and what it knows of the launcher.
class Conversation {
 public:
  Conversation(DBusConnection* bus, std::ostream& reports) : bus_(bus), reports_(reports) {}

  // Says hello, listens, and asks who the launcher is and what it says, in that order on the
  // wire; false if libdbus cannot even queue that.
  bool begin() {
    hello_ = send(busCall("Hello"));
    // Listening before reading, so that no change between the two is lost. Only the launcher
    // itself may say that the status changed: `sender` is matched against the name's owner.
    const bool listening =
        addMatch(
            "type='signal',sender='org.a11y.Bus',interface='org.freedesktop.DBus.Properties',"
            "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'") &&
        addMatch(
            "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
            "member='NameOwnerChanged',arg0='org.a11y.Bus'");
    Message ownerCall = busCall("GetNameOwner");
    const char* launcher = kLauncher;
    if (ownerCall) {
      dbus_message_append_args(ownerCall.get(), DBUS_TYPE_STRING, &launcher, DBUS_TYPE_INVALID);
    }
    owner_ = send(std::move(ownerCall));
    askStatus();
    return hello_ && listening && owner_ && status_;
  }

  // Takes in one message from the bus; false once the bus is gone or refused us.
  bool take(DBusMessage* message) {
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) return false;
    const dbus_uint32_t serial = dbus_message_get_reply_serial(message);
    const bool failed = dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_ERROR;
    if (serial != 0 && serial == hello_) {
      hello_ = 0;
      if (failed) {
        report("cannot reach the session bus: " + errorText(message));
        return false;
      }
    } else if (serial != 0 && serial == owner_) {
      owner_ = 0;
      if (!failed) launcherOwner_ = firstString(message);
    } else if (serial != 0 && serial == status_) {
      status_ = 0;
      DBusMessageIter iter;
      if (!failed && dbus_message_iter_init(message, &iter) && dictionaryTurnsOn(&iter)) {
        on_ = true;
      }
    } else if (serial != 0 && serial == address_) {
      // Whether the launcher gave an address or an error, a bridge can only try again now.
      address_ = 0;
      returned_ = true;
    } else if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
               fromBus(message)) {
      launcherMoved(message);
    } else if (dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")) {
      statusChanged(message);
    }
    return true;
  }

  bool on() const { return on_; }
  // Whether a launcher came back since the last call, with its bus up.
  bool takeReturned() { return std::exchange(returned_, false); }
  // Assistive technology is on and its bridge started: from now on, new launchers matter.
  void bridgeStarted() { bridgeStarted_ = true; }

 private:
  static Message busCall(const char* member) {
    return Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                DBUS_INTERFACE_DBUS, member));
  }

  // Queues `message`; its serial, or 0.
  dbus_uint32_t send(Message message) {
    dbus_uint32_t serial = 0;
    if (!message || !dbus_connection_send(bus_, message.get(), &serial)) return 0;
    return serial;
  }

  bool addMatch(const char* rule) {
    Message call = busCall("AddMatch");
    if (!call) return false;
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(call.get(), TRUE);
    return send(std::move(call)) != 0;
  }

  // Calls on the launcher never start it: not running counts as off, and a screen reader
  // starts it.
  Message launcherCall(const char* interface, const char* member) {
    Message call(dbus_message_new_method_call(kLauncher, kLauncherPath, interface, member));
    if (call) dbus_message_set_auto_start(call.get(), FALSE);
    return call;
  }

  void askStatus() {
    Message call = launcherCall(DBUS_INTERFACE_PROPERTIES, "GetAll");
    const char* interface = kStatus;
    if (call) dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    status_ = send(std::move(call));
  }

  void launcherMoved(DBusMessage* message) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                               DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) ||
        std::string(name) != kLauncher) {
      return;
    }
    launcherOwner_ = after;
    if (launcherOwner_.empty()) return;
    if (!bridgeStarted_) {
      // It may have started with assistive technology on.
      askStatus();
    } else {
      // Asking for the address has the launcher start its bus (and name it on the X
      // display), so that the bridge finds the new bus, not the old one's leftovers.
      address_ = send(launcherCall(kLauncher, "GetAddress"));
    }
  }

  void statusChanged(DBusMessage* message) {
    const char* sender = dbus_message_get_sender(message);
    const char* path = dbus_message_get_path(message);
    // A signal sent to us by name reaches us whatever our match rules say: only the
    // launcher's own counts.
    if (launcherOwner_.empty() || !sender || launcherOwner_ != sender || !path ||
        std::string(path) != kLauncherPath) {
      return;
    }
    DBusMessageIter iter;
    if (!dbus_message_iter_init(message, &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
      return;
    }
    const char* interface = nullptr;
    dbus_message_iter_get_basic(&iter, &interface);
    if (std::string(interface) != kStatus || !dbus_message_iter_next(&iter)) return;
    if (dictionaryTurnsOn(&iter)) on_ = true;
  }

  static std::string firstString(DBusMessage* message) {
    const char* text = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
      return "";
    }
    return text;
  }

  static std::string errorText(DBusMessage* message) {
    const std::string text = firstString(message);
    if (!text.empty()) return text;
    const char* name = dbus_message_get_error_name(message);
    return name ? name : "no reason given";
  }

  void report(const std::string& line) {
    std::ostringstream whole;
    whole << "pulley: accessibility: " << line << '\n';
    reports_ << whole.str();
  }

  DBusConnection* bus_;
  std::ostream& reports_;
  // Serials of the calls whose answers are awaited; 0 for none.
  dbus_uint32_t hello_ = 0;
  dbus_uint32_t owner_ = 0;
  dbus_uint32_t status_ = 0;
  dbus_uint32_t address_ = 0;
  std::string launcherOwner_;  // the launcher's unique name, empty while there is none
  bool on_ = false;
  bool bridgeStarted_ = false;
  bool returned_ = false;
};

}  // namespace

StatusWatch::StatusWatch(Calls calls, std::ostream& reports)
    : calls_(std::move(calls)), reports_(reports) {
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
  // Opening connects the socket only; the bus's greeting and our hello come through poll().
  Error error;
  const Connection bus(dbus_connection_open_private(address->c_str(), error.get()));
  if (!bus) {
    std::ostringstream line;
    line << "pulley: accessibility: cannot reach the session bus: " << error.text() << '\n';
    reports_ << line.str();
    return;
  }
  dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
  int fd = -1;
  Conversation conversation(bus.get(), reports_);
  if (!conversation.begin() || !dbus_connection_get_unix_fd(bus.get(), &fd)) {
    reports_ << "pulley: accessibility: cannot talk to the session bus\n";
    return;
  }
  bool toldOn = false;
  for (;;) {
    while (const Message message{dbus_connection_pop_message(bus.get())}) {
      if (!conversation.take(message.get())) return;
    }
    if (conversation.on() && !toldOn) {
      toldOn = true;
      conversation.bridgeStarted();
      calls_.turnedOn();
    }
    if (conversation.takeReturned()) calls_.launcherReturned();
    const auto events = static_cast<short>(
        POLLIN | (dbus_connection_has_messages_to_send(bus.get()) ? POLLOUT : 0));
    pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (!dbus_connection_read_write(bus.get(), 0)) return;  // the bus went away
  }
}

}  // namespace host::atk
