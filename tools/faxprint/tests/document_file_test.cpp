// Document files told apart by content first, then by a ".txt" name, and
// what each kind draws.
#include <gtest/gtest.h>

#include <fstream>

#include "document.h"
#include "sample_pdf.h"
#include "temp_folder.h"
#include "text_document.h"

namespace faxprint {
namespace {

enum class Kind { kBands, kBitmap, kText, kError };

TEST(DocumentFile, TellsKindsApartByContentThenByName) {
  platform::testing::TempFolder folder;
  struct Case {
    const char* name;
    const char* file_name;
    std::string content;
    Kind kind;
    const char* error;
  };
  const Case cases[] = {
      {"a PDF", "a.pdf", sample::MakeSamplePdf(1), Kind::kBands, ""},
      {"a PDF whatever its name", "a.txt", sample::MakeSamplePdf(1), Kind::kBands, ""},
      {"a PBM named as text", "b.txt", "P1 2 1 1 0\n", Kind::kBitmap, ""},
      {"text by its name", "c.txt", "Hello\n", Kind::kText, ""},
      {"text by its name in capitals", "d.TXT", "Hello\n", Kind::kText, ""},
      {"a broken PDF named as text is a broken PDF", "e.txt", "%PDF-1.4\n", Kind::kError, "not a readable PDF file"},
      {"a broken PBM", "f.pbm", "P4 5 5\n", Kind::kError, "f.pbm: "},
      {"no known kind", "g.doc", "Hello\n", Kind::kError, "g.doc: not a PDF, text (.txt), PBM or PNG file"},
      {"no name extension", "h", "Hello\n", Kind::kError, "not a PDF, text (.txt), PBM or PNG file"},
  };
  const DeviceFrame device{1600, 2100, 200, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.path() / c.file_name;
    std::ofstream(path, std::ios::binary) << c.content;
    auto read = ReadDocument(path);
    if (c.kind == Kind::kError) {
      EXPECT_EQ(read.document, nullptr);
      EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
      continue;
    }
    ASSERT_NE(read.document, nullptr) << read.error;
    std::vector<PageContent> pages;
    std::string error;
    ASSERT_TRUE(read.document->ForEachPage(device, [&](const PageContent& page) {
      pages.push_back(page);
      return true;
    }, error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].bitmap.has_value(), c.kind == Kind::kBitmap);
    EXPECT_EQ(static_cast<bool>(pages[0].bands), c.kind == Kind::kBands);
    EXPECT_EQ(pages[0].texts.empty(), c.kind != Kind::kText);
  }
}

TEST(DocumentFile, MissingFileIsNamed) {
  platform::testing::TempFolder folder;
  auto read = ReadDocument(folder.path() / "gone.pdf");
  EXPECT_EQ(read.document, nullptr);
  EXPECT_NE(read.error.find("gone.pdf: no such file"), std::string::npos) << read.error;
}

TEST(DocumentFile, RefusesATextFileOverItsLimitBeforeReadingIt) {
  platform::testing::TempFolder folder;
  const auto path = folder.path() / "huge.txt";
  std::ofstream(path, std::ios::binary) << "Hello\n";
  // Sparse: no disk and no time spent, but a size over the text limit.
  std::filesystem::resize_file(path, kLargestTextFileBytes + 1);
  auto read = ReadDocument(path);
  EXPECT_EQ(read.document, nullptr);
  EXPECT_NE(read.error.find("huge.txt: too large"), std::string::npos) << read.error;
}

TEST(TextDocument, DrawsEachLineInTheMonospacedFaceWithinTheMargins) {
  platform::testing::TempFolder folder;
  const auto path = folder.path() / "note.txt";
  // A byte-order mark, a byte that is not UTF-8, a tab and a form feed.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" "one\xFF\n\ttwo\fthree\n";
  auto read = ReadDocument(path);
  ASSERT_NE(read.document, nullptr) << read.error;
  const DeviceFrame device{1600, 2100, 200, 200};
  std::string error;
  auto frame = MeasureText(device, error);
  ASSERT_TRUE(frame) << error;
  EXPECT_EQ(frame->size_px, 28);  // 10 points at 200 dpi
  EXPECT_EQ(frame->left_px, 150);
  EXPECT_EQ(frame->top_px, 200);
  EXPECT_GT(frame->grid.columns, 60u);
  EXPECT_LE(static_cast<LONG>(frame->grid.columns) * frame->advance_px, 1600 - 2 * 150);
  EXPECT_LE(static_cast<LONG>(frame->grid.rows) * frame->line_px, 2100 - 2 * 200);

  std::vector<PageContent> pages;
  ASSERT_TRUE(read.document->ForEachPage(device, [&](const PageContent& page) {
    pages.push_back(page);
    return true;
  }, error)) << error;
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].texts.size(), 2u);
  ASSERT_EQ(pages[1].texts.size(), 1u);
  EXPECT_EQ(pages[0].texts[0].text, u"one\uFFFD");
  EXPECT_EQ(pages[0].texts[1].text, u"        two");
  EXPECT_EQ(pages[1].texts[0].text, u"three");
  for (const auto* text : {&pages[0].texts[0], &pages[0].texts[1], &pages[1].texts[0]}) {
    EXPECT_TRUE(text->IsValid());
    EXPECT_EQ(text->face, kTextFace);
    EXPECT_EQ(text->size_px, 28);
    EXPECT_EQ(text->origin.x, 150);
  }
  EXPECT_EQ(pages[0].texts[0].origin.y, 200 + frame->ascent_px);
  EXPECT_EQ(pages[0].texts[1].origin.y, 200 + frame->line_px + frame->ascent_px);
  EXPECT_EQ(pages[1].texts[0].origin.y, 200 + frame->ascent_px);
}

TEST(TextDocument, RefusesAPageWithNoRoomInsideItsMargins) {
  std::string error;
  EXPECT_FALSE(MeasureText(DeviceFrame{200, 2100, 200, 200}, error));
  EXPECT_NE(error.find("no room"), std::string::npos);
}

}  // namespace
}  // namespace faxprint
