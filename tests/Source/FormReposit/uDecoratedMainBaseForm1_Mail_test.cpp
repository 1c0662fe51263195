// The e-mail queue side of the report-list window: dated address folders,
// the jobs taken from the queue, the copies that are sent, the sweep.
#include "uDecoratedMainBaseForm1_Mail.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "DialogKit.h"
#include "SysUtils.h"
#include "uBaseFormSettings.h"

namespace fs = std::filesystem;

namespace {

class MailQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zkmail_XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so it needs the string's
    // own writable buffer. The slash is appended afterwards because the tests join names to Dir
    // directly.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern + "/";
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Creates the parent folders as needed and writes a real file, because the queue functions check
  // the disk.
  std::string File(const std::string& name) {
    const std::string path = Dir + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << name;
    return path;
  }
  // The cast is unchecked: it relies on the list carrying a TStringObject beside each address, as
  // TakeQueuedAddresses and BuildSendFileLists fill it.
  static std::string ObjectText(const TStringList& list, int i) {
    return static_cast<const TStringObject*>(list.Objects(i))->Text;
  }

  std::string Dir;
  TFilesForEMail Queue;
  const TDateTime Day = EncodeDate(2024, 3, 5);
};

TEST(AddressDateFolder, NamesTheAddressAndTheDay) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(AddressDateFolder("/send/", "a@b.ru", day), "/send/a@b.ru/2024-03-05");
  // Spaces around the address are trimmed, the colon becomes an underscore to suit a folder name,
  // and the missing slash after the root is supplied. An empty address simply drops its folder
  // level.
  EXPECT_EQ(AddressDateFolder("/send", " x:y@b.ru ", day), "/send/x_y@b.ru/2024-03-05");
  EXPECT_EQ(AddressDateFolder("/send/", "", day), "/send/2024-03-05");
}

TEST_F(MailQueue, TakesTheExistingFilesOfEachAddress) {
  const std::string a1 = File("a/1 отчет.xlsx"), a2 = File("a/2.xlsx"), b1 = File("b/1.xlsx");
  Queue.AddFile("a@x.ru", a1);
  Queue.AddFile("a@x.ru", a2);
  Queue.AddFile("b@x.ru", b1);
  Queue.AddFile("c@x.ru", Dir + "gone.xlsx");
  fs::remove(a2);
  TStringList taken;
  TakeQueuedAddresses(Queue, taken);
  ASSERT_EQ(taken.Count(), 2);
  EXPECT_EQ(taken[0], "a@x.ru");
  EXPECT_EQ(ObjectText(taken, 0), "\"" + a1 + "\"");
  EXPECT_EQ(taken[1], "b@x.ru");
  EXPECT_EQ(Queue.GetCount(), 3);  // taking changes nothing in the queue
}

TEST_F(MailQueue, AttachmentsAreCopiesInTheDatedFolder) {
  const std::string a1 = File("send/a@x.ru/2024-03-05/1 отчет.xlsx");
  Queue.AddFile("a@x.ru", a1);
  TStringList taken, attachments;
  TakeQueuedAddresses(Queue, taken);
  // The copy's path is built from the temporary root, the address, the day and the file name.
  // Later steps can work on the copy without touching the queued original.
  BuildSendFileLists(taken, Dir + "temp", Day, attachments);
  ASSERT_EQ(attachments.Count(), 1);
  const std::string copy = Dir + "temp/a@x.ru/2024-03-05/1 отчет.xlsx";
  EXPECT_EQ(ObjectText(attachments, 0), "\"" + copy + "\"");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(a1));  // the original stays
}

TEST_F(MailQueue, SweepDropsAddressesWhoseFilesAllVanished) {
  const std::string kept = File("k.xlsx");
  Queue.AddFile("a@x.ru", Dir + "gone1.xlsx");
  Queue.AddFile("b@x.ru", kept);
  // One surviving file is enough to keep an address in the queue, even when another file of the
  // same address is gone.
  Queue.AddFile("b@x.ru", Dir + "gone2.xlsx");
  Queue.AddFile("c@x.ru", Dir + "gone3.xlsx");
  SweepQueue(Queue);
  ASSERT_EQ(Queue.GetCount(), 1);
  EXPECT_EQ(Queue.GetAddress(0), "b@x.ru");
}

TEST_F(MailQueue, RemovingAndDeleting) {
  const std::string a = File("a.xlsx"), b = File("b.xlsx");
  Queue.AddFile("a@x.ru", a);
  Queue.AddFile("B@x.ru", b);
  // Addresses are matched without regard to case. Removing an address leaves its file on disk,
  // while DeleteQueuedFiles empties the queue and erases the files as well.
  RemoveQueuedAddresses(Queue, {"b@X.ru"});
  ASSERT_EQ(Queue.GetCount(), 1);
  EXPECT_TRUE(fs::exists(b));
  DeleteQueuedFiles(Queue);
  EXPECT_EQ(Queue.GetCount(), 0);
  EXPECT_FALSE(fs::exists(a));
}

TEST_F(MailQueue, QueueLinesListAddressesWithTheirFiles) {
  // These paths do not exist, and the listing still shows them: unlike taking and sweeping, it
  // does not look at the disk. The result is a blank line, the address line and two file lines.
  Queue.AddFile("a@x.ru", "/r/1.xlsx");
  Queue.AddFile("a@x.ru", "/r/2.xlsx");
  TStringList lines;
  QueueLines(Queue, lines);
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines[0], "");
  EXPECT_NE(lines[1].find("a@x.ru"), std::string::npos);
  EXPECT_EQ(lines[2], "/r/1.xlsx");
  EXPECT_EQ(lines[3], "/r/2.xlsx");
}

}  // namespace
