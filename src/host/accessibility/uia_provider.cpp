// The Windows bridge's UI Automation side: a fragment root over the client area with one
// Button fragment per item.
// Implements: names, the Button control type, bounding rectangles in screen pixels, keyboard
// focus (reported, and set through the loop), hit-testing, navigation; Invoke, and Toggle
// with the pressed state as its toggle state (both hand a press to the loop); the page's
// description as the root's help text.
// Does not: run on COM's threading (ProviderOptions_UseComThreading deadlocks Wine): calls
// come on UI Automation's own threads and read only the PageLink.

#include "host/accessibility/uia_provider.h"

#include <utility>

namespace host::windows {
namespace {

VARIANT boolVariant(bool value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_BOOL;
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

HRESULT stringVariant(std::string_view text, VARIANT& variant) {
  variant.vt = VT_BSTR;
  variant.bstrVal = bstrOf(text);
  if (variant.bstrVal) return S_OK;
  variant.vt = VT_EMPTY;
  return E_OUTOFMEMORY;
}

template <class Interface>
HRESULT queryOut(IUnknown* object, Interface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return S_OK;
  return object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(out));
}

class UiaItem final
    : public ComObject<UiaItem, IRawElementProviderSimple, IRawElementProviderFragment,
                       IInvokeProvider, IToggleProvider> {
 public:
  UiaItem(std::shared_ptr<const PageLink> page, ComRef<IRawElementProviderSimple> root,
          std::size_t index)
      : page_(std::move(page)), root_(std::move(root)), index_(index) {}

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (!options) return E_POINTER;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (pattern == UIA_InvokePatternId) *out = static_cast<IInvokeProvider*>(this);
    if (pattern == UIA_TogglePatternId) *out = static_cast<IToggleProvider*>(this);
    if (*out) AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    BridgeItem item;
    if (const HRESULT found = current(item); found != S_OK) return found;
    switch (property) {
      case UIA_NamePropertyId:
      case UIA_AutomationIdPropertyId:
        return stringVariant(item.name, *value);
      case UIA_ControlTypePropertyId:
        value->vt = VT_I4;
        value->lVal = kUiaButtonControlType;
        return S_OK;
      case UIA_HasKeyboardFocusPropertyId:
        *value = boolVariant(item.focused);
        return S_OK;
      case UIA_IsKeyboardFocusablePropertyId:
      case UIA_IsEnabledPropertyId:
      case UIA_IsControlElementPropertyId:
      case UIA_IsContentElementPropertyId:
        *value = boolVariant(true);
        return S_OK;
      default:
        // Empty: UI Automation's default for the property.
        return S_OK;
    }
  }

  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (!host) return E_POINTER;
    // Only the root stands for a window.
    *host = nullptr;
    return S_OK;
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto items = page_->items();
    if (!items) return kUiaElementNotAvailable;
    if (direction == NavigateDirection_Parent) return queryOut(root_.get(), out);
    std::size_t to = index_;
    if (direction == NavigateDirection_NextSibling) to = index_ + 1;
    if (direction == NavigateDirection_PreviousSibling && index_ > 0) to = index_ - 1;
    if (to == index_ || to >= items->size()) return S_OK;
    return queryOut(makeUiaItem(page_, root_, to).get(), out);
  }

  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
    if (!id) return E_POINTER;
    // Unique among the window's elements; UI Automation puts the window's own id in front.
    const int parts[] = {kUiaAppendRuntimeId, static_cast<int>(index_) + 1};
    *id = SafeArrayCreateVector(VT_I4, 0, 2);
    if (!*id) return E_OUTOFMEMORY;
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(*id, &i, const_cast<int*>(&parts[i]));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
    if (!rect) return E_POINTER;
    *rect = {};
    BridgeItem item;
    if (const HRESULT found = current(item); found != S_OK) return found;
    *rect = {static_cast<double>(item.box.left), static_cast<double>(item.box.top),
             static_cast<double>(item.box.width), static_cast<double>(item.box.height)};
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
    if (!roots) return E_POINTER;
    *roots = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override {
    BridgeItem item;
    if (const HRESULT found = current(item); found != S_OK) return found;
    sendBridgeRequest(BridgeRequest::Focus, index_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    return queryOut(root_.get(), out);
  }

  // IInvokeProvider and IToggleProvider: either presses, as a tap does; the loop's thread acts.
  HRESULT STDMETHODCALLTYPE Invoke() override { return press(); }
  HRESULT STDMETHODCALLTYPE Toggle() override { return press(); }
  HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* state) override {
    if (!state) return E_POINTER;
    BridgeItem item;
    if (const HRESULT found = current(item); found != S_OK) return found;
    *state = item.pressed ? ToggleState_On : ToggleState_Off;
    return S_OK;
  }

