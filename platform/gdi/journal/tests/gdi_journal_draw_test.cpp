// The journal's TEXT and PATH records: each field survives the round trip
// through a journal file, and a record whose counts or lengths do not fit
// its bytes is refused, at every cut and for every inflated count.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "gdi_journal_file.h"
#include "gdi_journal_format.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"

namespace {

using platform::gdi::Fill;
using platform::gdi::PathDraw;
using platform::gdi::TextDraw;
using platform::gdi::internal::DecodePayload;
using platform::gdi::internal::EncodePayload;
using platform::gdi::internal::JournalFileWriter;
using platform::gdi::internal::JournalRecord;
using platform::gdi::internal::ReadJournal;
using platform::gdi::internal::RecordType;

JournalRecord TextRecord() {
  JournalRecord record;
  record.type = RecordType::kText;
  record.text.face = u"DejaVu Sans Mono";
  record.text.size_px = 24;
  record.text.origin = {-5, 700};
  record.text.text = u"Fax \U0001F4E0 t\u00e9l\u00e9copie";
  record.text.color = RGB(10, 20, 30);
  return record;
}

JournalRecord PathRecord() {
  JournalRecord record;
  record.type = RecordType::kPath;
  PathDraw& draw = record.path;
  draw.path.MoveTo({16, 32});
  draw.path.LineTo({160, -48});
  draw.path.BezierTo({1, 2}, {3, 4}, {5, 6});
  draw.path.CloseFigure();
  draw.path.MoveTo({800, 800});
  draw.path.LineTo({900, 850});
  draw.operation = PathDraw::Operation::kStrokeAndFill;
  draw.line = {true, 2.5f, JOIN_BEVEL, ENDCAP_SQUARE};
  draw.pen_color = RGB(1, 2, 3);
  draw.brush.kind = Fill::Kind::kPattern;
  draw.brush.pattern = platform::gdi::Bitmap::Blank(BMF_1BPP, 8, 8, {RGB(0, 0, 0), RGB(255, 255, 255)});
  draw.brush.pattern.bits[4] = 0x5A;
  draw.winding = true;
  draw.mix = R2_XORPEN;
  return record;
}

JournalRecord Plain(RecordType type) {
  JournalRecord record;
  record.type = type;
  return record;
}

TEST(JournalDrawRecords, SurviveTheRoundTripThroughAJournalFile) {
  platform::testing::TempFolder folder;
  std::u16string path = platform::FromPath(folder.path() / "job.nvjl");
  JournalRecord document = Plain(RecordType::kDocument);
  document.document_name = u"Drawing";
  std::vector<JournalRecord> written = {document,           Plain(RecordType::kPage), TextRecord(), PathRecord(),
                                        Plain(RecordType::kEndPage), Plain(RecordType::kEnd)};
  {
    auto writer = JournalFileWriter::Create(path);
    ASSERT_TRUE(writer) << GetLastError();
    for (const JournalRecord& record : written) ASSERT_TRUE(writer->Append(record)) << GetLastError();
    ASSERT_TRUE(writer->Commit());
  }
  std::vector<JournalRecord> read;
  ASSERT_TRUE(ReadJournal(path, [&](const JournalRecord& record) {
    read.push_back(record);
    return TRUE;
  })) << GetLastError();
  ASSERT_EQ(read.size(), written.size());
  EXPECT_EQ(read[2].type, RecordType::kText);
  EXPECT_EQ(read[2].text, written[2].text);
  EXPECT_EQ(read[3].type, RecordType::kPath);
  EXPECT_EQ(read[3].path, written[3].path);
}

TEST(JournalDrawRecords, RefusesEveryCutOfTheirPayload) {
  for (const JournalRecord& record : {TextRecord(), PathRecord()}) {
    SCOPED_TRACE(static_cast<int>(record.type));
    auto payload = EncodePayload(record);
    ASSERT_TRUE(payload);
    ASSERT_TRUE(DecodePayload(static_cast<WORD>(record.type), *payload));
    for (std::size_t size = 0; size < payload->size(); ++size) {
      std::span<const BYTE> cut(payload->data(), size);
      EXPECT_FALSE(DecodePayload(static_cast<WORD>(record.type), cut)) << size;
    }
    std::vector<BYTE> longer = *payload;
    longer.push_back(0);
    EXPECT_FALSE(DecodePayload(static_cast<WORD>(record.type), longer));
  }
}

void PutU32(std::vector<BYTE>& bytes, std::size_t offset, DWORD value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST(JournalDrawRecords, RefusesCountsAndFieldsBeyondTheirLimits) {
  auto text = *EncodePayload(TextRecord());
  auto path = *EncodePayload(PathRecord());
  std::size_t face_units = TextRecord().text.face.size();
  std::size_t text_count = 4 + 2 * face_units + 16;
  // PATH: 4 + 4 width + 4 join + 4 cap + 4 pen, then the fill: kind, image
  // (format, width, height, 2 colours, byte count, 32 bytes), then figures.
  std::size_t fill = 20;
  std::size_t figures = fill + 1 + 4 * 3 + 4 + 8 + 4 + 32;
  std::size_t first_runs = figures + 4 + 8 + 4;
  std::size_t first_points = first_runs + 4 + 4;
  struct Case {
    const char* name;
    RecordType type;
    std::size_t offset;
    DWORD value;
    int bytes;
  };
  const Case cases[] = {
      {"face longer than a face name", RecordType::kText, 0, 32, 4},
      {"face count past the payload", RecordType::kText, 0, 0x7FFFFFFF, 4},
      {"unknown face", RecordType::kText, 4, 'X', 2},
      {"size zero", RecordType::kText, 4 + 2 * face_units, 0, 4},
      {"text count past the payload", RecordType::kText, text_count, 30000, 4},
      {"text count past its limit", RecordType::kText, text_count, 40000, 4},
      {"unknown operation", RecordType::kPath, 0, 3, 1},
      {"unknown flag", RecordType::kPath, 1, 0x07, 1},
      {"no ROP2", RecordType::kPath, 2, 0, 1},
      {"reserved byte", RecordType::kPath, 3, 1, 1},
      {"width not a number", RecordType::kPath, 4, 0x7FC00000, 4},
      {"join", RecordType::kPath, 8, 3, 4},
      {"end cap", RecordType::kPath, 12, 7, 4},
      {"fill kind", RecordType::kPath, fill, 3, 1},
      {"figure count past the payload", RecordType::kPath, figures, 0x10000000, 4},
      {"run count past the payload", RecordType::kPath, first_runs, 0xFFFFFFFF, 4},
      {"point count past the payload", RecordType::kPath, first_points, 0x01000000, 4},
      {"bezier points not in threes", RecordType::kPath, first_points + 4 + 8 + 4, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = c.type == RecordType::kText ? text : path;
    ASSERT_LE(c.offset + static_cast<std::size_t>(c.bytes), bytes.size());
    if (c.bytes == 4) {
      PutU32(bytes, c.offset, c.value);
    } else if (c.bytes == 2) {
      bytes[c.offset] = static_cast<BYTE>(c.value);
      bytes[c.offset + 1] = 0;
    } else {
      bytes[c.offset] = static_cast<BYTE>(c.value);
    }
    EXPECT_FALSE(DecodePayload(static_cast<WORD>(c.type), bytes));
  }
}

TEST(JournalDrawRecords, BelongInsideAPageOnly) {
  for (RecordType type : {RecordType::kText, RecordType::kPath}) {
    SCOPED_TRACE(static_cast<int>(type));
    platform::gdi::internal::JournalGrammar grammar;
    EXPECT_TRUE(grammar.Accept(RecordType::kDocument));
    EXPECT_FALSE(grammar.Accept(type));
    platform::gdi::internal::JournalGrammar in_page;
    EXPECT_TRUE(in_page.Accept(RecordType::kDocument));
    EXPECT_TRUE(in_page.Accept(RecordType::kPage));
    EXPECT_TRUE(in_page.Accept(type));
    EXPECT_TRUE(in_page.Accept(RecordType::kEndPage));
  }
}

}  // namespace
