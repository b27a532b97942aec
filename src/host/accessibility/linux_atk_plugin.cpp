// Linux: the ATK plug-in, a shared library the program loads only once assistive technology is
// on, so that GLib, ATK and libatk-bridge cost nothing otherwise.
// Implements: an AT-SPI application "pulley" holding a frame named after the window with the
// page's items as push buttons (names, pressed and focused state, screen extents through
// AtkComponent, a "click" action, focus on request, the page's locale), served by libatk-bridge
// from GLib's main loop on a thread of its own; focus and state events as the loop reports
// changes. Requests go back to the program's loop, which acts on them as on a tap or a Tab.
// Every call from the bus passes the guard (linux_atspi_guard.*) before libatk-bridge sees it.
// A bus that goes away is let go of; the bridge registers anew on the next one the launcher
// brings up. GLib's own messages are kept off the error output: pulley says in one line what
// failed.
// Does not: speak the loop's notices (ATK 2.46 has no announcement call); report extents on
// Wayland, where a window has no screen position; unload libatk-bridge (GLib's type system
// cannot be unloaded) or shut it down at exit (the process's exit closes its connection, which
// AT-SPI's registry notices).
#include "host/accessibility/linux_atk_plugin.h"

#include <X11/Xlib.h>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <atspi/atspi.h>
#include <glib.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/accessibility/linux_atspi_guard.h"
#include "host/accessibility/linux_dbus.h"

// libatk-bridge's own answer to GetApplicationBusAddress counts the caller as a client, which
// turns its events and its cache of the tree on. The function is not in its header, though
// exported; taken weakly, so that a libatk-bridge without it loads all the same and only
// leaves those to screen readers' registrations.
extern "C" void spi_atk_add_client(const char* busName) __attribute__((weak));

namespace {

using host::BridgeItem;
using host::BridgeRequest;
using host::atk::Plugin;
using host::atk::PluginHost;
using host::atk::PluginWindow;

// How long the program's exit waits for the plug-in's thread: within it, the thread ends at
// once unless a bus holds it in a call.
constexpr std::chrono::milliseconds kStopWithin{300};

enum class Kind { Application, Frame, Button };

// An accessible object of ours; which one by kind and, for a button, its item's place.
struct PulleyNode {
  AtkObject parent;
  Kind kind;
  int index;
};
struct PulleyNodeClass {
  AtkObjectClass parent;
};

// The faults the plug-in reports, each once in the process's life.
enum class Fault { NoBus, NoRegistry, BusLost, LibraryCritical };

class AtkTree;
// The plug-in's one tree: GObject's virtual functions get no pointer of ours.
AtkTree* theTree = nullptr;

class AtkTree final : public Plugin {
 public:
  AtkTree(PluginHost& host, PluginWindow window)
      : host_(host), window_(std::move(window)), loop_(g_main_loop_new(nullptr, FALSE)) {
    theTree = this;
    thread_ = std::thread([this] { run(); });
  }

  ~AtkTree() override {
    g_main_loop_unref(loop_);
    theTree = nullptr;
  }
  AtkTree(const AtkTree&) = delete;
  AtkTree& operator=(const AtkTree&) = delete;

  void itemsChanged(bool focusMoved) override {
    post([this, focusMoved] { update(focusMoved); });
  }

  // ATK 2.46 has no call that hands a sentence to screen readers.
  void announce(std::string_view) override {}

  void busReturned() override {
    post([this] {
      disconnect();
      // libatk-bridge leaves the ids of its last registration on the objects it served, which
      // its next one would take for its own: it gets objects it has never seen.
      makeTree();
      connect();
    });
  }

  bool stop() override {
    // An idle source, not g_main_loop_quit at once: the loop may not be running yet.
    post([this] { g_main_loop_quit(loop_); });
    std::unique_lock lock(endMutex_);
    if (!ended_.wait_for(lock, kStopWithin, [this] { return threadEnded_; })) {
      thread_.detach();
      return false;
    }
    lock.unlock();
    thread_.join();
    return true;
  }

