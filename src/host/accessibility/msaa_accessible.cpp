// The Windows bridge's MSAA side: the client area's IAccessible with the items as push buttons.
// Implements: names, roles, places in screen pixels, states (pressed, focusable, focused),
// the default action "Press" and focus (both handed to the loop), hit-testing, navigation
// among the buttons, the page's description on the client area.
// Does not: implement IDispatch (clients of IAccessible do not need it), or keyboard
// shortcuts and help texts.

#include "host/accessibility/msaa_accessible.h"

#include <utility>

namespace host::windows {
namespace {

// Answers MSAA clients for the client area and its buttons from one object, told apart by the
// child id in each call. Questions about the area itself mostly go to the standard object, while
// those about a button pass through itemOf, which turns the 1-based id into an index and copies
// that item out. Each lookup reads the page's items afresh, so two calls may see different lists,
// and a null list means the page has gone. Nothing here changes the page: focus and press are sent
// as requests and return before their effect is known.
class ClientAccessible final : public ComObject<ClientAccessible, IAccessible> {
 public:
  ClientAccessible(std::shared_ptr<const PageLink> page, ComRef<IAccessible> standard)
      : page_(std::move(page)), standard_(std::move(standard)) {}

  // IDispatch: not offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // Zero tells a client that there is no type information to ask for, in keeping with the
    // E_NOTIMPL of the three methods below.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    const auto items = page_->items();
    if (!items) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(items->size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The buttons are simple elements: no objects of their own, the client area answers.
    BridgeItem item;
    // S_FALSE with a null object tells the client to keep using this object with the same child
    // id. Every failure of itemOf becomes E_INVALIDARG here, a vanished page included, and so does
    // CHILDID_SELF.
    return itemOf(child, item) == S_OK ? S_FALSE : E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    // Has to come before itemOf, which refuses the client area's own id.
    if (isSelf(child)) return standard_->get_accName(child, name);
    BridgeItem item;
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    *name = bstrOf(item.name);
    return *name ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!description) return E_POINTER;
    *description = nullptr;
    // No lookup is made for a button, so even an id beyond the last one gets S_FALSE, not an
    // error.
    if (!isSelf(child)) return S_FALSE;
    const auto text = page_->description();
    if (!text) return RPC_E_DISCONNECTED;
    *description = bstrOf(*text);
    return *description ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    // Sets VT_EMPTY first, so that a failed lookup below leaves the caller a VARIANT it can read
    // and clear.
    VariantInit(role);
    if (isSelf(child)) return standard_->get_accRole(child, role);
    BridgeItem item;
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    if (isSelf(child)) return standard_->get_accState(child, state);
    BridgeItem item;
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    state->vt = VT_I4;
    // The states are separate bits: a button both pressed and focused gives 0x100000 | 0x8 | 0x4 =
    // 0x10000C.
    state->lVal = STATE_SYSTEM_FOCUSABLE | (item.pressed ? STATE_SYSTEM_PRESSED : 0) |
                  (item.focused ? STATE_SYSTEM_FOCUSED : 0);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (!help) return E_POINTER;
    *help = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    // Unlike the other getters, this one accepts null for either pointer and fills in what it was
    // given.
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    if (!shortcut) return E_POINTER;
    *shortcut = nullptr;
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    const auto items = page_->items();
    if (!items) return RPC_E_DISCONNECTED;
    for (std::size_t i = 0; i < items->size(); ++i) {
      if ((*items)[i].focused) {
        focus->vt = VT_I4;
        focus->lVal = childIdOf(i);
        return S_OK;
      }
    }
    // With no button focused, the client area counts as focused only while its window is in the
    // foreground; otherwise the VARIANT stays empty.
    if (GetForegroundWindow() != page_->window()) return S_FALSE;
    focus->vt = VT_I4;
    focus->lVal = CHILDID_SELF;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    VariantInit(selection);
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (isSelf(child)) return S_FALSE;
    BridgeItem item;
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    *action = SysAllocString(L"Press");
    return *action ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    BridgeItem item;
    // The id is judged before the flags, so the client area itself gets E_INVALIDARG whatever is
    // asked of it.
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    // Taking focus is the one selection supported; other flags sent along with it are ignored.
    if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
    sendBridgeRequest(BridgeRequest::Focus, static_cast<std::size_t>(child.lVal - 1));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    if (isSelf(child)) return standard_->accLocation(left, top, width, height, child);
    BridgeItem item;
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    *left = item.box.left;
    *top = item.box.top;
    *width = item.box.width;
    *height = item.box.height;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    const auto items = page_->items();
    if (!items) return RPC_E_DISCONNECTED;
    const LONG count = static_cast<LONG>(items->size());
    // Zero stands for nowhere: a direction not handled below leaves it so and ends in S_FALSE.
    LONG to = 0;
    if (isSelf(start)) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
      if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) {
        return standard_->accNavigate(direction, start, end);
      }
    } else {
      BridgeItem item;
      if (const HRESULT found = itemOf(start, item); found != S_OK) return found;
      // The buttons stand in a row, the truck first.
      if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT) to = start.lVal + 1;
      if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT) to = start.lVal - 1;
    }
    // Catches both ends of the row. With 3 buttons, next from 3 gives 4 and previous from 1 gives
    // 0, both S_FALSE; with none, first child gives 1 > 0 and last child gives 0.
    if (to < 1 || to > count) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = to;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* at) override {
    if (!at) return E_POINTER;
    VariantInit(at);
    const auto items = page_->items();
    if (!items) return RPC_E_DISCONNECTED;
    // The last drawn is on top.
    for (std::size_t i = items->size(); i-- > 0;) {
      const ui::PixelRect& box = (*items)[i].box;
      // The right and bottom edges are outside the box, so buttons that share an edge never both
      // claim a pixel.
      if (x >= box.left && x < box.right() && y >= box.top && y < box.bottom()) {
        at->vt = VT_I4;
        at->lVal = childIdOf(i);
        return S_OK;
      }
    }
    // No button is under the point, so the standard object decides whether it falls on the client
    // area at all.
    return standard_->accHitTest(x, y, at);
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    BridgeItem item;
    // Checks the id only; S_OK then means the press was handed over, not that it has happened.
    if (const HRESULT found = itemOf(child, item); found != S_OK) return found;
    // Only handed over: the loop's thread acts on it as a tap.
    sendBridgeRequest(BridgeRequest::Press, static_cast<std::size_t>(child.lVal - 1));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // An empty VARIANT is taken for the client area too, just like VT_I4 with 0.
  static bool isSelf(const VARIANT& child) {
    return child.vt == VT_EMPTY || (child.vt == VT_I4 && child.lVal == CHILDID_SELF);
  }

  // The item a child id names: S_OK, E_INVALIDARG for no such item (the client area itself
  // included), RPC_E_DISCONNECTED when the page is gone.
  HRESULT itemOf(const VARIANT& child, BridgeItem& item) const {
    // Ids below 1 are refused before the subtraction, which would overflow for the lowest LONG.
    if (child.vt != VT_I4 || child.lVal < 1) return E_INVALIDARG;
    const auto items = page_->items();
    if (!items) return RPC_E_DISCONNECTED;
    const auto index = static_cast<std::size_t>(child.lVal - 1);
    // With 3 items, id 3 becomes index 2 and passes, while id 4 becomes 3 and is refused.
    if (index >= items->size()) return E_INVALIDARG;
    // A copy, so the caller can go on using the item after this list is let go. On failure `item`
    // is left as it was.
    item = (*items)[index];
    return S_OK;
  }

  // Shared, because a client may hold this object after the bridge is destroyed; the link then
  // yields no items.
  std::shared_ptr<const PageLink> page_;
  // Used without a null test, so it must be a real object from the start.
  ComRef<IAccessible> standard_;
};

}  // namespace

ComRef<IAccessible> makeClientAccessible(std::shared_ptr<const PageLink> page,
                                         ComRef<IAccessible> standard) {
  auto object = makeCom<ClientAccessible>(std::move(page), std::move(standard));
  // Passes the one reference on from the concrete type to the interface, without an extra AddRef
  // or Release.
  return ComRef<IAccessible>::adopt(object.release());
}

}  // namespace host::windows
