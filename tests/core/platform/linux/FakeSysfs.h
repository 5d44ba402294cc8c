#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/PlatformTestSupport.h"
#include "platform/SystemRoots.h"

namespace tk6200::test {

// A made-up sysfs and /dev: removable and fixed disks, a reader with no card, optical
// drives, a loop device and a link to a disk that has gone.
class FakeSysfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dev_);
    // sysfs/block/<disk> are links into sysfs/devices, as the kernel lays them out.
    Disk("sda", "8:0", "0", {{"sda1", "8:1"}, {"sda2", "8:2"}});  // fixed
    Disk("sdb", "8:16", "1", {{"sdb1", "8:17"}, {"sdb2", "8:18"}});
    Disk("sdc", "8:32", "1", {});  // a card reader with no card
    Disk("mmcblk0", "179:0", "0", {{"mmcblk0p1", "179:1"}});
    Disk("sr0", "11:0", "1", {});  // optical drive
    Disk("sdd", "8:48", "1", {});  // optical drive known by its SCSI type only
    Disk("loop0", "7:0", "0", {{"loop0p1", "259:0"}});
    WriteFile(Sys("devices/virtual/sdd/device/type"), "5\n");
    std::filesystem::create_directories(Sys("devices/virtual/sdb/queue"));  // no partition: ignored
    std::filesystem::create_directories(Sys("devices/virtual/sdb/holders"));
    // A link to a disk that has gone is skipped, and the walk goes on past it.
    std::filesystem::create_symlink("../devices/virtual/gone", Sys("block/aaa"));
  }

  std::string Sys(const std::string& rel) const {
    return (std::filesystem::path(sysfs_) / rel).string();
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteText(path, text);
  }
  void Disk(const std::string& name, const std::string& devNumber, const std::string& removable,
            const std::vector<std::pair<std::string, std::string>>& partitions) {
    std::string node = Sys("devices/virtual/" + name);
    WriteFile(node + "/removable", removable + "\n");
    WriteFile(node + "/dev", devNumber + "\n");
    std::filesystem::create_directories(Sys("block"));
    std::filesystem::create_directories(Sys("dev/block"));
    std::filesystem::create_symlink("../devices/virtual/" + name, Sys("block/" + name));
    std::filesystem::create_symlink("../../devices/virtual/" + name, Sys("dev/block/" + devNumber));
    for (const auto& [part, number] : partitions) {
      WriteFile(node + "/" + part + "/partition", "1\n");
      WriteFile(node + "/" + part + "/dev", number + "\n");
      std::filesystem::create_symlink("../../devices/virtual/" + name + "/" + part,
                                      Sys("dev/block/" + number));
    }
  }
  SystemRoots Roots() const { return SystemRoots{sysfs_, dev_, ""}; }

  TempDir dir_;
  std::string sysfs_ = dir_.File("sys");
  std::string dev_ = dir_.File("dev");
};

}  // namespace tk6200::test
