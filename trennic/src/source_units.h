// The source units that error lines of the log name, one for each part of
// the library: start-up and the operation table, documents, connections and
// the XML stream. An error line reads "<unit>(<line>) : ...".
#pragma once

namespace trennic {

inline constexpr char kUnitHttpXml[] = "httpxml.cpp";
inline constexpr char kUnitQelCmd[] = "qelcmd.cpp";
inline constexpr char kUnitQelNet[] = "qelnet.cpp";
inline constexpr char kUnitMemXFile[] = "memxfile.cpp";

}  // namespace trennic
