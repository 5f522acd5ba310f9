# The job stream parser's sources (relative to tools/pjldump): the library
# pjl_parser and the fuzz project (fuzz/) both compile them.
set(PJL_STREAM_SOURCES
  src/pjl_stream_parser.cpp
  src/pjl_set_line.cpp
  src/parsed_job.cpp
  src/pjl_words.cpp
  src/line_escape.cpp)
