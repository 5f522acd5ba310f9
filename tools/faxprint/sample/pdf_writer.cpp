// The hand-made PDF file's objects and cross-reference table.
#include "pdf_writer.h"

#include <cstdio>
#include <stdexcept>

namespace faxprint::sample {

int PdfWriter::Reserve() {
  bodies_.emplace_back();
  return static_cast<int>(bodies_.size());
}

void PdfWriter::Set(int number, std::string body) { bodies_.at(static_cast<std::size_t>(number - 1)) = std::move(body); }

int PdfWriter::Add(std::string body) {
  int number = Reserve();
  Set(number, std::move(body));
  return number;
}

std::string PdfWriter::StreamBody(std::string_view data, std::string_view dictionary_entries) {
  std::string body = "<< /Length " + std::to_string(data.size());
  if (!dictionary_entries.empty()) body += " " + std::string(dictionary_entries);
  body += " >>\nstream\n";
  body += data;
  body += "\nendstream";
  return body;
}

std::string PdfWriter::Finish(int root, std::string_view trailer_entries) const {
  // The second line's bytes above 127 tell tools that the file is binary.
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    if (bodies_[i].empty()) throw std::logic_error("PDF object " + std::to_string(i + 1) + " was never set");
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
  }
  const std::size_t table_offset = file.size();
  // Each entry is exactly 20 bytes: ten digits, five digits, the kind, and
  // a two-byte end of line.
  file += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (std::size_t offset : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + std::to_string(root) + " 0 R";
  if (!trailer_entries.empty()) file += " " + std::string(trailer_entries);
  file += " >>\nstartxref\n" + std::to_string(table_offset) + "\n%%EOF\n";
  return file;
}

}  // namespace faxprint::sample
