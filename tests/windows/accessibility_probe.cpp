// A test tool, run under Wine beside pulley: what a screen reader finds in pulley's window.
//   msaa           the client area through MSAA (AccessibleObjectFromWindow), one line for it
//                  and one a child:
//                    client NAME CHILDREN N
//                    button ID NAME ROLE STATES LEFT TOP WIDTH HEIGHT ACTION
//                  ROLE is "pushbutton" or the number; STATES the words pressed, focusable,
//                  focused joined by commas, or "none"; places in screen pixels.
//   press ID       MSAA's default action on child ID, as a screen reader's "press".
//   focus-events SECONDS
//                  listens for EVENT_OBJECT_FOCUS from pulley's client area for SECONDS and
//                  prints "focus ID" for each as it comes ("listening" once it listens).
//   uia            the window through UI Automation's flat API (UiaNodeFromHandle), its name,
//                  then each element below it: "uia NAME CONTROLTYPE", the window's first;
//                  "uia-missing WHAT" for what this Wine does not offer.
// Exits with status 1 while no pulley window is shown, 2 when a call fails (said on stderr).

#define WINVER 0x0A00
#define _WIN32_WINNT 0x0A00
#include <windows.h>
// windows.h first: the accessibility headers rely on its types.
#include <oleacc.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shown_window.h"

// UI Automation's flat API as Windows' SDK declares it; mingw-w64's headers lack it (or, in
// uiautomationcoreapi.h, do not compile as C++).
DECLARE_HANDLE(HUIANODE);
enum ConditionType { ConditionType_True = 0 };
struct UiaCondition {
  ConditionType type;
};
enum TreeScope { TreeScope_Element = 1 };
enum AutomationElementMode { AutomationElementMode_Full = 1 };
struct UiaCacheRequest {
  UiaCondition* pViewCondition;
  TreeScope scope;
  PROPERTYID* pProperties;
  int cProperties;
  PATTERNID* pPatterns;
  int cPatterns;
  AutomationElementMode automationElementMode;
};

