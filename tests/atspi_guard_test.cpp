// Which AT-SPI calls the Linux plug-in lets through to libatk-bridge, and what it answers in its
// stead: the calls that made libatk-bridge abort the program, flood the error output or leave
// the caller waiting, beside the ones screen readers make every day.

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/accessibility/linux_atspi_guard.h"

namespace {

using host::atk::AtspiCall;
using host::atk::CallAnswer;
using host::atk::judgeAtspiCall;
using host::atk::Message;
using host::atk::standInForBridge;

constexpr std::string_view kRoot = "/org/a11y/atspi/accessible/root";
constexpr std::string_view kButton = "/org/a11y/atspi/accessible/3";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* kReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

TEST(AtspiGuard, JudgesEachCallByWhatOurObjectsServe) {
  struct Case {
    const char* name;
    AtspiCall call;
    CallAnswer answer;
    const char* error = nullptr;
  };
  const Case cases[] = {
      // What screen readers ask of a button.
      {"a button's role",
       {kButton, "org.a11y.atspi.Accessible", "GetRole", ""},
       CallAnswer::PassOn},
      {"a child by index",
       {kRoot, "org.a11y.atspi.Accessible", "GetChildAtIndex", "i"},
       CallAnswer::PassOn},
      {"extents on the screen",
       {kButton, "org.a11y.atspi.Component", "GetExtents", "u"},
       CallAnswer::PassOn},
      {"the click", {kButton, "org.a11y.atspi.Action", "DoAction", "i"}, CallAnswer::PassOn},
      {"a structural search",
       {kRoot, "org.a11y.atspi.Collection", "GetMatches", "(aiia{ss}iaiiasib)uib"},
       CallAnswer::PassOn},
      {"a search from an object, in order",
       {kRoot,
        "org.a11y.atspi.Collection",
        "GetMatchesFrom",
        "o(aiia{ss}iaiiasib)uuib",
        {},
        {},
        {},
        2},
       CallAnswer::PassOn},
      {"the tree's cache",
       {"/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems", ""},
       CallAnswer::PassOn},
      {"a button's name",
       {kButton, "org.freedesktop.DBus.Properties", "Get", "ss", "org.a11y.atspi.Accessible",
        "Name"},
       CallAnswer::PassOn},
      {"the registry sets the application's id",
       {kRoot, "org.freedesktop.DBus.Properties", "Set", "ssv", "org.a11y.atspi.Application", "Id",
        "i"},
       CallAnswer::PassOn},
      {"introspection",
       {kButton, "org.freedesktop.DBus.Introspectable", "Introspect", ""},
       CallAnswer::PassOn},
      {"a path that is not AT-SPI's",
       {"/org/example", "org.example.Thing", "Do", "s"},
       CallAnswer::PassOn},
      // Answered here.
      {"the locale, which libatk-bridge never answers",
       {kRoot, "org.a11y.atspi.Application", "GetLocale", "u"},
       CallAnswer::Locale},
      {"a bus of the application's own",
       {kRoot, "org.a11y.atspi.Application", "GetApplicationBusAddress", ""},
       CallAnswer::NoPeerBus},
      // Refused: each of these aborted the program, wrote to its error output or went
      // unanswered.
      {"embedding the root as a plug",
       {kRoot, "org.a11y.atspi.Socket", "Embedded", "s"},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"text of a button",
       {kButton, "org.a11y.atspi.Text", "GetText", "ii"},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"a value of a button",
       {kButton, "org.a11y.atspi.Value", "GetCurrentValue", ""},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"the text properties of a button",
       {kButton, "org.freedesktop.DBus.Properties", "GetAll", "s", "org.a11y.atspi.Text"},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"the application's id set to a string",
       {kRoot, "org.freedesktop.DBus.Properties", "Set", "ssv", "org.a11y.atspi.Application", "Id",
        "s"},
       CallAnswer::Refuse,
       kInvalidArgs},
      {"a read-only property set",
       {kButton, "org.freedesktop.DBus.Properties", "Set", "ssv", "org.a11y.atspi.Accessible",
        "Name", "s"},
       CallAnswer::Refuse,
       kReadOnly},
      {"a search in a tree order there is none of",
       {kRoot,
        "org.a11y.atspi.Collection",
        "GetMatchesTo",
        "o(aiia{ss}iaiiasib)uubib",
        {},
        {},
        {},
        3},
       CallAnswer::Refuse,
       kInvalidArgs},
      {"a tree walk beyond AT-SPI's interface, which leaked at every call",
       {kRoot, "org.a11y.atspi.Collection", "GetTree", "(aiia{ss}iaiiasib)as"},
       CallAnswer::Refuse,
       kUnknownMethod},
      {"an event listener registered on the application",
       {kRoot, "org.a11y.atspi.Application", "registerToolkitEventListener", "o"},
       CallAnswer::Refuse,
       kUnknownMethod},
      {"extents without a coordinate type",
       {kButton, "org.a11y.atspi.Component", "GetExtents", ""},
       CallAnswer::Refuse,
       kInvalidArgs},
      {"a child by name",
       {kRoot, "org.a11y.atspi.Accessible", "GetChildAtIndex", "s"},
       CallAnswer::Refuse,
       kInvalidArgs},
      {"a call naming no interface",
       {kButton, "", "GetRole", ""},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"a properties call without its arguments",
       {kButton, "org.freedesktop.DBus.Properties", "Get", "", ""},
       CallAnswer::Refuse,
       kUnknownInterface},
      {"the cache asked for something else",
       {"/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "Clear", ""},
       CallAnswer::Refuse,
       kUnknownMethod},
      {"the path above every object",
       {"/org/a11y/atspi/accessible", "org.a11y.atspi.Text", "GetText", "ii"},
       CallAnswer::Refuse,
       kUnknownInterface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verdict = judgeAtspiCall(c.call);
    EXPECT_EQ(verdict.answer, c.answer);
    if (c.error) {
      ASSERT_NE(verdict.errorName, nullptr);
      EXPECT_STREQ(verdict.errorName, c.error);
    }
  }
}

// A call as it comes over the bus, built with libdbus as a client's library would.
class Call {
 public:
  Call(std::string_view path, const char* interface, const char* member)
      : message_(
            dbus_message_new_method_call(":1.7", std::string(path).c_str(), interface, member)) {
    dbus_message_set_serial(message_.get(), 42);
    dbus_message_set_sender(message_.get(), ":1.9");
    dbus_message_iter_init_append(message_.get(), &iter_);
  }
  Call& string(const char* text) {
    dbus_message_iter_append_basic(&iter_, DBUS_TYPE_STRING, &text);
    return *this;
  }
  Call& uint32(std::uint32_t number) {
    dbus_message_iter_append_basic(&iter_, DBUS_TYPE_UINT32, &number);
    return *this;
  }
  template <typename T>
  Call& variant(int type, const char* signature, T value) {
    DBusMessageIter inside;
    dbus_message_iter_open_container(&iter_, DBUS_TYPE_VARIANT, signature, &inside);
    dbus_message_iter_append_basic(&inside, type, &value);
    dbus_message_iter_close_container(&iter_, &inside);
    return *this;
  }
  DBusMessage* get() const { return message_.get(); }

 private:
  Message message_;
  DBusMessageIter iter_{};
};

std::string errorNameOf(const Message& reply) {
  const char* name = reply ? dbus_message_get_error_name(reply.get()) : nullptr;
  return name ? name : "";
}

std::string stringOf(const Message& reply) {
  const char* text = nullptr;
  if (!reply ||
      !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
    return "(none)";
  }
  return text;
}

TEST(AtspiGuard, AnswersTheCallsItStandsInFor) {
  const auto locale = standInForBridge(
      Call(kRoot, "org.a11y.atspi.Application", "GetLocale").uint32(5).get(), "en_US");
  EXPECT_EQ(stringOf(locale.reply), "en_US");
  EXPECT_EQ(dbus_message_get_reply_serial(locale.reply.get()), 42u);
  EXPECT_FALSE(locale.clientArrived);

  const auto address = standInForBridge(
      Call(kRoot, "org.a11y.atspi.Application", "GetApplicationBusAddress").get(), "en_US");
  EXPECT_EQ(stringOf(address.reply), "");
  EXPECT_TRUE(address.clientArrived);

  const auto embedded =
      standInForBridge(Call(kRoot, "org.a11y.atspi.Socket", "Embedded").string("x").get(), "");
  EXPECT_EQ(errorNameOf(embedded.reply), kUnknownInterface);
}

TEST(AtspiGuard, ReadsThePropertyAndTheTreeOrderOutOfTheArguments) {
  const auto idAsString = standInForBridge(Call(kRoot, "org.freedesktop.DBus.Properties", "Set")
                                               .string("org.a11y.atspi.Application")
                                               .string("Id")
                                               .variant(DBUS_TYPE_STRING, "s", "x")
                                               .get(),
                                           "");
  EXPECT_EQ(errorNameOf(idAsString.reply), kInvalidArgs);
  const auto idAsNumber = standInForBridge(Call(kRoot, "org.freedesktop.DBus.Properties", "Set")
                                               .string("org.a11y.atspi.Application")
                                               .string("Id")
                                               .variant(DBUS_TYPE_INT32, "i", dbus_int32_t{7})
                                               .get(),
                                           "");
  EXPECT_FALSE(idAsNumber.reply);
  const auto textProperties =
      standInForBridge(Call(kButton, "org.freedesktop.DBus.Properties", "GetAll")
                           .string("org.a11y.atspi.Text")
                           .get(),
                       "");
  EXPECT_EQ(errorNameOf(textProperties.reply), kUnknownInterface);

  // GetMatchesFrom's arguments up to its tree order, as a client sends them: the object, a match
  // rule, the sort order, then the tree order.
  auto search = [](std::uint32_t treeOrder) {
    Call call(kRoot, "org.a11y.atspi.Collection", "GetMatchesFrom");
    DBusMessageIter iter;
    dbus_message_iter_init_append(call.get(), &iter);
    const char* path = "/org/a11y/atspi/accessible/root";
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &path);
    DBusMessageIter rule, array, dict;
    dbus_int32_t zero = 0;
    dbus_bool_t no = FALSE;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &rule);
    for (const char* field : {"ai", "i", "a{ss}", "i", "ai", "i", "as", "i", "b"}) {
      if (field[0] == 'a') {
        const bool dictionary = field[1] == '{';
        dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, field + 1,
                                         dictionary ? &dict : &array);
        dbus_message_iter_close_container(&rule, dictionary ? &dict : &array);
      } else if (field[0] == 'i') {
        dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &zero);
      } else {
        dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &no);
      }
    }
    dbus_message_iter_close_container(&iter, &rule);
    const dbus_uint32_t sortBy = 0;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &sortBy);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &treeOrder);
    const dbus_int32_t count = 5;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &count);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &no);
    return standInForBridge(call.get(), "");
  };
  EXPECT_FALSE(search(2).reply);
  EXPECT_EQ(errorNameOf(search(3).reply), kInvalidArgs);
}

TEST(AtspiGuard, LeavesSignalsAndRepliesToLibatkBridge) {
  const Message signal(dbus_message_new_signal("/org/a11y/atspi/accessible/root",
                                               "org.a11y.atspi.Event.Object", "StateChanged"));
  EXPECT_FALSE(standInForBridge(signal.get(), "").reply);
}

}  // namespace
