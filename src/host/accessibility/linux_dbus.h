#pragma once

// Owning handles for libdbus's objects, shared by the status watch (in the program) and the
// ATK plug-in's guard: both speak D-Bus with libdbus, which SDL already loads on Linux.

#include <dbus/dbus.h>

#include <memory>
#include <string>

namespace host::atk {

struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A private connection of our own: closed, then let go.
struct ConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;

class Error {
 public:
  Error() { dbus_error_init(&error_); }
  ~Error() { dbus_error_free(&error_); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  DBusError* get() { return &error_; }
  bool set() const { return dbus_error_is_set(&error_); }
  std::string text() const { return error_.message ? error_.message : "no reason given"; }

 private:
  DBusError error_;
};

}  // namespace host::atk
