// A PDF file written by hand: numbered objects, streams with their length,
// the cross-reference table of byte offsets and the trailer. Enough for the
// sample document and for test files; no PDF library involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace faxprint::sample {

class PdfWriter {
 public:
  // Reserve answers the next object number (from 1) for an object set later,
  // so that objects can point at each other before both are written.
  int Reserve();
  // Set gives a reserved object its body (what goes between "obj" and "endobj").
  void Set(int number, std::string body);
  // Add reserves and sets in one.
  int Add(std::string body);
  // StreamBody answers a stream object's body: the dictionary with /Length
  // (and `dictionary_entries`), then the data.
  static std::string StreamBody(std::string_view data, std::string_view dictionary_entries = {});
  // Finish answers the whole file: header, objects, cross-reference table,
  // trailer (/Size, /Root and `trailer_entries`) and the end marker. Every
  // reserved object must have been set.
  std::string Finish(int root, std::string_view trailer_entries = {}) const;

 private:
  std::vector<std::string> bodies_;
};

}  // namespace faxprint::sample
