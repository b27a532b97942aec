#pragma once

// Which AT-SPI calls reach libatk-bridge, judged before it sees them. libatk-bridge dispatches a
// call by its interface and member alone: it calls ATK interfaces our objects do not implement
// (GLib warns on every such call), hands a caller's string to libdbus as an object path (libdbus
// aborts the process on one that is not valid), reads a variant without checking its type, and
// leaves some calls without any answer. So only the calls our objects serve, with the
// signatures libatk-bridge reads them by, go on; the rest are refused with a D-Bus error, and a
// few are answered here.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/accessibility/linux_dbus.h"

namespace host::atk {

// A method call on the plug-in's connection, in the terms it is judged by.
struct AtspiCall {
  std::string_view path = {};
  std::string_view interface = {};  // empty when the call names none
  std::string_view member = {};
  std::string_view signature = {};
  // For org.freedesktop.DBus.Properties: the interface and property named in the arguments,
  // and for Set the signature of the value in the variant.
  std::string_view propertyInterface = {};
  std::string_view property = {};
  std::string_view valueSignature = {};
  // For Collection's GetMatchesFrom and GetMatchesTo: the tree order asked for, which
  // libatk-bridge leaves unanswered when it knows none by that number.
  std::uint32_t treeOrder = 0;
};

enum class CallAnswer {
  PassOn,     // libatk-bridge answers it
  Locale,     // answered here with the page's locale
  NoPeerBus,  // GetApplicationBusAddress: answered here with "", so clients use the bus
  Refuse,     // answered here with the error below
};

struct CallVerdict {
  CallAnswer answer = CallAnswer::PassOn;
  const char* errorName = nullptr;  // a D-Bus error name, for Refuse
  const char* why = nullptr;        // its message
};

// What to do with `call`. Paths outside AT-SPI's are left to libdbus, which answers calls no
// one handles itself.
CallVerdict judgeAtspiCall(const AtspiCall& call);

// What to send in libatk-bridge's stead.
struct StandIn {
  Message reply;  // a refusal or an answer given here; null: the message is libatk-bridge's
  // The caller asked for libatk-bridge's bus of its own, which libatk-bridge takes as a client
  // arriving: the plug-in tells it so, as it would have done itself.
  bool clientArrived = false;
};

// The stand-in for `message`, with `locale` for GetLocale.
StandIn standInForBridge(DBusMessage* message, const std::string& locale);

}  // namespace host::atk
