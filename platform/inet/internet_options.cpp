// InternetOptions: which field each option number sets.
#include "internet_options.h"

#include <cstddef>

namespace platform::inet {
namespace {

struct OptionRow {
  DWORD option;
  DWORD InternetOptions::*field;
};

constexpr OptionRow kOptionRows[] = {
    {INTERNET_OPTION_CONNECT_TIMEOUT, &InternetOptions::connect_timeout_ms},
    {INTERNET_OPTION_CONNECT_RETRIES, &InternetOptions::connect_retries},
    {INTERNET_OPTION_SEND_TIMEOUT, &InternetOptions::send_timeout_ms},
    {INTERNET_OPTION_RECEIVE_TIMEOUT, &InternetOptions::receive_timeout_ms},
    {INTERNET_OPTION_DATA_SEND_TIMEOUT, &InternetOptions::data_send_timeout_ms},
    {INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &InternetOptions::data_receive_timeout_ms},
    {INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES, &InternetOptions::max_answer_bytes},
    {INTERNET_OPTION_NORVANE_REQUEST_DEADLINE, &InternetOptions::request_deadline_ms},
};

}  // namespace

DWORD* OptionField(InternetOptions& options, DWORD option) {
  for (const auto& row : kOptionRows) {
    if (row.option == option) return &(options.*row.field);
  }
  return nullptr;
}

std::optional<std::chrono::milliseconds> TimeLimit(DWORD value_ms) {
  if (value_ms == 0 || value_ms == 0xFFFFFFFFu) return std::nullopt;
  return std::chrono::milliseconds(value_ms);
}

}  // namespace platform::inet
