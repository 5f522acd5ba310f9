// The Communication page of the device sheet (dialog 119): the device's
// HTTP port; its apply finds out the device's model.
#include "context_help.h"
#include "driver_common/printer_config.h"
#include "model_discovery.h"
#include "module_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "sheet_page_messages.h"
#include "sheet_pages.h"
#include "ui_text.h"

namespace caddow {
namespace {

constexpr UINT kCommunicationCaptions[][2] = {{1801, 12401}, {1804, 12403}};
constexpr int kPortDigits = 5;
constexpr UINT kCommunicationTooltips[][2] = {{1801, 23300}};

// The port the edit holds, held to 1..65535: 0 and below become 1, 65536 and
// above 65535 (written back into the edit).
LONG ReadBoundedPort(HWND page, SheetContext& context) {
  BOOL read = FALSE;
  const LONG typed = static_cast<LONG>(GetDlgItemInt(page, 1803, &read, TRUE));
  LONG port = typed;
  if (port <= 0) port = 1;
  if (port >= 65536) port = 65535;
  if (read && port != typed) {
    context.showing_values = true;
    SetDlgItemInt(page, 1803, static_cast<UINT>(port), TRUE);
    context.showing_values = false;
  }
  return read ? port : context.settings.Blocks.HttpPort;
}

void ShowPort(HWND page, SheetContext& context) {
  LONG& port = context.settings.Blocks.HttpPort;
  if (port < 1 || port > 65535) port = 80;
  context.shown_http_port = port;
  context.showing_values = true;
  SetDlgItemInt(page, 1803, static_cast<UINT>(port), FALSE);
  context.showing_values = false;
}

void OnCommand(HWND page, SheetContext& context, int id, int code) {
  if (id != 1803 || code != EN_CHANGE || context.showing_values) return;
  const LONG port = ReadBoundedPort(page, context);
  context.settings.Blocks.HttpPort = port;
  if (port != context.shown_http_port) {
    context.shown_http_port = port;
    MarkPageChanged(page);
  }
}

// Coming back to the page keeps what its edit holds, bounded.
void TakeShownPort(HWND page, SheetContext& context) {
  context.settings.Blocks.HttpPort = ReadBoundedPort(page, context);
}

// Apply finds out which model answers at the port.
void ApplyCommunication(SheetContext& context) {
  DiscoverModel(context.printer);
  if (context.callback != nullptr) {
    context.callback(context.callback_handle, CPSFUNC_SET_RESULT, CPSUI_OK, 0);
  }
}

}  // namespace

INT_PTR CALLBACK CommunicationPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SheetContext* context = AttachPageContext(page, lparam);
    if (context == nullptr) return TRUE;
    SetCaptions(page, kCommunicationCaptions, std::size(kCommunicationCaptions));
    AddTooltips(page, context, ModuleHandle(), kCommunicationTooltips, std::size(kCommunicationTooltips));
    const DWORD kind = driver_common::GetOSKind();
    if (kind == 2 || kind == 4) PageHelp(page, 0, kHelpPageOpened, 0);
    SendDlgItemMessageW(page, 1803, EM_LIMITTEXT, kPortDigits, 0);
    ShowPort(page, *context);
    return TRUE;
  }
  static constexpr SheetPageKind kPage{OnCommand, TakeShownPort, ApplyCommunication,
                                       kCommunicationPageTopic, true, false};
  return SheetPageMessage(kPage, page, message, wparam, lparam);
}

}  // namespace caddow