namespace {

std::string utf8(const wchar_t* text) {
  if (!text) return "(none)";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

int failed(const char* what, HRESULT result) {
  std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
  return 2;
}

VARIANT child(LONG id) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = id;
  return variant;
}

std::string states(LONG state) {
  std::string words;
  const std::pair<LONG, const char*> known[] = {{STATE_SYSTEM_PRESSED, "pressed"},
                                                {STATE_SYSTEM_FOCUSABLE, "focusable"},
                                                {STATE_SYSTEM_FOCUSED, "focused"}};
  for (const auto& [bit, word] : known) {
    if (state & bit) words += (words.empty() ? "" : ",") + std::string(word);
  }
  return words.empty() ? "none" : words;
}

int listMsaa(IAccessible& client) {
  LONG count = 0;
  if (HRESULT result = client.get_accChildCount(&count); FAILED(result)) {
    return failed("get_accChildCount", result);
  }
  BSTR clientName = nullptr;
  client.get_accName(child(CHILDID_SELF), &clientName);
  std::printf("client %s CHILDREN %ld\n", utf8(clientName).c_str(), count);
  SysFreeString(clientName);
  for (LONG id = 1; id <= count; ++id) {
    BSTR name = nullptr, action = nullptr;
    VARIANT role, state;
    LONG left = 0, top = 0, width = 0, height = 0;
    if (HRESULT result = client.get_accName(child(id), &name); FAILED(result)) {
      return failed("get_accName", result);
    }
    if (HRESULT result = client.get_accRole(child(id), &role); FAILED(result)) {
      return failed("get_accRole", result);
    }
    if (HRESULT result = client.get_accState(child(id), &state); FAILED(result)) {
      return failed("get_accState", result);
    }
    if (HRESULT result = client.accLocation(&left, &top, &width, &height, child(id));
        FAILED(result)) {
      return failed("accLocation", result);
    }
    client.get_accDefaultAction(child(id), &action);
    const std::string roleName = role.vt != VT_I4                      ? "unknown"
                                 : role.lVal == ROLE_SYSTEM_PUSHBUTTON ? "pushbutton"
                                                                       : std::to_string(role.lVal);
    std::printf("button %ld %s %s %s %ld %ld %ld %ld %s\n", id, utf8(name).c_str(),
                roleName.c_str(), states(state.vt == VT_I4 ? state.lVal : 0).c_str(), left, top,
                width, height, utf8(action).c_str());
    SysFreeString(name);
    SysFreeString(action);
  }
  return 0;
}

// The UI Automation flat API, looked up at run time: the tool must start where it is missing.
struct Uia {
  HMODULE dll = LoadLibraryW(L"uiautomationcore.dll");
  template <class F>
  F get(const char* name) const {
    return dll ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
  }
};

// One element's name and control type through the flat API.
bool printNode(const Uia& uia, HUIANODE node) {
  using GetProperty = HRESULT(WINAPI*)(HUIANODE, PROPERTYID, VARIANT*);
  const auto getProperty = uia.get<GetProperty>("UiaGetPropertyValue");
  if (!getProperty) return std::puts("uia-missing UiaGetPropertyValue"), false;
  VARIANT name, type;
  VariantInit(&name);
  VariantInit(&type);
  getProperty(node, UIA_NamePropertyId, &name);
  getProperty(node, UIA_ControlTypePropertyId, &type);
  std::printf("uia %s %ld\n", name.vt == VT_BSTR ? utf8(name.bstrVal).c_str() : "(none)",
              type.vt == VT_I4 ? type.lVal : -1L);
  VariantClear(&name);
  return true;
}

int listUia(HWND window) {
  const Uia uia;
  using FromHandle = HRESULT(WINAPI*)(HWND, HUIANODE*);
  using Release = BOOL(WINAPI*)(HUIANODE);
  using Navigate = HRESULT(WINAPI*)(HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*,
                                    SAFEARRAY**, BSTR*);
  const auto fromHandle = uia.get<FromHandle>("UiaNodeFromHandle");
  const auto release = uia.get<Release>("UiaNodeRelease");
  const auto navigate = uia.get<Navigate>("UiaNavigate");
  if (!fromHandle || !release) return std::puts("uia-missing UiaNodeFromHandle"), 0;
  HUIANODE root = nullptr;
  if (HRESULT result = fromHandle(window, &root); FAILED(result)) {
    return failed("UiaNodeFromHandle", result);
  }
  printNode(uia, root);
  if (!navigate) {
    std::puts("uia-missing UiaNavigate");
    release(root);
    return 0;
  }
  // Each element below the window, in order: the first child, then its next siblings. The
  // cache request asks for nothing but the elements.
  UiaCondition everything{ConditionType_True};
  UiaCacheRequest request{};
  request.pViewCondition = &everything;
  request.scope = TreeScope_Element;
  request.automationElementMode = AutomationElementMode_Full;
  HUIANODE node = root;
  NavigateDirection direction = NavigateDirection_FirstChild;
  for (int guard = 0; guard < 16; ++guard) {
    SAFEARRAY* data = nullptr;
    BSTR tree = nullptr;
    const HRESULT result = navigate(node, direction, &everything, &request, &data, &tree);
    SysFreeString(tree);
    if (result == E_NOTIMPL) {
      std::puts("uia-missing UiaNavigate");
      break;
    }
    if (FAILED(result)) return failed("UiaNavigate", result);
    if (!data) break;
    // The found element's node is the first cell of the cached data.
    LONG index[2] = {0, 0};
    VARIANT cell;
    VariantInit(&cell);
    SafeArrayGetElement(data, index, &cell);
    SafeArrayDestroy(data);
    using FromVariant = HRESULT(WINAPI*)(VARIANT*, HUIANODE*);
    const auto fromVariant = uia.get<FromVariant>("UiaHUiaNodeFromVariant");
    HUIANODE next = nullptr;
    if (!fromVariant || FAILED(fromVariant(&cell, &next)) || !next) break;
    printNode(uia, next);
    if (node != root) release(node);
    node = next;
    direction = NavigateDirection_NextSibling;
  }
  if (node != root) release(node);
  release(root);
  return 0;
}

HWND pulleyClient = nullptr;
void CALLBACK focusEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG id, DWORD, DWORD) {
  if (window != pulleyClient || object != OBJID_CLIENT) return;
  std::printf("focus %ld\n", id);
  std::fflush(stdout);
}

int listenForFocus(HWND window, int seconds) {
  pulleyClient = window;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                             focusEvent, process, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) return failed("SetWinEventHook", HRESULT_FROM_WIN32(GetLastError()));
  std::puts("listening");
  std::fflush(stdout);
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  while (GetTickCount64() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  UnhookWinEvent(hook);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Device pixels, as the program sees them itself.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  HWND window = probe::shownWindow();
  if (!window) return 1;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "focus-events" && argc > 2) return listenForFocus(window, std::atoi(argv[2]));
  if (HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED); FAILED(result)) {
    return failed("CoInitializeEx", result);
  }
  if (command == "uia") return listUia(window);
  IAccessible* client = nullptr;
  if (HRESULT result =
          AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                     __uuidof(IAccessible), reinterpret_cast<void**>(&client));
      FAILED(result) || !client) {
    return failed("AccessibleObjectFromWindow", result);
  }
  int status = 0;
  if (command == "msaa") status = listMsaa(*client);
  if (command == "press" && argc > 2) {
    if (HRESULT result = client->accDoDefaultAction(child(std::atol(argv[2]))); FAILED(result)) {
      status = failed("accDoDefaultAction", result);
    }
  }
  client->Release();
  return status;
}
