// rescomp OUTPUT.cpp DEPFILE TEXT...: compiles a module's resource texts into
// a source that registers them with the module (README.md).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resource_writer.h"
#include "script_parser.h"
#include "source_writer.h"

namespace {

// Writes a file whole, beside its place first, so a failed build never leaves
// half a source behind.
bool WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(content.data(), static_cast<std::streamsize>(content.size()))) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: rescomp OUTPUT.cpp DEPFILE TEXT...\n");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path depfile = argv[2];
  std::vector<std::filesystem::path> texts(argv + 3, argv + argc);
  try {
    rescomp::ResourceScript script;
    for (const auto& text : texts) rescomp::ParseResourceText(text, script);
    std::vector<rescomp::CompiledResource> resources = rescomp::CompileResources(script);
    if (!WriteFile(output, rescomp::ResourceSource(resources, texts)) ||
        !WriteFile(depfile, rescomp::DependencyFile(std::filesystem::absolute(output), script.inputs))) {
      std::fprintf(stderr, "rescomp: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const rescomp::ScriptError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