  // Reports `line` unless a fault of this kind was reported before; from any thread.
  void reportOnce(Fault fault, std::string_view line) {
    {
      const std::lock_guard lock(reportedMutex_);
      if (!reported_.insert(fault).second) return;
    }
    host_.report(line);
  }

  // The rest runs on the GLib thread.

  AtkObject* root() const { return root_; }
  const std::string& locale() const { return locale_; }
  int childCount(const PulleyNode& node) const {
    switch (node.kind) {
      case Kind::Application:
        return 1;
      case Kind::Frame:
        return static_cast<int>(buttons_.size());
      case Kind::Button:
        return 0;
    }
    return 0;
  }
  AtkObject* child(const PulleyNode& node, int i) const {
    if (node.kind == Kind::Application && i == 0) return frame_;
    if (node.kind == Kind::Frame && i >= 0 && i < static_cast<int>(buttons_.size())) {
      return buttons_[static_cast<std::size_t>(i)];
    }
    return nullptr;
  }
  const BridgeItem* item(const PulleyNode& node) const {
    if (node.kind != Kind::Button || node.index < 0 ||
        node.index >= static_cast<int>(items_.size())) {
      return nullptr;
    }
    return &items_[static_cast<std::size_t>(node.index)];
  }
  void request(BridgeRequest request, const PulleyNode& node) {
    if (item(node)) host_.request(request, static_cast<std::size_t>(node.index));
  }

  // The window's client area on the screen, asked of the X server each time: the window may
  // have moved without anything on the page changing.
  AtkRectangle windowOnScreen() {
    AtkRectangle area{0, 0, 0, 0};
    if (!window_.x11Window) return area;
    if (!display_) display_ = XOpenDisplay(nullptr);
    if (!display_) return area;
    XWindowAttributes attributes;
    Window child = 0;
    if (!XGetWindowAttributes(display_, window_.x11Window, &attributes) ||
        !XTranslateCoordinates(display_, window_.x11Window, attributes.root, 0, 0, &area.x, &area.y,
                               &child)) {
      return area;
    }
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
  }

 private:
  // Runs `work` on the GLib thread, from any thread.
  void post(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_loop_get_context(loop_));
    g_source_unref(source);
  }

  void run();
  void update(bool focusMoved);
  // The application, its frame and the page's buttons anew.
  void makeTree();
  AtkObject* makeNode(Kind kind, int index, AtkRole role, const char* name, AtkObject* parent);

