#pragma once

// What the Windows bridge's MSAA and UI Automation objects share: the page they read, COM's
// reference counting done by hand, and the UI Automation declarations that Debian's mingw-w64
// headers lack (its <uiautomation.h> and <uiautomationcoreapi.h> do not compile as C++).

#include <windows.h>
// windows.h first: the accessibility headers rely on its types.
#include <oleacc.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/accessibility/bridge.h"

// --- UI Automation, as Windows 10's SDK declares it
enum ToggleState { ToggleState_Off = 0, ToggleState_On = 1, ToggleState_Indeterminate = 2 };
enum NotificationKind { NotificationKind_ActionCompleted = 2 };
enum NotificationProcessing { NotificationProcessing_ImportantMostRecent = 1 };

struct IInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
__CRT_UUID_DECL(IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75,
                0x99, 0xa2)

struct IToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* state) = 0;
};
__CRT_UUID_DECL(IToggleProvider, 0x56d00bd0, 0xc4f4, 0x433c, 0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e,
                0x08, 0x92)

constexpr EVENTID kUiaFocusChangedEvent = 20005;        // UIA_AutomationFocusChangedEventId
constexpr CONTROLTYPEID kUiaButtonControlType = 50000;  // UIA_ButtonControlTypeId
constexpr LONG kUiaRootObjectId = -25;                  // UiaRootObjectId
constexpr int kUiaAppendRuntimeId = 3;                  // UiaAppendRuntimeId
constexpr HRESULT kUiaElementNotAvailable =
    static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE

extern "C" {
BOOL WINAPI UiaClientsAreListening();
HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple* provider);
HRESULT WINAPI UiaHostProviderFromHwnd(HWND window, IRawElementProviderSimple** provider);
HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple* provider, EVENTID id);
LRESULT WINAPI UiaReturnRawElementProvider(HWND window, WPARAM wParam, LPARAM lParam,
                                           IRawElementProviderSimple* provider);
}
// Windows 10 1709 and later; looked up at run time (Wine 8 lacks it).
using UiaRaiseNotificationEventFunction = HRESULT(WINAPI*)(IRawElementProviderSimple*,
                                                           NotificationKind, NotificationProcessing,
                                                           BSTR, BSTR);

namespace host::windows {

// --- COM objects without a framework

// Owns one reference to a COM object.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() {
    if (object_) object_->Release();
  }
  // Takes over a reference the caller already holds (a new object's, or an out-parameter's).
  static ComRef adopt(T* object) {
    ComRef ref;
    ref.object_ = object;
    return ref;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For an out-parameter that hands over a reference.
  T** put() {
    *this = ComRef();
    return &object_;
  }
  // Hands the reference to a caller that takes it (COM's out-parameters).
  T* release() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

// The reference counting and QueryInterface of a COM object implementing `Interfaces`; calls
// arrive on any thread. `Self` is destroyed with its last reference.
template <class Self, class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(First)) {
      *out = static_cast<First*>(this);
    } else if constexpr (std::is_base_of_v<IDispatch, First>) {
      if (iid == __uuidof(IDispatch)) *out = static_cast<First*>(this);
    }
    if (!*out) {
      static_cast<void>(
          ((iid == __uuidof(Rest) ? (*out = static_cast<Rest*>(this), true) : false) || ...));
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// A new COM object with its first reference, or none when memory ran out.
template <class T, class... Args>
ComRef<T> makeCom(Args&&... args) {
  return ComRef<T>::adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

// --- What the objects read

// The page as the objects see it from any thread, for as long as they live: clients may keep
// them after the bridge and the window are gone, and then they find nothing.
class PageLink {
 public:
  PageLink(HWND window, const SharedPage& page) : window_(window), page_(&page) {}

  // The items with their boxes in screen pixels, or none once disconnected.
  std::optional<std::vector<BridgeItem>> items() const;
  std::optional<std::string> description() const;
  HWND window() const { return window_; }
  // Called by the bridge before the page goes away; waits for a reading in progress.
  void disconnect();

 private:
  HWND window_;
  mutable std::mutex mutex_;
  const SharedPage* page_;
};

// Child ids of MSAA count the items from 1; 0 is the client area itself (CHILDID_SELF).
constexpr LONG childIdOf(std::size_t item) {
  return static_cast<LONG>(item) + 1;
}

// A BSTR of UTF-8 text, or null when memory ran out (the caller's to free).
BSTR bstrOf(std::string_view text);

}  // namespace host::windows
