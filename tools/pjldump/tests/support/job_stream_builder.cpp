#include "job_stream_builder.h"

namespace pjldump::testing {

JobStreamBuilder& JobStreamBuilder::Begin() {
  Raw(kUel);
  return Line("@PJL ");
}

JobStreamBuilder& JobStreamBuilder::Line(std::string_view text) {
  Raw(text);
  return Raw("\r\n");
}

JobStreamBuilder& JobStreamBuilder::Page(std::string_view marker, std::span<const std::uint8_t> data) {
  Line("@PJL SET GDILENGTH = " + std::to_string(data.size()));
  Raw(marker);
  Raw(data);
  return Raw("]\r\n");
}

JobStreamBuilder& JobStreamBuilder::Raw(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

JobStreamBuilder& JobStreamBuilder::Raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

JobStreamBuilder& JobStreamBuilder::End() {
  Line("@PJL EOJ");
  return Raw(kUel);
}

SampleJob MakeSampleJob() {
  SampleJob job;
  job.tif_page = MakePattern(203, 97, 1);
  job.tif_bytes = WriteG4Tiff({job.tif_page});
  job.pic_page = MakePattern(130, 61, 5);
  job.mmr_bytes = MakeMmr(job.pic_page);

  const std::vector<std::string> header = {
      "@PJL ENTER LANGUAGE = GDIF", "@PJL SET FAXSERVERID=00000001", "@PJL JOB NAME = \"doc\"",
      "@PJL SET PAPERWIDTH = 203",  "@PJL SET PAPERLENGTH = 97",     "@PJL SET RESOLUTION  = 200",
      "@PJL SET FAXTXREPORT = ON",  "@PJL SET DIGEST=0a1b2c3d",
  };
  const std::vector<std::string> second_page = {
      "@PJL SET PAPERWIDTH=130",
      "@PJL SET PAPERLENGTH=61",
      "@PJL SET RESOLUTION = 400",
  };

  JobStreamBuilder builder;
  builder.Begin();
  job.lines.push_back("@PJL ");
  for (const auto& line : header) {
    builder.Line(line);
    job.lines.push_back(line);
  }
  builder.Page("TIFDATA[", job.tif_bytes);
  job.lines.push_back("@PJL SET GDILENGTH = " + std::to_string(job.tif_bytes.size()));
  for (const auto& line : second_page) {
    builder.Line(line);
    job.lines.push_back(line);
  }
  builder.Page("PICDATA[", job.mmr_bytes);
  job.lines.push_back("@PJL SET GDILENGTH = " + std::to_string(job.mmr_bytes.size()));
  builder.End();
  job.lines.push_back("@PJL EOJ");
  job.stream = builder.bytes();
  return job;
}

}  // namespace pjldump::testing
