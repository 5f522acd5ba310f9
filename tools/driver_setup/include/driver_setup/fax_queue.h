// Fax queues on the driver: made as Add Printer makes them (the driver's
// printer events run and the queue gets the driver's default DEVMODE), and
// moved to another port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace driver_setup {

// AddFaxQueue adds queue `name` on port `port` with the fax driver, and
// stores the DEVMODE that the driver's configuration library builds for a
// new queue as its default. False with `error` set; a queue that was made
// but did not get its default DEVMODE is deleted again, with what the
// driver's printer events made for it.
bool AddFaxQueue(std::u16string_view name, std::u16string_view port, std::string& error);

// QueuePort answers the port of queue `name`; nullopt when there is no such
// queue (or it cannot be read).
std::optional<std::u16string> QueuePort(std::u16string_view name);

// SetQueuePort points queue `name` at `port`, keeping everything else of it.
bool SetQueuePort(std::u16string_view name, std::u16string_view port, std::string& error);

// The spooler's error in words for a message: "error 1801".
std::string ErrorText(unsigned error);

}  // namespace driver_setup
