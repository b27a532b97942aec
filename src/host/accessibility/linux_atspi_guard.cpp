// Linux: the table of AT-SPI calls the plug-in's objects serve, as libatk-bridge 2.46 reads
// them (its adaptors' method tables and argument reads), and the verdict on any other call.
#include "host/accessibility/linux_atspi_guard.h"

#include <array>
#include <string_view>

namespace host::atk {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kAccessiblePaths = "/org/a11y/atspi/accessible";
constexpr std::string_view kCachePath = "/org/a11y/atspi/cache";

constexpr std::string_view kAccessible = "org.a11y.atspi.Accessible";
constexpr std::string_view kAction = "org.a11y.atspi.Action";
constexpr std::string_view kApplication = "org.a11y.atspi.Application";
constexpr std::string_view kCache = "org.a11y.atspi.Cache";
constexpr std::string_view kCollection = "org.a11y.atspi.Collection";
constexpr std::string_view kComponent = "org.a11y.atspi.Component";
constexpr std::string_view kProperties = "org.freedesktop.DBus.Properties";
constexpr std::string_view kIntrospectable = "org.freedesktop.DBus.Introspectable";

constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* kReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

struct ServedCall {
  std::string_view interface;
  std::string_view member;
  std::string_view signature;
  CallAnswer answer = CallAnswer::PassOn;
  bool takesTreeOrder = false;
};

// Collection's tree orders: restrict to children, restrict to siblings, in order.
constexpr std::uint32_t kTreeOrders = 3;

// Every object of ours is an AtkObject with ATK's component and action interfaces; the root is
// also the application. Collection's signatures are the ones libatk-bridge checks itself.
constexpr std::array kServed{
    ServedCall{kAccessible, "GetChildAtIndex", "i"},
    ServedCall{kAccessible, "GetChildren", ""},
    ServedCall{kAccessible, "GetIndexInParent", ""},
    ServedCall{kAccessible, "GetRelationSet", ""},
    ServedCall{kAccessible, "GetRole", ""},
    ServedCall{kAccessible, "GetRoleName", ""},
    ServedCall{kAccessible, "GetLocalizedRoleName", ""},
    ServedCall{kAccessible, "GetState", ""},
    ServedCall{kAccessible, "GetAttributes", ""},
    ServedCall{kAccessible, "GetApplication", ""},
    ServedCall{kAccessible, "GetInterfaces", ""},
    ServedCall{kAction, "GetDescription", "i"},
    ServedCall{kAction, "GetName", "i"},
    ServedCall{kAction, "GetLocalizedName", "i"},
    ServedCall{kAction, "GetKeyBinding", "i"},
    ServedCall{kAction, "GetActions", ""},
    ServedCall{kAction, "DoAction", "i"},
    // libatk-bridge never answers GetLocale; and the address of a bus of its own for each
    // client, which it offers, costs a connection that it never lets go of after the client
    // has gone, and serves calls that this table would not see.
    ServedCall{kApplication, "GetLocale", "u", CallAnswer::Locale},
    ServedCall{kApplication, "GetApplicationBusAddress", "", CallAnswer::NoPeerBus},
    ServedCall{kCollection, "GetMatches", "(aiia{ss}iaiiasib)uib"},
    ServedCall{kCollection, "GetMatchesTo", "o(aiia{ss}iaiiasib)uubib", CallAnswer::PassOn, true},
    ServedCall{kCollection, "GetMatchesFrom", "o(aiia{ss}iaiiasib)uuib", CallAnswer::PassOn, true},
    // Not GetTree, which libatk-bridge adds beyond AT-SPI's interface (no client library
    // calls it), and which leaks what it reads at every call.
    ServedCall{kComponent, "Contains", "iiu"},
    ServedCall{kComponent, "GetAccessibleAtPoint", "iiu"},
    ServedCall{kComponent, "GetExtents", "u"},
    ServedCall{kComponent, "GetPosition", "u"},
    ServedCall{kComponent, "GetSize", ""},
    ServedCall{kComponent, "GetLayer", ""},
    ServedCall{kComponent, "GetMDIZOrder", ""},
    ServedCall{kComponent, "GrabFocus", ""},
    ServedCall{kComponent, "GetAlpha", ""},
    ServedCall{kComponent, "SetExtents", "iiiiu"},
    ServedCall{kComponent, "SetPosition", "iiu"},
    ServedCall{kComponent, "SetSize", "ii"},
    ServedCall{kComponent, "ScrollTo", "u"},
    ServedCall{kComponent, "ScrollToPoint", "uii"},
    ServedCall{kIntrospectable, "Introspect", ""},
};

// The interfaces whose properties may be read: those the table serves.
constexpr std::array kPropertyInterfaces{kAccessible, kAction, kApplication, kComponent};

constexpr CallVerdict refuse(const char* errorName, const char* why) {
  return {CallAnswer::Refuse, errorName, why};
}

CallVerdict judgeProperties(const AtspiCall& call) {
  const bool served = [&] {
    for (std::string_view interface : kPropertyInterfaces) {
      if (call.propertyInterface == interface) return true;
    }
    return false;
  }();
  if (call.member == "Get"sv && call.signature == "ss"sv && served) return {};
  if (call.member == "GetAll"sv && call.signature == "s"sv && served) return {};
  if (call.member == "Set"sv && call.signature == "ssv"sv && served) {
    // The registry sets the application's id; libatk-bridge reads the variant as an int32
    // without looking at its type, and every other property is read-only.
    if (call.propertyInterface == kApplication && call.property == "Id"sv) {
      if (call.valueSignature == "i"sv) return {};
      return refuse(kInvalidArgs, "Id is an int32");
    }
    return refuse(kReadOnly, "the property is read-only");
  }
  if (!served && (call.member == "Get"sv || call.member == "GetAll"sv || call.member == "Set"sv)) {
    return refuse(kUnknownInterface, "the object has no such interface");
  }
  return refuse(kInvalidArgs, "not a call this object answers");
}

}  // namespace

