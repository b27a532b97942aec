// The Windows screen-reader bridge: MSAA (NVDA, JAWS) and UI Automation (Narrator) for
// pulley's window.
// Implements: a subclass of SDL's window procedure that answers WM_GETOBJECT, and only that,
// with the client area's IAccessible (msaa_accessible.cpp) or the UI Automation fragment root
// (uia_provider.cpp), each made on the first request; focus events for both (EVENT_OBJECT_FOCUS,
// UIA's focus change) and MSAA state events when a button's pressed state changes; the
// announcement as a UI Automation notification where Windows has one (10 1709 and later).
// Does not: speak without a screen reader asking (nothing is made or loaded before the first
// WM_GETOBJECT, and UI Automation's events wait for a UI Automation client); raise UI
// Automation's property-change events; announce through MSAA, which has no such event (the
// pressed state's change is what NVDA and JAWS hear).

#include <SDL.h>
#include <SDL_syswm.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "host/accessibility/bridge.h"
#include "host/accessibility/msaa_accessible.h"
#include "host/accessibility/uia_provider.h"
#include "host/accessibility/windows_shared.h"

namespace host {
namespace {

using windows::ComRef;

// Where the subclassed window keeps its bridge.
constexpr wchar_t kBridgeProperty[] = L"pulley.accessibility";
// SDL's window procedure, which ours passes everything on to. Kept outside the bridge: ours
// may have to stay in the chain after the bridge is gone (see ~WindowsBridge).
WNDPROC sdlProcedure = nullptr;

class WindowsBridge final : public AccessibilityBridge {
 public:
  WindowsBridge(HWND window, const SharedPage& page, std::ostream& reports)
      : window_(window),
        page_(std::make_shared<windows::PageLink>(window, page)),
        reports_(reports) {}

  WindowsBridge(const WindowsBridge&) = delete;
  WindowsBridge& operator=(const WindowsBridge&) = delete;

  // Subclasses the window; false (reported) when Windows refuses.
  bool attach() {
    if (!SetPropW(window_, kBridgeProperty, this)) {
      report("cannot mark the window");
      return false;
    }
    SetLastError(0);
    const LONG_PTR previous =
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    if (!previous && GetLastError() != 0) {
      RemovePropW(window_, kBridgeProperty);
      report("cannot subclass the window");
      return false;
    }
    sdlProcedure = reinterpret_cast<WNDPROC>(previous);
    attached_ = true;
    return true;
  }

