#include "module_image.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <string>
#include <system_error>
#include <vector>

namespace platform::internal {

std::recursive_mutex& LoaderLock() {
  // Never destroyed: libraries may still be freed by static destructors.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

HMODULE ModuleOfAddress(const void* address) {
  if (!address) return nullptr;
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE MainProgramModule() {
  // The program headers the kernel mapped for the program lie inside its image.
  return ModuleOfAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

bool IsLoadedModule(HMODULE module) { return module && ModuleOfAddress(module) == module; }

std::optional<std::filesystem::path> ModuleFilePath(HMODULE module) {
  if (!IsLoadedModule(module)) return std::nullopt;
  std::error_code ec;
  if (module == MainProgramModule()) {
    // The loader knows the program only by the argv[0] it was started with.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return program;
  }
  Dl_info info{};
  if (dladdr(module, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::nullopt;
  std::filesystem::path path(info.dli_fname);
  // Libraries found through a relative search path keep the relative name.
  if (path.is_relative()) path = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  return path;
}

HMODULE ModuleOfLoaderHandle(void* loader_handle) {
  link_map* map = nullptr;
  if (!loader_handle || dlinfo(loader_handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  // The module's dynamic section is part of its image.
  return ModuleOfAddress(map->l_ld);
}

void* FindOwnExport(void* loader_handle, HMODULE module, const char* name) {
  if (!loader_handle || !name) return nullptr;
  // dlsym also searches the module's dependencies; Windows finds only the
  // module's own exports, so a hit elsewhere is no hit.
  void* address = dlsym(loader_handle, name);
  if (!address || ModuleOfAddress(address) != module) return nullptr;
  return address;
}

ModuleExports::ModuleExports(HMODULE module) : module_(module) {
  if (module == MainProgramModule()) {
    handle_ = dlopen(nullptr, RTLD_LAZY);
    return;
  }
  // RTLD_NOLOAD takes a reference on the mapped module and never loads one.
  if (auto path = ModuleFilePath(module)) handle_ = dlopen(path->c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle_ && ModuleOfLoaderHandle(handle_) != module) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

ModuleExports::~ModuleExports() {
  if (handle_) dlclose(handle_);
}

namespace {

struct LoadedImage {
  std::filesystem::path path;
  const void* inside = nullptr;  // an address within the image
};

int CollectImage(dl_phdr_info* info, std::size_t, void* data) {
  auto* images = static_cast<std::vector<LoadedImage>*>(data);
  // The program has no name here and the vDSO no path; neither is a file.
  std::string_view name = info->dlpi_name ? info->dlpi_name : "";
  if (name.find('/') == std::string_view::npos) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      images->push_back({std::filesystem::path(name),
                         reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr)});
      break;
    }
  }
  return 0;
}

// Every module mapped now, the main program first.
std::vector<std::pair<HMODULE, std::filesystem::path>> LoadedModules() {
  std::vector<std::pair<HMODULE, std::filesystem::path>> modules;
  HMODULE program = MainProgramModule();
  if (auto path = ModuleFilePath(program)) modules.emplace_back(program, *path);

  // dladdr takes the loader's own lock, so it runs after the walk, not inside it.
  std::vector<LoadedImage> images;
  dl_iterate_phdr(CollectImage, &images);
  for (const LoadedImage& image : images) {
    HMODULE module = ModuleOfAddress(image.inside);
    if (!module || module == program) continue;
    if (auto path = ModuleFilePath(module)) modules.emplace_back(module, *path);
  }
  return modules;
}

}  // namespace

std::optional<HMODULE> FindLoadedModule(const ModuleFileName& name) {
  std::error_code ec;
  std::filesystem::path wanted;
  if (name.has_folder) {
    wanted = std::filesystem::canonical(name.path, ec);
    if (ec) return std::nullopt;
  }
  for (const auto& [module, path] : LoadedModules()) {
    if (name.has_folder) {
      if (std::filesystem::canonical(path, ec) == wanted && !ec) return module;
    } else if (SameModuleFileName(path, name.path)) {
      return module;
    }
  }
  return std::nullopt;
}

}  // namespace platform::internal
