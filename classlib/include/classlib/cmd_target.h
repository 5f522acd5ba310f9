// CCmdTarget: the objects that message maps route to. Windows (CWnd) take
// their messages through their maps; the application (CWinApp) takes the
// commands no window took, as a frame hands them on.
//
// A class's message map lists what it handles (the macros below); a message
// not in a class's map is looked for in its base's, up to CCmdTarget, whose
// map is empty. WM_COMMAND entries match the command or control id and the
// notification code (ON_COMMAND is BN_CLICKED, the code of a button's click
// and of a menu command).
#pragma once

#include "classlib/object.h"
#include "platform/base/types.h"
#include "platform/user/control_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_types.h"

class CCmdTarget;
class CWnd;

// How a map entry's function is called.
enum class AfxSig {
  kEnd,
  kVoid,          // void OnX()
  kVoidUintPtr,   // void OnTimer(UINT_PTR)
  kHcursor,       // HCURSOR OnQueryDragIcon()
  kLresultWpLp,   // LRESULT OnMessage(WPARAM, LPARAM)
  kIntCreate,     // int OnCreate(LPCREATESTRUCTW)
  kVoidUintLp,    // void OnSysCommand(UINT, LPARAM)
  kBoolWndUintUint,  // BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message)
  kNotify,        // void OnNotify(NMHDR*, LRESULT*)
  kVoidUUU,       // void OnChar(UINT, UINT, UINT)
};

using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSG_TIMER = void (CWnd::*)(UINT_PTR);
using AFX_PMSG_CURSOR = HCURSOR (CWnd::*)();
using AFX_PMSG_MESSAGE = LRESULT (CWnd::*)(WPARAM, LPARAM);
using AFX_PMSG_CREATE = int (CWnd::*)(LPCREATESTRUCTW);
using AFX_PMSG_SYSCOMMAND = void (CWnd::*)(UINT, LPARAM);
using AFX_PMSG_SETCURSOR = BOOL (CWnd::*)(CWnd*, UINT, UINT);
using AFX_PMSG_UUU = void (CWnd::*)(UINT, UINT, UINT);
using AFX_PMSG_NOTIFY = void (CWnd::*)(NMHDR*, LRESULT*);

// The message under which a notification reaches its sender's object.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// One entry; the function of its signature is set, the others are null.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AfxSig nSig;
  AFX_PMSG pfn = nullptr;
  AFX_PMSG_TIMER pfn_timer = nullptr;
  AFX_PMSG_CURSOR pfn_cursor = nullptr;
  AFX_PMSG_MESSAGE pfn_message = nullptr;
  AFX_PMSG_UUU pfn_uuu = nullptr;
  AFX_PMSG_NOTIFY pfn_notify = nullptr;
  AFX_PMSG_CREATE pfn_create = nullptr;
  AFX_PMSG_SYSCOMMAND pfn_syscommand = nullptr;
  AFX_PMSG_SETCURSOR pfn_setcursor = nullptr;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                    \
 protected:                                      \
  static const AFX_MSGMAP* GetThisMessageMap();  \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass [[maybe_unused]] = theClass;                                \
    using TheBaseClass = baseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                         \
  {0, 0, 0, 0, AfxSig::kEnd}                                                      \
  }                                                                               \
  ;                                                                               \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                             \
  }

#define AFX_MAP_VOID(fn) static_cast<AFX_PMSG>(&ThisClass::fn)
#define ON_COMMAND(id, fn) {WM_COMMAND, BN_CLICKED, (id), (id), AfxSig::kVoid, AFX_MAP_VOID(fn)},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, (code), (id), (id), AfxSig::kVoid, AFX_MAP_VOID(fn)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig::kVoid, AFX_MAP_VOID(OnPaint)},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, 0, AfxSig::kHcursor, nullptr, nullptr, static_cast<AFX_PMSG_CURSOR>(&ThisClass::OnQueryDragIcon)},
#define ON_WM_TIMER() \
  {WM_TIMER, 0, 0, 0, AfxSig::kVoidUintPtr, nullptr, static_cast<AFX_PMSG_TIMER>(&ThisClass::OnTimer)},
#define ON_WM_CHAR() \
  {WM_CHAR, 0, 0, 0, AfxSig::kVoidUUU, nullptr, nullptr, nullptr, nullptr, static_cast<AFX_PMSG_UUU>(&ThisClass::OnChar)},
// WM_NOTIFY entries match the sender's control id and the code in its NMHDR.
#define ON_NOTIFY(code, id, fn)                                                                            \
  {WM_NOTIFY, static_cast<UINT>(code), (id), (id), AfxSig::kNotify, nullptr, nullptr, nullptr, nullptr, nullptr, \
   static_cast<AFX_PMSG_NOTIFY>(&ThisClass::fn)},
#define ON_NOTIFY_REFLECT(code, fn)                                                                          \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, AfxSig::kNotify, nullptr, nullptr, nullptr, nullptr, \
   nullptr, static_cast<AFX_PMSG_NOTIFY>(&ThisClass::fn)},
// The frame's messages; their functions follow the notification's in the entry.
#define AFX_NULLS_TO_FRAME nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, AfxSig::kIntCreate, AFX_NULLS_TO_FRAME, static_cast<AFX_PMSG_CREATE>(&ThisClass::OnCreate)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig::kVoid, AFX_MAP_VOID(OnClose)},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, AfxSig::kVoidUintLp, AFX_NULLS_TO_FRAME, nullptr, \
   static_cast<AFX_PMSG_SYSCOMMAND>(&ThisClass::OnSysCommand)},
#define ON_WM_SETCURSOR() \
  {WM_SETCURSOR, 0, 0, 0, AfxSig::kBoolWndUintUint, AFX_NULLS_TO_FRAME, nullptr, nullptr, \
   static_cast<AFX_PMSG_SETCURSOR>(&ThisClass::OnSetCursor)},
#define ON_MESSAGE(message, fn) \
  {(message), 0, 0, 0, AfxSig::kLresultWpLp, nullptr, nullptr, nullptr, static_cast<AFX_PMSG_MESSAGE>(&ThisClass::fn)},

// The standard commands of document programs.
inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_APP_ABOUT = 0xE140;

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Runs the command entry of the object's map (or its bases') for the id
  // and notification code: TRUE when one took the command.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