CallVerdict judgeAtspiCall(const AtspiCall& call) {
  const bool accessible = call.path.starts_with(kAccessiblePaths);
  const bool cache = call.path == kCachePath;
  if (!accessible && !cache) return {};
  if (call.interface == kProperties) return judgeProperties(call);
  if (cache) {
    if (call.interface == kCache && (call.member == "GetItems"sv || call.member == "GetRoot"sv) &&
        call.signature.empty()) {
      return {};
    }
    if (call.interface == kIntrospectable && call.member == "Introspect"sv) return {};
    return refuse(kUnknownMethod, "not a call this object answers");
  }
  bool known = false;
  for (const ServedCall& served : kServed) {
    if (served.interface != call.interface) continue;
    known = true;
    if (served.member != call.member) continue;
    if (served.signature != call.signature) {
      return refuse(kInvalidArgs, "the call's arguments are not the ones it takes");
    }
    if (served.takesTreeOrder && call.treeOrder >= kTreeOrders) {
      return refuse(kInvalidArgs, "there is no tree order of that number");
    }
    return CallVerdict{served.answer};
  }
  if (!known) return refuse(kUnknownInterface, "the object has no such interface");
  return refuse(kUnknownMethod, "the object has no such method");
}

namespace {

// The first arguments of a Properties call, kept while they are judged.
struct PropertyArguments {
  std::string interface;
  std::string property;
  std::string valueSignature;
};

PropertyArguments propertyArgumentsOf(DBusMessage* message) {
  PropertyArguments found;
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter)) return found;
  std::string* strings[] = {&found.interface, &found.property};
  for (std::string* into : strings) {
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) return found;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&iter, &text);
    *into = text ? text : "";
    if (!dbus_message_iter_next(&iter)) return found;
  }
  if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    DBusMessageIter value;
    dbus_message_iter_recurse(&iter, &value);
    if (char* signature = dbus_message_iter_get_signature(&value)) {
      found.valueSignature = signature;
      dbus_free(signature);
    }
  }
  return found;
}

// The tree order of a Collection call that takes one (its fourth argument), or a number no tree
// order has when the call has none there.
std::uint32_t treeOrderOf(DBusMessage* message) {
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter)) return kTreeOrders;
  // Past the object, the match rule and the sort order.
  for (int skip = 0; skip < 3; ++skip) {
    if (!dbus_message_iter_next(&iter)) return kTreeOrders;
  }
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) return kTreeOrders;
  dbus_uint32_t order = 0;
  dbus_message_iter_get_basic(&iter, &order);
  return order;
}

std::string_view orEmpty(const char* text) {
  return text ? std::string_view(text) : "";
}

Message withString(Message reply, const char* text) {
  if (reply) dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  return reply;
}

}  // namespace

StandIn standInForBridge(DBusMessage* message, const std::string& locale) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return {};
  const std::string_view interface = orEmpty(dbus_message_get_interface(message));
  const PropertyArguments arguments =
      interface == kProperties ? propertyArgumentsOf(message) : PropertyArguments{};
  const std::string_view member = orEmpty(dbus_message_get_member(message));
  const bool ordered =
      interface == kCollection && (member == "GetMatchesFrom"sv || member == "GetMatchesTo"sv);
  const AtspiCall call{orEmpty(dbus_message_get_path(message)),
                       interface,
                       member,
                       orEmpty(dbus_message_get_signature(message)),
                       arguments.interface,
                       arguments.property,
                       arguments.valueSignature,
                       ordered ? treeOrderOf(message) : 0};
  const CallVerdict verdict = judgeAtspiCall(call);
  switch (verdict.answer) {
    case CallAnswer::PassOn:
      return {};
    case CallAnswer::Locale:
      return {withString(Message(dbus_message_new_method_return(message)), locale.c_str())};
    case CallAnswer::NoPeerBus:
      return {withString(Message(dbus_message_new_method_return(message)), ""), true};
    case CallAnswer::Refuse:
      break;
  }
  return {Message(dbus_message_new_error(message, verdict.errorName, verdict.why))};
}

}  // namespace host::atk
