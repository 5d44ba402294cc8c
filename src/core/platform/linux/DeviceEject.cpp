#include "platform/DeviceEject.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/LinuxBlockDevice.h"

namespace tk6200 {
namespace {

constexpr unsigned kLoopMajor = 7;

// Sends a six-byte SCSI command without data; 0, or EIO when the device reports a
// failed command.
int SendScsiCommand(int fd, unsigned char (&cdb)[6]) {
  unsigned char sense[32] = {};
  sg_io_hdr_t io{};
  io.interface_id = 'S';
  io.dxfer_direction = SG_DXFER_NONE;
  io.cmd_len = sizeof cdb;
  io.cmdp = cdb;
  io.mx_sb_len = sizeof sense;
  io.sbp = sense;
  io.timeout = 10000;  // milliseconds
  if (::ioctl(fd, SG_IO, &io) != 0) return errno;
  return (io.info & SG_INFO_OK_MASK) == SG_INFO_OK ? 0 : EIO;
}

int ScsiEject(int fd) {
  // The medium may be locked in; allow its removal first, whatever the answer.
  unsigned char allowRemoval[6] = {0x1E, 0, 0, 0, 0, 0};
  (void)SendScsiCommand(fd, allowRemoval);
  unsigned char startStopEject[6] = {0x1B, 0, 0, 0, 0x02, 0};  // LoEj=1, Start=0
  return SendScsiCommand(fd, startStopEject);
}

}  // namespace

std::string WholeDiskName(dev_t device, const SystemRoots& roots) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path link = fs::path(roots.sysfs) / "dev" / "block" /
                  (std::to_string(::major(device)) + ":" + std::to_string(::minor(device)));
  fs::path node = fs::canonical(link, ec);
  if (ec) return {};
  if (fs::exists(node / "partition", ec)) node = node.parent_path();
  return node.filename().string();
}

int EjectWholeDisk(dev_t device, const SystemRoots& roots) {
  if (::major(device) == kLoopMajor) return 0;
  std::string disk = WholeDiskName(device, roots);
  if (disk.empty()) return ENODEV;
  if (disk.rfind("loop", 0) == 0) return 0;  // a partition of a loop device
  std::string path = roots.dev + "/" + disk;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = 0;
  if (::ioctl(fd, CDROMEJECT, 0) != 0) rc = ScsiEject(fd);
  ::close(fd);
  return rc;
}

}  // namespace tk6200