 private:
  HRESULT current(BridgeItem& item) const {
    const auto items = page_->items();
    if (!items || index_ >= items->size()) return kUiaElementNotAvailable;
    item = (*items)[index_];
    return S_OK;
  }

  HRESULT press() {
    BridgeItem item;
    if (const HRESULT found = current(item); found != S_OK) return found;
    sendBridgeRequest(BridgeRequest::Press, index_);
    return S_OK;
  }

  std::shared_ptr<const PageLink> page_;
  // The root lives as long as any of its items; it keeps none of them.
  ComRef<IRawElementProviderSimple> root_;
  std::size_t index_;
};

class UiaRoot final
    : public ComObject<UiaRoot, IRawElementProviderSimple, IRawElementProviderFragment,
                       IRawElementProviderFragmentRoot> {
 public:
  explicit UiaRoot(std::shared_ptr<const PageLink> page) : page_(std::move(page)) {}

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (!options) return E_POINTER;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    // The window's type and place come from its host provider.
    if (property == UIA_NamePropertyId) {
      // Its name too, on Windows; Wine 8 asks only us. Read without a message to the window,
      // whose thread may be waiting for this one.
      wchar_t name[256] = {};
      InternalGetWindowText(page_->window(), name, 256);
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(name);
      if (!value->bstrVal) value->vt = VT_EMPTY;
      return value->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    if (property != UIA_HelpTextPropertyId) return S_OK;
    const auto description = page_->description();
    if (!description) return kUiaElementNotAvailable;
    return stringVariant(*description, *value);
  }

  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (!host) return E_POINTER;
    *host = nullptr;
    return UiaHostProviderFromHwnd(page_->window(), host);
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto items = page_->items();
    if (!items) return kUiaElementNotAvailable;
    // The window's parent and siblings are its host provider's to tell.
    if (items->empty()) return S_OK;
    if (direction == NavigateDirection_FirstChild) return queryOut(item(0).get(), out);
    if (direction == NavigateDirection_LastChild) {
      return queryOut(item(items->size() - 1).get(), out);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
    if (!id) return E_POINTER;
    // A root's runtime id is its window's.
    *id = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
    if (!rect) return E_POINTER;
    // The window's, from its host provider.
    *rect = {};
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
    if (!roots) return E_POINTER;
    *roots = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    return queryOut(static_cast<IRawElementProviderFragmentRoot*>(this), out);
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto items = page_->items();
    if (!items) return kUiaElementNotAvailable;
    // The last drawn is on top.
    for (std::size_t i = items->size(); i-- > 0;) {
      const ui::PixelRect& box = (*items)[i].box;
      if (x >= box.left && x < box.right() && y >= box.top && y < box.bottom()) {
        return queryOut(item(i).get(), out);
      }
    }
    return queryOut(static_cast<IRawElementProviderFragment*>(this), out);
  }

  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto items = page_->items();
    if (!items) return kUiaElementNotAvailable;
    for (std::size_t i = 0; i < items->size(); ++i) {
      if ((*items)[i].focused) return queryOut(item(i).get(), out);
    }
    // None: the focus is on the root itself, if on the window.
    return S_OK;
  }

 private:
  ComRef<IRawElementProviderSimple> item(std::size_t index) {
    AddRef();
    return makeUiaItem(page_, ComRef<IRawElementProviderSimple>::adopt(this), index);
  }

  std::shared_ptr<const PageLink> page_;
};

}  // namespace

ComRef<IRawElementProviderSimple> makeUiaRoot(std::shared_ptr<const PageLink> page) {
  auto root = makeCom<UiaRoot>(std::move(page));
  return ComRef<IRawElementProviderSimple>::adopt(root.release());
}

ComRef<IRawElementProviderSimple> makeUiaItem(std::shared_ptr<const PageLink> page,
                                              ComRef<IRawElementProviderSimple> root,
                                              std::size_t item) {
  auto object = makeCom<UiaItem>(std::move(page), std::move(root), item);
  return ComRef<IRawElementProviderSimple>::adopt(object.release());
}

}  // namespace host::windows
