// A file that the fuzz targets whose readers take a path write each input into: in a private folder
// made once per run and removed at exit, in memory where the system offers it (a save's flush to disk
// would cost more than the rest of an input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzFile {
 public:
  explicit FuzzFile(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string folder = (base / "veltrane_fuzz.XXXXXX").string();
    folder_ = mkdtemp(folder.data()) ? folder : std::string();
    path_ = folder_ + "/" + name;
  }
  ~FuzzFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Path() const { return path_; }
  // Replaces the file's contents with the input.
  void Write(const uint8_t* data, size_t size) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::string folder_;
  std::string path_;
};
