# The reader's sources, relative to dorvisk/lrc: one list for the main
# build's lrc_reader and for the fuzz project, which compiles them itself.
set(LRC_READER_SOURCES
  src/lrc_file_layout.cpp
  src/lrc_font_check.cpp
  src/lrc_loader.cpp
  src/lrc_lookup.cpp
  src/lrc_path.cpp
  src/lrc_text_format.cpp
  src/lrc_version_text.cpp)
