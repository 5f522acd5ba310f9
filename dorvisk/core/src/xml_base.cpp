// CXmlBase: binding Trennic, one request's life, and the result word.
#include "dorvisk/xml_base.h"

#include <array>
#include <cstring>
#include <string_view>

#include "brimlet/utilities.h"
#include "dorvisk/device_tags.h"
#include "dorvisk/program_log.h"
#include "platform/base/code_page.h"
#include "platform/kernel/module.h"

IMPLEMENT_DYNAMIC(CXmlBase, CObject)

namespace {

// The device's time-outs: a device that does not take the connection in 5 s
// is not there; sending and receiving get 10 s each; no retries.
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kRetries = 0;
constexpr DWORD kSendTimeoutMs = 10000;
constexpr DWORD kReceiveTimeoutMs = 10000;

// The result words, by code.
constexpr std::array<std::string_view, 4> kResultWords = {"SUCCESS", "FAIL_AUTHENTICATE", "FAIL_ADDRESSBOOK_BUSY",
                                                          "FAIL_MACHINE_BUSY"};

}  // namespace

CXmlBase::CXmlBase() = default;

// Unbind also closes any open request, so the handles go before the library does.
CXmlBase::~CXmlBase() { Unbind(); }

// Returns at once while already bound. The library is kept only after GetHTTPXML fills the table;
// otherwise it is freed and nothing is stored, so a later Bind tries again.
BOOL CXmlBase::Bind() {
  if (m_hTrennic) return TRUE;
  HMODULE module = LoadLibraryMyF(u"Trennic.dll");
  if (!module) {
    dorvisk::LogPrintfFunc("CXmlBase::Bind", u"Trennic.dll does not load\n");
    return FALSE;
  }
  auto get_table = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module, "GetHTTPXML"));
  HTTPXMLAPI table{};
  if (!get_table || !get_table(&table, sizeof(HTTPXMLAPI))) {
    dorvisk::LogPrintfFunc("CXmlBase::Bind", u"GetHTTPXML is missing or refuses the table\n");
    FreeLibrary(module);
    return FALSE;
  }
  m_hTrennic = module;
  m_api = table;
  return TRUE;
}

void CXmlBase::Unbind() {
  // The handles are deleted through m_api, whose functions live in the library, so this must run
  // before FreeLibrary and the table reset.
  CloseRequest();
  if (m_hTrennic) FreeLibrary(m_hTrennic);
  m_hTrennic = nullptr;
  m_api = HTTPXMLAPI{};
}

// Needs Bind first. Any earlier request is closed, then the address must convert to ANSI and pass
// ChkIPv4. The tests show "localhost", "", "127.0.0.1." and "127.0.0" refused before anything is
// sent.
BOOL CXmlBase::Open() {
  if (!m_hTrennic) return FALSE;
  CloseRequest();
  const auto address = platform::WideToAnsi(m_strAddress);
  if (!address || !ChkIPv4(address->c_str())) {
    dorvisk::LogPrintfFunc("CXmlBase::Open", u"the device address is not a dotted IPv4 address\n");
    return FALSE;
  }
  m_hCmd = m_api.CmdCreate(dorvisk::DeviceTagTable);
  // The connection is made only if the command document was. On either failure, CloseRequest
  // deletes whichever one exists.
  if (m_hCmd) m_hNet = m_api.NetCreate(address->c_str());
  if (!m_hCmd || !m_hNet) {
    dorvisk::LogPrintfFunc("CXmlBase::Open", u"the command document or the connection cannot be made\n");
    CloseRequest();
    return FALSE;
  }
  m_api.NetSetTimeouts(m_hNet, kConnectTimeoutMs, kRetries, kSendTimeoutMs, kReceiveTimeoutMs);
  return TRUE;
}

BOOL CXmlBase::SendCmd(LPCSTR path) {
  dorvisk::LogPrintfFunc("CXmlBase::SendCmd", u"Start!\n");
  BOOL ok = FALSE;
  if (m_hCmd && m_hNet) {
    // Each post goes with empty credentials and secure mode off; the tests find no Authorization
    // header in the request.
    m_api.NetSetCredentials(m_hNet, "", "");
    m_api.NetSetSecure(m_hNet, FALSE);
    ok = m_api.NetPostXml(m_hNet, m_wPort, path, m_hCmd);
  }
  dorvisk::LogPrintfFunc("CXmlBase::SendCmd", u"End(%s)\n", ok ? u"OK" : u"NG");
  return ok;
}

// Both handles are set to null, so a second call, or Unbind after this, deletes nothing twice.
void CXmlBase::CloseRequest() {
  if (m_hNet) m_api.ObjDelete(m_hNet);
  m_hNet = nullptr;
  if (m_hCmd) m_api.ObjDelete(m_hCmd);
  m_hCmd = nullptr;
}

int CXmlBase::GetResultCode() {
  if (!m_hCmd) return dorvisk::kAddressSuccess;
  const HXMLNODE result = m_api.CmdFindFirst(m_hCmd, dorvisk::kTagResult);
  const LPCSTR text = result ? m_api.NodeGetText(result) : nullptr;
  // No document, no RESULT element or an empty word all count as success, so an answer without
  // RESULT is still read for its entries.
  if (!text || !*text) return dorvisk::kAddressSuccess;
  // Only the success word itself is success; the failure words are known by
  // their start. Any other word is a refusal of its own kind, never success.
  const std::string_view word(text);
  // Index 0 of kResultWords is the success word and must match whole. The loop below returns each
  // failure word's index as its code.
  if (word == kResultWords[0]) return dorvisk::kAddressSuccess;
  for (std::size_t code = 1; code < kResultWords.size(); ++code) {
    // Failure words match by prefix, so FAIL_MACHINE_BUSY_NOW gives 3. SUCCESSLESS matches no
    // prefix and gives kAddressFailOther.
    if (word.starts_with(kResultWords[code])) return static_cast<int>(code);
  }
  return dorvisk::kAddressFailOther;
}

std::u16string CXmlBase::NodeWideText(HXMLNODE node) const {
  const LPCSTR text = node ? m_api.NodeGetText(node) : nullptr;
  if (!text || !*text) return {};
  // Text that is invalid in the ANSI code page gives an empty string rather than a partial one.
  auto wide = platform::AnsiToWide(text, CP_ACP, MB_ERR_INVALID_CHARS);
  if (!wide) return {};
  if (wide->size() > kDeviceTextMaxChars) {
    std::size_t keep = kDeviceTextMaxChars;
    // A surrogate pair is kept whole or not at all.
    if ((*wide)[keep - 1] >= 0xD800 && (*wide)[keep - 1] <= 0xDBFF) --keep;
    wide->resize(keep);
  }
  return *wide;
}

// False for a null node, or when the library cannot read the node as an integer.
bool CXmlBase::NodeInt(HXMLNODE node, int& value) const { return node && m_api.NodeGetInt(node, &value); }

// True for empty text and for text made only of U+0020 spaces; tabs and other blanks do not count.
bool IsBlankText(std::u16string_view text) { return text.find_first_not_of(u' ') == std::u16string_view::npos; }
