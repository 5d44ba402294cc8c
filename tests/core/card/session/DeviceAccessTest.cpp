/*
 * Checks how a session opens, locks, reads, writes and releases a device, and what it reports when
 * a step fails. Most tests use NewDisk, whose calls go through script_: it records them in order
 * and can make the nth call of a kind fail with a chosen errno. A few build a TestSession directly
 * to meet the errors of real files. Failures are set before the call they should hit, and the pane
 * is often cleared after Open so that only the text of the step under test is compared. The trace
 * shows which steps of the release still ran.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "EngineTestBase.h"

namespace tk6200::test {
namespace {

// The code a log line shows for an error: the errno value on Linux, on Windows the Win32
// code that the system's own tools print.
unsigned Shown(unsigned linuxCode, unsigned windowsCode) {
#ifdef _WIN32
  (void)linuxCode;
  return windowsCode;
#else
  (void)windowsCode;
  return linuxCode;
#endif
}

std::string Hex(const char* format, unsigned linuxCode, unsigned windowsCode) {
  // Room for eight hex digits and the terminator; the format must take exactly one unsigned value.
  char text[16];
  std::snprintf(text, sizeof text, format, Shown(linuxCode, windowsCode));
  return text;
}

std::string Hex8(unsigned linuxCode, unsigned windowsCode) {
  return Hex("%08x", linuxCode, windowsCode);
}

constexpr const char* kAccessViolationTail =
    " Access violation\nProbable cause: Another program, such as Windows Explorer,\nis using the "
    "memory card.\n";

class DeviceAccessTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    image_ = dir_.File("plain.img");
    std::vector<uint8_t> bytes(64 * 512);
    // Every byte holds the number of its own sector, 0 to 63, so data read from the wrong place
    // shows at once. There is no file system in this image, and opening it does not need one.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 512);
    WriteBytes(image_, bytes);
  }
  std::string image_;
};

TEST_F(DeviceAccessTest, OpenWaitsAndLocksThenCloseRunsTheWayOutInOrder) {
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  EXPECT_TRUE(disk->IsLocked());
  EXPECT_TRUE(disk->Close());
  EXPECT_EQ(disk->Device(), nullptr);

  // The order matters: the flush comes while the lock is still held, and the unlock needs a handle
  // that is still open.
  EXPECT_EQ(script_->trace, (std::vector<std::string>{"Open rw", "Lock", "Dismount", "Eject",
                                                      "Flush", "Unlock", "Close"}));
  // The first pause belongs to Open, the second is the default wait for the flush during the
  // release.
  EXPECT_EQ(pauses_, (std::vector<int>{1000, 400}));
  EXPECT_EQ(Pane(), kPaneOpen + kPaneClose);
  // Destroying the closed session must add nothing: the log below holds the text of one close
  // only.
  disk.reset();
  EXPECT_EQ(LogFile(),
            "\n\nPlease wait!\n\n\nEject device hDiskW OK\n\nPlease remove disk/memory card!\n"
            "\nHH:MM:SS Please wait (flushing)400 ms\n");
}

TEST_F(DeviceAccessTest, OpenWithoutLockIsReadOnlyAndNeverUnlocks) {
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, false));
  EXPECT_FALSE(disk->IsLocked());
  disk->Close();
  // Without a lock the device is opened read-only, and the release has no Unlock step.
  EXPECT_EQ(script_->trace,
            (std::vector<std::string>{"Open ro", "Dismount", "Eject", "Flush", "Close"}));
}

TEST_F(DeviceAccessTest, FailedOpenNamesTheErrorAndKeepsNoHandle) {
  struct Case {
    int error;
    std::string message;
  };
  // EACCES, EPERM and EBUSY add the hint about another program using the card; the other errors
  // show their code alone.
  const std::vector<Case> cases = {
      {EACCES, "failed : " + Hex8(0x0d, 0x05) + kAccessViolationTail},
      {EPERM, "failed : " + Hex8(0x01, 0x01) + kAccessViolationTail},
      {EBUSY, "failed : " + Hex8(0x10, 0x20) + kAccessViolationTail},
      {ENOENT, "failed : " + Hex8(0x02, 0x02) + "\n"},
      {EROFS, "failed : " + Hex8(0x1e, 0x13) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    pane_.Clear();
    script_ = std::make_shared<DeviceScript>();
    script_->Fail(DeviceOp::Open, 1, c.error);
    auto disk = NewDisk();
    EXPECT_FALSE(disk->Open(image_, true));
    EXPECT_EQ(disk->Device(), nullptr);
    EXPECT_EQ(Pane(), kPaneOpen + "\nError: Open device hDisk \"" + image_ + "\" " + c.message);
    // Nothing was open, so the close logs nothing.
    disk.reset();
    EXPECT_EQ(Pane(), kPaneOpen + "\nError: Open device hDisk \"" + image_ + "\" " + c.message);
  }
}

TEST_F(DeviceAccessTest, MissingImageFailsWithItsOwnErrno) {
  // No script is involved here, so the error comes from really opening a missing file. Its code is
  // 2 both as errno and as Win32 code, so the text needs no Hex8.
  TestSession disk(&pane_);
  std::string missing = dir_.File("no-such.img");
  EXPECT_FALSE(disk.Open(missing, true));
  EXPECT_EQ(Pane(),
            kPaneOpen + "\nError: Open device hDisk \"" + missing + "\" failed : 00000002\n");
}

TEST_F(DeviceAccessTest, LockRefusedByAnotherProgramGoesOnUnlocked) {
  // EBUSY on the lock is not fatal: Open succeeds, but IsLocked stays false, and the release must
  // then leave out the unlock.
  script_->Fail(DeviceOp::Lock, 1, EBUSY);
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  EXPECT_NE(disk->Device(), nullptr);
  EXPECT_FALSE(disk->IsLocked());
  EXPECT_EQ(Pane(), kPaneOpen + "\nLocking device hDisk \"" + image_ +
                        "\" failed : " + Hex8(0x10, 0x20) + kAccessViolationTail);
  disk->Close();
  EXPECT_TRUE(script_->TraceOf("Unlock").empty());
  EXPECT_EQ(script_->TraceOf("Close").size(), 1u);
}

TEST_F(DeviceAccessTest, LockRefusedForAnotherReasonClosesAndFails) {
  // EAGAIN is taken as a lock held by another run of the program, and unlike EBUSY it ends the
  // open.
  script_->Fail(DeviceOp::Lock, 1, EAGAIN);
  auto disk = NewDisk();
  EXPECT_FALSE(disk->Open(image_, true));
  EXPECT_EQ(disk->Device(), nullptr);
  // The handle is closed without Dismount or Eject, so a card that another run is using is not
  // taken away from it.
  EXPECT_EQ(script_->trace, (std::vector<std::string>{"Open rw", "Lock", "Close"}));
  // A lock another run holds: the log line as before, then who holds the card.
  EXPECT_EQ(Pane(), kPaneOpen + "\nLocking device hDisk \"" + image_ +
                        "\" failed : 0000000b\nProbable cause: another run of this program is "
                        "using the memory card.\n");
  EXPECT_EQ(disk->Failure(), "The memory card " + image_ +
                                 " is in use by another run of this program: wait until it has "
                                 "finished, then try again.");
}

TEST_F(DeviceAccessTest, RealImageLockHeldElsewhereIsRefused) {
  // The holder stays open until the test ends, since closing it would give up the lock. Both
  // sessions write to the same pane, so the message is searched for and not compared whole.
  TestSession holder(&pane_);
  ASSERT_TRUE(holder.Open(image_, true));
  TestSession second(&pane_);
  EXPECT_FALSE(second.Open(image_, true));
  EXPECT_EQ(second.Device(), nullptr);
  EXPECT_NE(pane_.Text().find("\nLocking device hDisk \"" + image_ +
                              "\" failed : " + Hex8(0x0b, 0x21) + "\n"),
            std::string::npos)
      << pane_.Text();
}

TEST_F(DeviceAccessTest, FailedDismountSkipsEjectButStillReleases) {
  script_->Fail(DeviceOp::Dismount, 1, EBUSY);
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  EXPECT_TRUE(disk->Close());
  // Eject is left out after a failed dismount, but the flush, unlock and close still run, and
  // Close still returns true.
  EXPECT_EQ(script_->trace,
            (std::vector<std::string>{"Open rw", "Lock", "Dismount", "Flush", "Unlock", "Close"}));
  EXPECT_EQ(Pane(), kPaneOpen +
                        "Error: Dismount Volume FAILED (result: 0, error:" + Hex("%X", 0x10, 0x20) +
                        " hDisk:1234)!\n"
                        "\nError: Eject device failed (hDisk: 00001234)\n"
                        "Please remove disk/memory card!\nHH:MM:SS Please wait (flushing)400 ms");
}

TEST_F(DeviceAccessTest, FailedEjectIsLoggedAndCloseGoesOn) {
  script_->Fail(DeviceOp::Eject, 1, EIO);
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  disk->Close();
  EXPECT_EQ(Pane(), kPaneOpen +
                        "Error: Eject Media FAILED (result: 0, hDisk:" + Hex("%X", 0x05, 0x1b) +
                        ")!\n"
                        "\nError: Eject device failed (hDisk: 00001234)\n"
                        "Please remove disk/memory card!\nHH:MM:SS Please wait (flushing)400 ms");
  // Even after a failed eject the handle is closed exactly once.
  EXPECT_EQ(script_->TraceOf("Close").size(), 1u);
}

TEST_F(DeviceAccessTest, FailedUnlockIsLoggedAndTheHandleStillCloses) {
  struct Case {
    int error;
    std::string message;
  };
  const std::vector<Case> cases = {
      {EACCES,
       "\nError: Unlocking device hDisk failed : " + Hex8(0x0d, 0x05) + kAccessViolationTail},
      {EINVAL, "\nError: Unlocking device hDisk failed : " + Hex8(0x16, 0x57) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    pane_.Clear();
    script_ = std::make_shared<DeviceScript>();
    script_->Fail(DeviceOp::Unlock, 1, c.error);
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Open(image_, true));
    // ReleaseHandle returns true although the unlock failed, because the close that follows
    // succeeds. Called by itself it prints no dismount or eject text, which leaves just the flush
    // wait and the unlock error.
    EXPECT_TRUE(disk->ReleaseHandle());
    EXPECT_EQ(Pane(), kPaneOpen + "\nHH:MM:SS Please wait (flushing)400 ms" + c.message);
    EXPECT_EQ(script_->trace.back(), "Close");
    EXPECT_EQ(disk->Device(), nullptr);
  }
}

TEST_F(DeviceAccessTest, ReleaseHandleReportsAFailedCloseAndNothingWithoutAHandle) {
  auto disk = NewDisk();
  // With nothing open, ReleaseHandle returns false while Close returns true; neither prints or
  // waits.
  EXPECT_FALSE(disk->ReleaseHandle());
  EXPECT_TRUE(disk->Close());
  EXPECT_EQ(pane_.Text(), "");
  EXPECT_TRUE(pauses_.empty());

  script_->Fail(DeviceOp::Close, 1, EIO);
  ASSERT_TRUE(disk->Open(image_, true));
  EXPECT_FALSE(disk->ReleaseHandle());
  // The handle is dropped even when closing it failed, so it cannot be used or closed a second
  // time.
  EXPECT_EQ(disk->Device(), nullptr);
}

TEST_F(DeviceAccessTest, FlushWaitComesFromTheEnvironmentWithinItsRange) {
  struct Case {
    const char* value;
    int wait;
  };
  // A value that is out of range or not a number is not clamped to a limit but replaced by the
  // default: 90000, 0 and x all give 400.
  for (Case c : {Case{"250", 250}, Case{"90000", 400}, Case{"0", 400}, Case{"x", 400}}) {
    SCOPED_TRACE(c.value);
    ::setenv("TK6200_FLUSH_SLEEP", c.value, 1);
    pane_.Clear();
    pauses_.clear();
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Open(image_, true));
    disk->ReleaseHandle();
    EXPECT_EQ(pauses_, (std::vector<int>{1000, c.wait}));
    EXPECT_EQ(Pane(),
              kPaneOpen + "\nHH:MM:SS Please wait (flushing)" + std::to_string(c.wait) + " ms");
  }
}

TEST_F(DeviceAccessTest, DestructionClosesOnceAndAfterAnExplicitCloseRepeatsNothing) {
  {
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Open(image_, true));
  }
  EXPECT_EQ(script_->TraceOf("Close").size(), 1u);
  {
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Open(image_, true));
    disk->Close();
    // The pane is emptied after the explicit close, so any text from the destructor would show up
    // below.
    pane_.Clear();
  }
  // Both sessions share one script, so the count goes from one to two; a repeated close would make
  // it three.
  EXPECT_EQ(script_->TraceOf("Close").size(), 2u);
  EXPECT_EQ(pane_.Text(), "");
}

TEST_F(DeviceAccessTest, SectorsRoundTripAtTheirByteOffsets) {
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  std::vector<uint8_t> two(1024);
  // The buffer spans sectors 5 and 6, so its first byte is 5 and its last is 6.
  ASSERT_EQ(disk->ReadSectors(5, 2, two.data()), 0);
  EXPECT_EQ(two[0], 5);
  EXPECT_EQ(two[1023], 6);

  // A buffer that is not aligned still works (the engine bounces it).
  std::vector<uint8_t> raw(1024 + 1);
  uint8_t* odd = raw.data() + 1;
  std::memset(odd, 0xAB, 1024);
  ASSERT_EQ(disk->WriteSectors(7, 2, odd), 0);
  // The buffer is zeroed between write and read, so the 0xAB bytes checked next must come from the
  // device.
  std::memset(odd, 0, 1024);
  ASSERT_EQ(disk->ReadSectors(7, 2, odd), 0);
  EXPECT_EQ(odd[0], 0xAB);
  EXPECT_EQ(odd[1023], 0xAB);
  disk->Close();

  std::vector<uint8_t> file = ReadBytes(image_);
  // The bytes just before sector 7 and just after sector 8 keep their old values 6 and 9, which
  // proves that the write touched its two sectors only.
  EXPECT_EQ(file[7 * 512 - 1], 6);
  EXPECT_EQ(file[7 * 512], 0xAB);
  EXPECT_EQ(file[9 * 512 - 1], 0xAB);
  EXPECT_EQ(file[9 * 512], 9);
  // Both sectors go out in a single write at byte 3584.
  EXPECT_EQ(script_->writeOffsets, (std::vector<int64_t>{7 * 512}));
}

TEST_F(DeviceAccessTest, SectorFailuresGiveTheirStatusAndMessage) {
  struct Case {
    bool write;
    DeviceOp op;
    int error;
    // Bytes transferred before the failure. One sector of the two gets through, and the messages
    // report it as 512.
    size_t done;
    uint16_t status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {false, DeviceOp::Read, EIO, 512, 2,
       "\nPC_read_sectors: Read failed at 512: 0x" + Hex8(0x05, 0x1b) + "\n"},
      {true, DeviceOp::Write, ENOSPC, 512, 2,
       // The number alone does not say that the disk under the image is full.
       "\nPC_write_sectors: Write failed at sector: 7 count:2 length:512: 0x" + Hex8(0x1c, 0x70) +
           " \nThe disk that holds the card image is full (" + std::strerror(ENOSPC) +
           "): free space on that disk and try again.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    script_ = std::make_shared<DeviceScript>();
    script_->Fail(c.op, 1, c.error, c.done);
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Open(image_, true));
    pane_.Clear();
    std::vector<uint8_t> buffer(1024);
    uint16_t status =
        c.write ? disk->WriteSectors(7, 2, buffer.data()) : disk->ReadSectors(7, 2, buffer.data());
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(pane_.Text(), c.message);
    // The handle stays open for the caller to decide.
    EXPECT_NE(disk->Device(), nullptr);
  }
}

TEST_F(DeviceAccessTest, SectorCallsWithoutAHandleFailToPosition) {
  TestSession disk(&pane_);
  std::vector<uint8_t> buffer(512);
  EXPECT_EQ(disk.ReadSectors(0, 1, buffer.data()), 1);
  EXPECT_EQ(disk.WriteSectors(0, 1, buffer.data()), 1);
  // Status 1 with a seek message stands for a call without a handle; a transfer that fails on an
  // open device gives 2.
  EXPECT_EQ(pane_.Text(), "\nPC_read_sectors: Seek failed: 0x" + Hex8(0x09, 0x06) +
                              "\n"
                              "\nPC_write_sectors: Seek failed: 0x" +
                              Hex8(0x09, 0x06) + "\n");
}

TEST_F(DeviceAccessTest, ReadingPastTheEndOfTheImageFails) {
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(image_, true));
  pane_.Clear();
  std::vector<uint8_t> buffer(1024);
  // The image ends with sector 63, so only the first of the two sectors can be read. The short
  // read is reported like a device error, with the 512 bytes that did arrive.
  EXPECT_EQ(disk->ReadSectors(63, 2, buffer.data()), 2);
  EXPECT_EQ(pane_.Text(), "\nPC_read_sectors: Read failed at 512: 0x" + Hex8(0x05, 0x1b) + "\n");
}

TEST_F(DeviceAccessTest, SectorsBeyondFourGibibytesAddressTheRightPlace) {
  std::string big = dir_.File("big.img");
  int fd = ::open(big.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  constexpr uint64_t kSize = 5ull << 30;
  // Extending the file this way leaves a hole, so 5 GiB need hardly any disk space where sparse
  // files are supported. Where the size is refused, the test is skipped.
  if (::ftruncate(fd, static_cast<off_t>(kSize)) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no room for a sparse 5 GiB image";
  }
  ::close(fd);
  // 0x00900000 * 512 is 4831838208. A byte offset cut to 32 bits would land at 536870912 instead,
  // half a GiB into the file.
  constexpr uint32_t kSector = 0x00900000;  // 4.5 GiB
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Open(big, true));
  std::vector<uint8_t> sector(512, 0x5A);
  ASSERT_EQ(disk->WriteSectors(kSector, 1, sector.data()), 0);
  std::vector<uint8_t> back(512);
  ASSERT_EQ(disk->ReadSectors(kSector, 1, back.data()), 0);
  EXPECT_EQ(back, sector);
  disk->Close();
  EXPECT_EQ(script_->writeOffsets, (std::vector<int64_t>{int64_t{kSector} * 512}));

  fd = ::open(big.c_str(), O_RDONLY);
  uint8_t at[2] = {};
  // The read starts one byte before the sector: the first byte must still be 0 from the hole, the
  // second is the first byte written.
  ASSERT_EQ(::pread(fd, at, 2, static_cast<off_t>(uint64_t{kSector} * 512 - 1)), 2);
  ::close(fd);
  EXPECT_EQ(at[0], 0);
  EXPECT_EQ(at[1], 0x5A);
}

TEST_F(DeviceAccessTest, LongPathsAreLoggedWhole) {
  std::string longPath = dir_.File(std::string(600, 'x') + ".img");
  // The scripted error makes Open report the path; a message buffer of fixed size could cut off
  // the 600-character name or the error code behind it.
  script_->Fail(DeviceOp::Open, 1, ENOENT);
  auto disk = NewDisk();
  EXPECT_FALSE(disk->Open(longPath, true));
  EXPECT_EQ(Pane(),
            kPaneOpen + "\nError: Open device hDisk \"" + longPath + "\" failed : 00000002\n");
}

}  // namespace
}  // namespace tk6200::test