  ~WindowsBridge() override {
    if (attached_) {
      RemovePropW(window_, kBridgeProperty);
      // Put back SDL's only if ours is still the window's: a later subclass would lose its own,
      // and ours only passes everything on without its bridge.
      if (GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&procedure)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdlProcedure));
      }
    }
    // Clients may hold the objects longer; from now on they find nothing.
    page_->disconnect();
    if (uiaRoot_) {
      // As UI Automation asks of a window that goes away: it lets go of the window's provider.
      UiaReturnRawElementProvider(window_, 0, 0, nullptr);
      UiaDisconnectProvider(uiaRoot_.get());
    }
    uiaRoot_ = {};
    accessible_ = {};
    if (comStarted_) CoUninitialize();
  }

  void itemsChanged(bool focusMoved) override {
    const auto items = page_->items();
    if (!items) return;
    for (std::size_t i = 0; i < items->size(); ++i) {
      const BridgeItem& item = (*items)[i];
      const bool wasPressed = i < told_.size() && told_[i].pressed;
      if (i < told_.size() && item.pressed != wasPressed) {
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, windows::childIdOf(i));
      }
      if (focusMoved && item.focused) raiseFocus(i);
    }
    told_ = *items;
  }

  void announce(std::string_view sentence) override {
    // Only for a UI Automation client that is there to hear it.
    if (!uiaRoot_ || !UiaClientsAreListening()) return;
    if (!raiseNotification_) return;
    BSTR text = windows::bstrOf(sentence);
    BSTR activity = SysAllocString(L"pulley.toggle");
    if (text && activity) {
      const HRESULT result =
          raiseNotification_(uiaRoot_.get(), NotificationKind_ActionCompleted,
                             NotificationProcessing_ImportantMostRecent, text, activity);
      if (FAILED(result)) reportOnce(notificationReported_, "cannot raise a notification", result);
    }
    SysFreeString(text);
    SysFreeString(activity);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT) {
      auto* self = static_cast<WindowsBridge*>(GetPropW(window, kBridgeProperty));
      if (const auto answer = self ? self->object(wParam, lParam) : std::nullopt) return *answer;
    }
    return CallWindowProcW(sdlProcedure, window, message, wParam, lParam);
  }

  // The answer to WM_GETOBJECT for what we offer; none for what the window's procedure answers.
  std::optional<LRESULT> object(WPARAM wParam, LPARAM lParam) {
    // The object's id travels in the low 32 bits, sign-extended or not.
    const auto id = static_cast<LONG>(static_cast<DWORD>(lParam));
    if (id == OBJID_CLIENT) {
      if (!startCom() || !makeAccessible()) return std::nullopt;
      const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, accessible_.get());
      if (result < 0) {
        reportOnce(msaaReported_, "cannot hand out the MSAA object", static_cast<HRESULT>(result));
      }
      return result;
    }
    if (id == kUiaRootObjectId) {
      if (!startCom()) return std::nullopt;
      if (!uiaRoot_) {
        uiaRoot_ = windows::makeUiaRoot(page_);
        if (!uiaRoot_) {
          reportOnce(uiaReported_, "cannot make the UI Automation root", E_OUTOFMEMORY);
          return std::nullopt;
        }
        // Looked up only now, by name: Wine 8 and Windows before 10 1709 have none.
        const HMODULE uia =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (uia) {
          raiseNotification_ = reinterpret_cast<UiaRaiseNotificationEventFunction>(
              reinterpret_cast<void*>(GetProcAddress(uia, "UiaRaiseNotificationEvent")));
        }
      }
      return UiaReturnRawElementProvider(window_, wParam, lParam, uiaRoot_.get());
    }
    return std::nullopt;
  }

  // COM on the loop's thread, for the objects handed out to be marshalled; its multithreaded
  // apartment, so clients' calls come on COM's threads and never wait for the loop.
  bool startCom() {
    if (comStarted_ || comAnyway_) return true;
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Someone put the thread in an apartment before us: that one serves as well.
    if (result == RPC_E_CHANGED_MODE) {
      comAnyway_ = true;
      return true;
    }
    if (FAILED(result)) {
      reportOnce(comReported_, "cannot start COM", result);
      return false;
    }
    comStarted_ = true;
    return true;
  }

  bool makeAccessible() {
    if (accessible_) return true;
    ComRef<IAccessible> standard;
    const HRESULT result = CreateStdAccessibleObject(window_, OBJID_CLIENT, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(standard.put()));
    if (FAILED(result)) {
      reportOnce(msaaReported_, "cannot make the window's standard MSAA object", result);
      return false;
    }
    accessible_ = windows::makeClientAccessible(page_, std::move(standard));
    if (!accessible_) reportOnce(msaaReported_, "cannot make the MSAA object", E_OUTOFMEMORY);
    return static_cast<bool>(accessible_);
  }

  void raiseFocus(std::size_t item) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, windows::childIdOf(item));
    if (!uiaRoot_ || !UiaClientsAreListening()) return;
    const ComRef<IRawElementProviderSimple> fragment = windows::makeUiaItem(page_, uiaRoot_, item);
    if (!fragment) return;
    const HRESULT result = UiaRaiseAutomationEvent(fragment.get(), kUiaFocusChangedEvent);
    if (FAILED(result)) reportOnce(focusReported_, "cannot raise the focus event", result);
  }

  void report(std::string_view what) { reports_ << "pulley: screen readers: " << what << '\n'; }

  // One line per kind of failure, however often it recurs.
  void reportOnce(bool& reported, std::string_view what, HRESULT result) {
    if (reported) return;
    reported = true;
    reports_ << "pulley: screen readers: " << what << " (0x" << std::hex
             << static_cast<unsigned long>(result) << std::dec << ")\n";
  }

  HWND window_;
  std::shared_ptr<windows::PageLink> page_;
  std::ostream& reports_;
  bool attached_ = false;
  bool comStarted_ = false;
  bool comAnyway_ = false;
  ComRef<IAccessible> accessible_;
  ComRef<IRawElementProviderSimple> uiaRoot_;
  UiaRaiseNotificationEventFunction raiseNotification_ = nullptr;
  // The items as last told, for their changes of state.
  std::vector<BridgeItem> told_;
  bool comReported_ = false;
  bool msaaReported_ = false;
  bool uiaReported_ = false;
  bool focusReported_ = false;
  bool notificationReported_ = false;
};

}  // namespace

std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window& window,
                                                             const SharedPage& page,
                                                             std::ostream& reports) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) {
    reports << "pulley: screen readers: cannot reach the window: " << SDL_GetError() << '\n';
    return nullptr;
  }
  auto bridge = std::make_unique<WindowsBridge>(info.info.win.window, page, reports);
  if (!bridge->attach()) return nullptr;
  return bridge;
}

}  // namespace host