  // Registers with AT-SPI on the accessibility bus there is now, guarded; reports why not.
  void connect() {
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
      reportOnce(Fault::NoBus,
                 "no accessibility bus answers, so no screen reader sees pulley until its "
                 "launcher starts");
      return;
    }
    bus_ = atspi_get_a11y_bus();
    if (!bus_) return;
    // Filters see each message before the objects libatk-bridge registered do.
    dbus_connection_add_filter(bus_, &AtkTree::guard, this, nullptr);
    askRegistry();
  }

  // Lets go of the bus libatk-bridge is on, if any; it registers anew on connect().
  void disconnect() {
    if (!bus_) return;
    if (registryAnswer_) {
      dbus_pending_call_cancel(registryAnswer_);
      dbus_pending_call_unref(registryAnswer_);
      registryAnswer_ = nullptr;
    }
    dbus_connection_remove_filter(bus_, &AtkTree::guard, this);
    bus_ = nullptr;
    atk_bridge_adaptor_cleanup();
  }

  // libatk-bridge registers with AT-SPI's registry without telling whether it answered: a
  // ping of our own does.
  void askRegistry() {
    const host::atk::Message ping(dbus_message_new_method_call(
        "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", DBUS_INTERFACE_PEER, "Ping"));
    if (!ping ||
        !dbus_connection_send_with_reply(bus_, ping.get(), &registryAnswer_,
                                         DBUS_TIMEOUT_USE_DEFAULT) ||
        !registryAnswer_) {
      return;
    }
    dbus_pending_call_set_notify(
        registryAnswer_,
        [](DBusPendingCall* pending, void* self) {
          auto& tree = *static_cast<AtkTree*>(self);
          const host::atk::Message reply(dbus_pending_call_steal_reply(pending));
          dbus_pending_call_unref(tree.registryAnswer_);
          tree.registryAnswer_ = nullptr;
          if (reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
            tree.reportOnce(Fault::NoRegistry,
                            "AT-SPI's registry does not answer on the accessibility bus, so no "
                            "screen reader sees pulley");
          }
        },
        this, nullptr);
  }

  static DBusHandlerResult guard(DBusConnection* bus, DBusMessage* message, void* self) {
    auto& tree = *static_cast<AtkTree*>(self);
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
      tree.reportOnce(Fault::BusLost,
                      "the accessibility bus went away; screen readers see pulley again once its "
                      "launcher is back");
      // Not from within the bus's own dispatch, which letting go of the bus would end.
      tree.post([&tree] { tree.disconnect(); });
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const host::atk::StandIn standIn = host::atk::standInForBridge(message, tree.locale_);
    if (!standIn.reply) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* sender = dbus_message_get_sender(message);
    if (standIn.clientArrived && sender && spi_atk_add_client) spi_atk_add_client(sender);
    if (!dbus_message_get_no_reply(message)) {
      dbus_connection_send(bus, standIn.reply.get(), nullptr);
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  PluginHost& host_;
  const PluginWindow window_;
  GMainLoop* loop_;
  std::thread thread_;
  std::mutex endMutex_;
  std::condition_variable ended_;
  bool threadEnded_ = false;
  std::mutex reportedMutex_;
  std::set<Fault> reported_;
  Display* display_ = nullptr;
  DBusConnection* bus_ = nullptr;  // libatk-bridge's, while registered on it
  DBusPendingCall* registryAnswer_ = nullptr;
  AtkObject* root_ = nullptr;
  AtkObject* frame_ = nullptr;
  std::vector<AtkObject*> buttons_;
  std::vector<BridgeItem> items_;
  std::string description_;
  std::string locale_;
};

// --- the GObject type of our accessible objects

PulleyNode& nodeOf(gpointer object);

void pulley_node_component_init(AtkComponentIface* iface);
void pulley_node_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(PulleyNode, pulley_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, pulley_node_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, pulley_node_action_init))

PulleyNode& nodeOf(gpointer object) {
  return *G_TYPE_CHECK_INSTANCE_CAST(object, pulley_node_get_type(), PulleyNode);
}

void pulley_node_init(PulleyNode*) {}

gint nodeChildCount(AtkObject* object) {
  return theTree->childCount(nodeOf(object));
}

