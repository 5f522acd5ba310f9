// The sample PDF's objects: catalog, page tree, the standard Helvetica font
// (no font program embedded: every PDF reader has it) and a page with its
// content stream per page.
#include "sample_pdf.h"

#include <cstdio>

#include "pdf_writer.h"

namespace faxprint::sample {
namespace {

// "x y w h re f": a box filled, in the PDF's coordinates (origin bottom left).
std::string FilledBox(const BoxPt& box) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g re f\n", box.left, kPageHeightPt - box.bottom, box.right - box.left,
                box.bottom - box.top);
  return text;
}

std::string PageContent(int page, int pages) {
  std::string content = "0 g\n" + FilledBox(kBlackBox);
  for (std::size_t i = 0; i < kRampGreys.size(); ++i) {
    char grey[32];
    std::snprintf(grey, sizeof grey, "%g g\n", kRampGreys[i]);
    content += grey + FilledBox(RampStep(i));
  }
  char text[160];
  std::snprintf(text, sizeof text, "0 g\nBT /F1 %g Tf %g %g Td (Norvane fax sample, page %d of %d) Tj ET\n", kTextSizePt,
                kTextLeftPt, kPageHeightPt - kTextBaselinePt, page, pages);
  return content + text;
}

}  // namespace

std::string MakeSamplePdf(int pages) {
  if (pages < 1) pages = 1;
  PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  char media_box[64];
  std::snprintf(media_box, sizeof media_box, "[0 0 %g %g]", kPageWidthPt, kPageHeightPt);
  for (int page = 1; page <= pages; ++page) {
    const int content = pdf.Add(PdfWriter::StreamBody(PageContent(page, pages)));
    const int page_object = pdf.Add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox " + media_box +
                                    " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> /Contents " +
                                    std::to_string(content) + " 0 R >>");
    kids += (kids.empty() ? "" : " ") + std::to_string(page_object) + " 0 R";
  }
  pdf.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  return pdf.Finish(catalog);
}

}  // namespace faxprint::sample
