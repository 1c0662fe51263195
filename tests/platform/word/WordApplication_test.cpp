// The word processor's replacement of texts with what client data holds:
// control characters, line breaks, markup and bytes that are not UTF-8. The
// saved document must stay well-formed XML.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "System.h"
#include "WordApplication.h"

namespace fs = std::filesystem;

namespace {

// Both placeholders stand in one text element, so a line break put in for the first splits the
// element that holds the second.
const char* const Document =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
    "<w:p><w:r><w:t>Клиент: [NAME], адрес: [ADR]</w:t></w:r></w:p>"
    "</w:body></w:document>";

// Gives each test a folder of its own with template.docx, an archive holding nothing but the
// document part. Tests save beside it and read the result back with Part.
class WordApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; leftovers under the same
    // name are cleared before use.
    Dir = fs::temp_directory_path() / ("zk_word_" + std::to_string(getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    int error = 0;
    zip_t* zip = zip_open((Dir / "template.docx").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it,
    // so it must live until zip_close. Document is static and does.
    zip_source_t* source = zip_source_buffer(zip, Document, std::strlen(Document), 0);
    ASSERT_GE(zip_file_add(zip, "word/document.xml", source, 0), 0);
    // The archive is written only on closing, so write errors show up here.
    ASSERT_EQ(zip_close(zip), 0);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // The document part of a saved file.
  std::string Part(const fs::path& File) {
    int error = 0;
    zip_t* zip = zip_open(File.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    zip_stat_t stat;
    zip_stat(zip, "word/document.xml", 0, &stat);
    // The size from zip_stat is the uncompressed one, so a single read can fill the string.
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen(zip, "word/document.xml", 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    zip_close(zip);
    return data;
  }

  fs::path Dir;
};

TEST_F(WordApplicationTest, ControlCharactersAreDroppedAndLineBreaksBecomeBreaksOfTheDocument) {
  TWordApplication word;
  ASSERT_TRUE(word.AddDocument((Dir / "template.docx").string()));
  // \x01 and \x1b vanish, \v becomes a break, and < and & are escaped. The returned 1 counts
  // replaced placeholders.
  EXPECT_EQ(word.ReplaceAll("[NAME]", std::string("Иванов\x01Иван\vПетрович\x1b<b>&")), 1);
  // \r\n gives one break, not two, and \x7f vanishes. \xff and \xfe are not UTF-8, so each becomes
  // the replacement character, bytes EF BF BD.
  EXPECT_EQ(word.ReplaceAll("[ADR]", std::string("ул. Ленина\r\nд. 5\x7f\xff\xfe")), 1);
  word.SaveAs((Dir / "out.docx").string());
  const std::string xml = Part(Dir / "out.docx");
  EXPECT_EQ(xml.find("&#"), std::string::npos) << xml;  // XML forbids such references
  // The cast matters where char is signed: the bytes of Cyrillic letters would be negative and
  // count as below 0x20.
  for (char c : xml) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') << xml;
  EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">Клиент: ИвановИван</w:t><w:br/>"
                     "<w:t xml:space=\"preserve\">Петрович&lt;b&gt;&amp;, адрес: ул. Ленина</w:t><w:br/>"
                     "<w:t xml:space=\"preserve\">д. 5\xef\xbf\xbd\xef\xbf\xbd</w:t>"),
            std::string::npos)
      << xml;
}

TEST_F(WordApplicationTest, ALineBreakInOneReplacementLeavesTheNextPlaceholderFound) {
  TWordApplication word;
  ASSERT_TRUE(word.AddDocument((Dir / "template.docx").string()));
  // Two breaks make three text elements, and [ADR] ends up in the last, after "c".
  EXPECT_EQ(word.ReplaceAll("[NAME]", "a\nb\nc"), 1);
  EXPECT_EQ(word.ReplaceAll("[ADR]", "x"), 1);
  word.SaveAs((Dir / "out.docx").string());
  const std::string xml = Part(Dir / "out.docx");
  EXPECT_NE(xml.find("Клиент: a</w:t><w:br/><w:t xml:space=\"preserve\">b</w:t><w:br/>"
                     "<w:t xml:space=\"preserve\">c, адрес: x</w:t>"),
            std::string::npos)
      << xml;
}

}  // namespace

namespace {

// A full disk is told with the system's own reason. The disk is a tiny
// file system of the test's own (mounting needs the right to; else skipped).
TEST_F(WordApplicationTest, AFullDiskIsToldWithTheSystemsReason) {
  const fs::path disk = Dir / "disk";
  fs::create_directories(disk);
  // A non-zero status means that the mount failed, and the test is then skipped.
  if (std::system(("mount -t tmpfs -o size=8k tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no right to mount a small file system";
  // Eight blocks of 1 KiB use up the whole 8 KiB, leaving no room for the document.
  std::system(("dd if=/dev/zero of='" + (disk / "fill").string() + "' bs=1k count=8 2>/dev/null").c_str());
  TWordApplication word;
  ASSERT_TRUE(word.AddDocument((Dir / "template.docx").string()));
  // Kept outside the try so that the text outlives the exception and is checked after unmounting.
  std::string message;
  try {
    word.SaveAs((disk / "contract.docx").string());
  } catch (const Exception& e) {
    message = e.Message();
  }
  // Must come before TearDown, because remove_all cannot delete a directory that is still a mount
  // point.
  std::system(("umount '" + disk.string() + "'").c_str());
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(disk / "contract.docx"));
}

}  // namespace