AtkObject* nodeChild(AtkObject* object, gint i) {
  AtkObject* child = theTree->child(nodeOf(object), i);
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint nodeIndex(AtkObject* object) {
  const PulleyNode& node = nodeOf(object);
  if (node.kind == Kind::Frame) return 0;
  if (node.kind == Kind::Button) return node.index;
  return -1;
}

AtkStateSet* nodeStates(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  const PulleyNode& node = nodeOf(object);
  if (node.kind == Kind::Application) return states;
  for (AtkStateType state :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
    atk_state_set_add_state(states, state);
  }
  if (node.kind == Kind::Frame) {
    atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    atk_state_set_add_state(states, ATK_STATE_RESIZABLE);
  }
  if (const BridgeItem* item = theTree->item(node)) {
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (item->focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (item->pressed) atk_state_set_add_state(states, ATK_STATE_PRESSED);
  }
  return states;
}

// The same locale the application answers GetLocale with.
const gchar* nodeLocale(AtkObject*) {
  return theTree->locale().c_str();
}

void pulley_node_class_init(PulleyNodeClass* nodeClass) {
  AtkObjectClass* objectClass = ATK_OBJECT_CLASS(nodeClass);
  objectClass->get_n_children = nodeChildCount;
  objectClass->ref_child = nodeChild;
  objectClass->get_index_in_parent = nodeIndex;
  objectClass->ref_state_set = nodeStates;
  objectClass->get_object_locale = nodeLocale;
}

// Extents in the coordinates asked for: the screen's, the window's or the parent's.
void nodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coords) {
  const PulleyNode& node = nodeOf(component);
  AtkRectangle box{0, 0, 0, 0};
  AtkRectangle origin{0, 0, 0, 0};
  if (node.kind == Kind::Frame) {
    box = theTree->windowOnScreen();
    if (coords != ATK_XY_SCREEN) box.x = box.y = 0;
  } else if (const BridgeItem* item = theTree->item(node)) {
    box = {item->box.left, item->box.top, item->box.width, item->box.height};
    if (coords == ATK_XY_SCREEN) origin = theTree->windowOnScreen();
  }
  if (x) *x = origin.x + box.x;
  if (y) *y = origin.y + box.y;
  if (width) *width = box.width;
  if (height) *height = box.height;
}

// The button under a point, for mouse review and hit tests.
AtkObject* nodeAt(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
  const PulleyNode& node = nodeOf(component);
  for (int i = 0; i < theTree->childCount(node); ++i) {
    AtkObject* child = theTree->child(node, i);
    if (atk_component_contains(ATK_COMPONENT(child), x, y, coords)) {
      return ATK_OBJECT(g_object_ref(child));
    }
  }
  return nullptr;
}

gboolean nodeGrabFocus(AtkComponent* component) {
  const PulleyNode& node = nodeOf(component);
  if (!theTree->item(node)) return FALSE;
  theTree->request(BridgeRequest::Focus, node);
  return TRUE;
}

AtkLayer nodeLayer(AtkComponent* component) {
  return nodeOf(component).kind == Kind::Frame ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void pulley_node_component_init(AtkComponentIface* iface) {
  iface->get_extents = nodeExtents;
  iface->ref_accessible_at_point = nodeAt;
  iface->grab_focus = nodeGrabFocus;
  iface->get_layer = nodeLayer;
}

gint nodeActionCount(AtkAction* action) {
  return theTree->item(nodeOf(action)) ? 1 : 0;
}

gboolean nodeDoAction(AtkAction* action, gint i) {
  const PulleyNode& node = nodeOf(action);
  if (i != 0 || !theTree->item(node)) return FALSE;
  theTree->request(BridgeRequest::Press, node);
  return TRUE;
}

// "click" is the name screen readers look for on a push button. What a press does is the
// page's to say (its description, and the pressed state that changes); the action has no
// description of its own.
const gchar* nodeActionName(AtkAction* action, gint i) {
  return i == 0 && nodeActionCount(action) ? "click" : nullptr;
}

void pulley_node_action_init(AtkActionIface* iface) {
  iface->get_n_actions = nodeActionCount;
  iface->do_action = nodeDoAction;
  iface->get_name = nodeActionName;
  iface->get_localized_name = nodeActionName;
}

// --- the application, as ATK asks for it

AtkObject* applicationRoot() {
  return theTree ? theTree->root() : nullptr;
}
const gchar* toolkitName() {
  return "pulley";
}
const gchar* toolkitVersion() {
  return PULLEY_VERSION;
}

AtkObject* AtkTree::makeNode(Kind kind, int index, AtkRole role, const char* name,
                             AtkObject* parent) {
  auto* node = static_cast<PulleyNode*>(g_object_new(pulley_node_get_type(), nullptr));
  node->kind = kind;
  node->index = index;
  AtkObject* object = ATK_OBJECT(node);
  atk_object_initialize(object, nullptr);
  atk_object_set_role(object, role);
  atk_object_set_name(object, name);
  if (parent) atk_object_set_parent(object, parent);
  return object;
}

void AtkTree::run() {
  pthread_setname_np(pthread_self(), "a11y-glib");
  GMainContext* context = g_main_loop_get_context(loop_);
  // Held for the thread's life, so that no other thread ever runs this context's sources.
  g_main_context_acquire(context);
  // No toolkit of ours gives ATK its root: the utility class's functions are filled in, as a
  // toolkit's ATK support does.
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = applicationRoot;
  util->get_toolkit_name = toolkitName;
  util->get_toolkit_version = toolkitVersion;

  makeTree();
  connect();
  g_main_loop_run(loop_);
  if (display_) XCloseDisplay(display_);
  g_main_context_release(context);
  const std::lock_guard lock(endMutex_);
  threadEnded_ = true;
  ended_.notify_all();
}

void AtkTree::makeTree() {
  for (AtkObject* object : buttons_) g_object_unref(object);
  buttons_.clear();
  if (frame_) g_object_unref(frame_);
  if (root_) g_object_unref(root_);
  items_.clear();
  description_.clear();
  root_ = makeNode(Kind::Application, -1, ATK_ROLE_APPLICATION, "pulley", nullptr);
  frame_ = makeNode(Kind::Frame, -1, ATK_ROLE_FRAME, window_.title.c_str(), root_);
  update(false);
}

void AtkTree::update(bool focusMoved) {
  std::vector<BridgeItem> items = host_.items();
  locale_ = host_.locale();
  // Set only when it changes: each setting is an event, which screen readers speak again.
  if (std::string description = host_.description(); description != description_) {
    description_ = std::move(description);
    atk_object_set_description(frame_, description_.c_str());
  }
  while (buttons_.size() < items.size()) {
    const auto index = static_cast<int>(buttons_.size());
    const std::string& name = items[buttons_.size()].name;
    buttons_.push_back(makeNode(Kind::Button, index, ATK_ROLE_PUSH_BUTTON, name.c_str(), frame_));
    g_signal_emit_by_name(frame_, "children-changed::add", index, buttons_.back());
  }
  while (buttons_.size() > items.size()) {
    AtkObject* gone = buttons_.back();
    buttons_.pop_back();
    g_signal_emit_by_name(frame_, "children-changed::remove", static_cast<int>(buttons_.size()),
                          gone);
    g_object_unref(gone);
  }
  std::vector<BridgeItem> before = std::exchange(items_, std::move(items));
  before.resize(items_.size());
  std::optional<std::size_t> focused;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const BridgeItem& now = items_[i];
    const BridgeItem& was = before[i];
    AtkObject* button = buttons_[i];
    if (now.name != was.name) atk_object_set_name(button, now.name.c_str());
    if (now.pressed != was.pressed) {
      atk_object_notify_state_change(button, ATK_STATE_PRESSED, now.pressed);
    }
    if (now.focused != was.focused && !now.focused) {
      atk_object_notify_state_change(button, ATK_STATE_FOCUSED, FALSE);
    }
    if (now.box != was.box) {
      AtkRectangle box{now.box.left, now.box.top, now.box.width, now.box.height};
      g_signal_emit_by_name(button, "bounds-changed", &box);
    }
    if (now.focused) focused = i;
  }
  if (focusMoved && focused) {
    AtkObject* button = buttons_[*focused];
    atk_object_notify_state_change(button, ATK_STATE_FOCUSED, TRUE);
    // The focus tracker is how libatk-bridge sends AT-SPI's focus event.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    atk_focus_tracker_notify(button);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

// --- GLib's messages

// GLib, ATK and libatk-bridge warn in several lines about faults pulley reports in one itself
// (no bus, no registry, a bus gone), and their criticals would let any client of the bus write
// to the error output at will. Warnings are dropped; the first critical is told as one line.
GLogWriterOutput writeLibraryMessage(GLogLevelFlags level, const GLogField* fields, gsize count,
                                     gpointer) {
  if (level & G_LOG_LEVEL_ERROR) return g_log_writer_default(level, fields, count, nullptr);
  if ((level & G_LOG_LEVEL_CRITICAL) && theTree) {
    std::string text = "a library it uses";
    for (gsize i = 0; i < count; ++i) {
      if (std::string_view(fields[i].key) == "MESSAGE" && fields[i].length < 0) {
        text = static_cast<const char*>(fields[i].value);
      }
    }
    theTree->reportOnce(Fault::LibraryCritical, "GLib critical: " + text);
  }
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Plugin* pulley_atk_start_2(
    PluginHost& host, const PluginWindow& window) {
  if (theTree) return nullptr;
  // Before the libraries can say anything; GLib takes a writer once in a process.
  g_log_set_writer_func(writeLibraryMessage, nullptr, nullptr);
  return new AtkTree(host, window);
}
