/*
 * Builds zip archives with ZipBuilder, often with one deliberate defect, and checks the entries or
 * the exact error text that read_zip_container returns. The later StoredPackage test runs
 * open_zip_container beside it and requires the same entries and the same failures from both.
 * Defects come in two ways: a ZipEntrySpec is altered before the archive is built, or finished
 * bytes are patched at offsets counted from the end record. Error texts are compared whole, so
 * they also show which check comes first when an archive breaks several rules.
 */
#include "opc/zip_container.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_zip_builder.hpp"

namespace qmd::opc::zip_container_test {

using namespace qmd::xml;
namespace {

using testing::deflated;
using testing::stored;
using testing::ZipBuilder;
using testing::ZipEntrySpec;
using testing::zero_bomb;

// Success gives a marker that is no error message, so tables can list accepted and refused
// archives in one column.
std::string error_text(const Result<std::vector<PackageEntry>, PackageError>& r) {
  return r.ok() ? std::string("<opened>") : package_error_display(r.error());
}

// Copies the contents out of the shared buffers so that whole lists compare by value, order
// included.
std::vector<std::pair<std::string, std::string>> names_and_bytes(
    const std::vector<PackageEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : entries) out.emplace_back(e.name, std::string(e.data()));
  return out;
}

// Zip fields are little-endian, so the low byte goes first. The string is overwritten in place and
// must already reach past the field.
void put_u16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_u32(std::string& s, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Finds the last end record signature. That is the real record as long as the archive has no
// comment holding the same four bytes, as is the case for the archives patched here.
size_t eocd_of(const std::string& zip) { return zip.rfind("PK\x05\x06"); }

TEST(ZipContainer, ReadsEntriesInArchiveOrderAndSkipsDirectories) {
  // Both layouts must give the same list: of seven entries added, the two directories, one ending
  // in a slash and one in a backslash, are left out and five remain.
  for (bool zip64 : {false, true}) {
    ZipBuilder b;
    b.zip64 = zip64;
    b.add_stored("[Content_Types].xml", "<Types/>")
        .add_stored("word/", "")
        .add_deflated("word/document.xml", std::string(5000, 'x') + "<w:document/>")
        .add_stored("media\\", "")
        .add_stored("word/empty.bin", "")
        .add_deflated("word/empty-deflated.bin", "")
        .add_stored("Word/Document.xml", "second, by case");  // case differs: a distinct entry
    // A search from the end of the file meets this signature before the real one, so the reader
    // must not settle on the first match it finds.
    b.comment = "a comment that holds PK\x05\x06 inside";
    auto r = read_zip_container(b.build());
    ASSERT_TRUE(r.ok()) << error_text(r);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml", std::string(5000, 'x') + "<w:document/>"},
        {"word/empty.bin", ""},
        {"word/empty-deflated.bin", ""},
        {"Word/Document.xml", "second, by case"},
    };
    EXPECT_EQ(names_and_bytes(*r), expected) << "zip64=" << zip64;
  }
}

TEST(ZipContainer, DecodesEntryNamesByTheirFlag) {
  // Without the flag, byte 0x82 is read as code page 437 and comes out as the UTF-8 pair C3 A9.
  ZipEntrySpec legacy = stored("caf\x82.txt", "a");         // code page 437: e-acute
  ZipEntrySpec utf8 = stored("caf\xC3\xA9-2.txt", "b");
  // Bit 11 declares the name to be UTF-8 already, so its bytes must come through unchanged.
  // Decoding them as code page 437 would turn the one letter into two characters.
  utf8.flags = 1u << 11;
  auto r = read_zip_container(ZipBuilder{}.add(legacy).add(utf8).build());
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ((*r)[0].name, "caf\xC3\xA9.txt");
  EXPECT_EQ((*r)[1].name, "caf\xC3\xA9-2.txt");
}

TEST(ZipContainer, EntryCountLimitCountsDirectories) {
  auto archive_of = [](size_t files) {
    ZipBuilder b;
    b.add_stored("dir/", "");
    for (size_t i = 0; i < files; ++i) b.add_stored("f" + std::to_string(i), "");
    return b.build();
  };
  // The directory and 4999 files make exactly 5000 entries, which is allowed. The directory counts
  // towards the limit but is not returned, hence 4999 in the result.
  auto at_limit = read_zip_container(archive_of(4999));
  ASSERT_TRUE(at_limit.ok()) << error_text(at_limit);
  EXPECT_EQ(at_limit->size(), 4999u);

  // Damaged entries past the count show that nothing is read once the count is refused.
  ZipBuilder over;
  for (int i = 0; i < 5001; ++i) {
    ZipEntrySpec e = stored("f" + std::to_string(i), "x");
    e.crc ^= 1;
    over.add(e);
  }
  EXPECT_EQ(error_text(read_zip_container(over.build())),
            "container error: zip entry count exceeds 5000");
}

TEST(ZipContainer, InflatedTotalAllowsExactlyTheLimit) {
  // A limit of 10 bytes lets the sums be checked by eye: 4 + 6 = 10 opens, 4 + 7 = 11 is refused.
  const ZipLimits limits{kMaxZipEntries, 10};
  struct Case {
    std::function<ZipBuilder()> archive;
    const char* expected;
  };
  auto two = [](ZipEntrySpec a, ZipEntrySpec b) {
    return [a, b] { return ZipBuilder{}.add(a).add(b); };
  };
  ZipEntrySpec bad_crc = stored("later.txt", "");
  // The checksum of empty content is 0, so 1 is wrong. The entry before it holds 11 bytes, and the
  // size error in the table shows that reading stops there, before this checksum is looked at.
  bad_crc.crc = 1;
  ZipEntrySpec understated = deflated("b", "1234567");
  // By declared sizes the archive would need 4 + 1 = 5 bytes and pass. The bytes that really come
  // out are 4 + 7 = 11, so the limit has to be applied to actual output, and it is reported in
  // place of a size mismatch.
  understated.size = 1;  // declares less than it holds
  Case cases[] = {
      {two(stored("a", "1234"), stored("b", "123456")), "<opened>"},
      {two(stored("a", "1234"), deflated("b", "123456")), "<opened>"},
      {two(stored("a", "1234"), stored("b", "1234567")),
       "container error: inflated size exceeds 10 bytes"},
      {two(stored("a", "1234"), deflated("b", "1234567")),
       "container error: inflated size exceeds 10 bytes"},
      {two(stored("a", "1234"), understated),
       "container error: inflated size exceeds 10 bytes"},
      {two(stored("a", std::string(11, 'a')), bad_crc),
       "container error: inflated size exceeds 10 bytes"},
      {two(stored("dir/", std::string(11, 'a')), stored("b", "")), "<opened>"},
  };
  // In the last case the 11 bytes sit in a directory entry, which is skipped, so they do not count
  // and the archive opens.
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(read_zip_container(c.archive().build(), limits)), c.expected);
  }
}

TEST(ZipContainer, ZipBombStopsAtTheRealLimit) {
  // Two entries of half the limit each reach it exactly, which shows that the total runs across
  // entries and that the limit itself is still allowed.
  auto exact = read_zip_container(ZipBuilder{}
                                      .add(zero_bomb("half1.bin", kMaxInflatedTotal / 2))
                                      .add(zero_bomb("half2.bin", kMaxInflatedTotal / 2))
                                      .build());
  ASSERT_TRUE(exact.ok()) << error_text(exact);
  EXPECT_EQ((*exact)[1].data().size(), kMaxInflatedTotal / 2);
  exact = read_zip_container("");  // releases the 512 MiB before the next case

  // One byte more than the limit, in a single entry, is enough to be refused.
  EXPECT_EQ(error_text(read_zip_container(
                ZipBuilder{}.add(zero_bomb("bomb.bin", kMaxInflatedTotal + 1)).build())),
            "container error: inflated size exceeds 536870912 bytes");
}

TEST(ZipContainer, RefusesBadArchivesWithTheirMessages) {
  // a.txt comes first, so its local header starts at offset 0. The cases that overwrite byte 0 or
  // point the directory offset at 0 depend on that.
  const std::string good = ZipBuilder{}.add_stored("a.txt", "abc").add_stored("b", "").build();
  // Works on a fresh copy, so a patch in one case does not leak into the others.
  auto patched = [&](std::function<void(std::string&)> f) {
    std::string z = good;
    f(z);
    return z;
  };
  // The change is applied after stored() has filled in the spec, so an altered checksum, size or
  // name no longer agrees with the content, which is the defect wanted.
  auto with = [](std::function<void(ZipEntrySpec&)> f) {
    ZipEntrySpec e = stored("a.txt", "abcd");
    f(e);
    return ZipBuilder{}.add(e).build();
  };
  ZipEntrySpec zip64_oversized = stored("big.bin", "tiny");
  zip64_oversized.size = uint64_t{1} << 40;  // declared 1 TiB: must not be allocated
  // The data is valid deflate of four bytes. The error is therefore the size mismatch found after
  // inflating, not the total limit, although the declared size is far beyond it.
  zip64_oversized.method = 8;
  zip64_oversized.content = testing::deflate_raw("tiny");
  ZipBuilder zip64_lying;
  zip64_lying.zip64 = true;
  zip64_lying.add(zip64_oversized);

  struct Case {
    const char* what;
    std::string archive;
    const char* expected;
  };
  // Patches count from the start of the end record: 4 is the disk number, 8 and 10 the entry
  // counts, 16 the directory offset. An offset of 9999 lies beyond the file, whereas 0 is inside
  // it but lands on a local header, so the two cases give different messages.
  Case cases[] = {
      {"empty input", "", "container error: bad zip: end of central directory not found"},
      {"not a zip", "plain text, long enough to be searched for a directory record",
       "container error: bad zip: end of central directory not found"},
      {"truncated file", good.substr(0, good.size() - 3),
       "container error: bad zip: end of central directory not found"},
      {"count past the directory",
       patched([](std::string& z) {
         // Both counts are raised to 3 while the directory lists two entries, so the reader runs
         // out of directory at the third header. Changing both keeps them equal, so that a
         // disagreement between them is not what gets reported.
         put_u16(z, eocd_of(z) + 8, 3);
         put_u16(z, eocd_of(z) + 10, 3);
       }),
       "container error: bad zip: truncated central directory"},
      {"directory out of bounds",
       patched([](std::string& z) { put_u32(z, eocd_of(z) + 16, 9999); }),
       "container error: bad zip: central directory out of bounds"},
      {"directory offset off a header",
       patched([](std::string& z) { put_u32(z, eocd_of(z) + 16, 0); }),
       "container error: bad zip: invalid central directory header"},
      {"multi-disk", patched([](std::string& z) { put_u16(z, eocd_of(z) + 4, 1); }),
       "container error: bad zip: multi-disk archives are not supported"},
      {"encrypted", with([](ZipEntrySpec& e) { e.flags = 1; }),
       "container error: bad zip entry: a.txt: encrypted entries are not supported"},
      {"unsupported method", with([](ZipEntrySpec& e) { e.method = 12; }),
       "container error: bad zip entry: a.txt: unsupported compression method 12"},
      {"local name differs", with([](ZipEntrySpec& e) { e.local_name = "b.txt"; }),
       "container error: bad zip entry: a.txt: local header name differs"},
      {"local header missing",
       patched([](std::string& z) { z[0] = 'X'; }),
       "container error: bad zip entry: a.txt: invalid local header"},
      {"CRC mismatch", with([](ZipEntrySpec& e) { e.crc ^= 0x80; }),
       "container error: read failed for a.txt: invalid checksum"},
      {"size overstated", with([](ZipEntrySpec& e) { e.size = 5; }),
       "container error: read failed for a.txt: size mismatch"},
      {"bad deflate data", with([](ZipEntrySpec& e) { e.method = 8; e.content = "\xff\xff\xff"; }),
       "container error: read failed for a.txt: invalid deflate data"},
      {"invalid UTF-8 name",
       with([](ZipEntrySpec& e) {
         // 0xFF cannot occur in UTF-8, and the flag set next promises UTF-8. Without the flag the
         // byte would be decoded as code page 437.
         e.name = "a\xff.txt";
         e.flags = 1u << 11;
       }),
       "container error: bad zip: entry name is not valid UTF-8"},
      {"zip64 size past the limit", zip64_lying.build(),
       "container error: read failed for big.bin: size mismatch"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(read_zip_container(c.archive)), c.expected) << c.what;
  }
}

TEST(ZipContainer, RefusesUnsafeNamesAsStored) {
  // Names are judged before normalising: a/../b stays inside the package and would reduce to b,
  // but its ".." segment is enough to refuse it. Backslashes count as separators here, and a
  // single letter with a colon counts as a drive.
  const char* unsafe[] = {"/word/document.xml", "C:x",   "\\\\server\\x", "a/../b",
                          "word\\..\\x",        "..",    "",              ".",
                          "c:\\w.xml",          "a/.."};
  for (const char* name : unsafe) {
    // A good entry goes first, so the refusal must come from the second name and must fail the
    // whole archive.
    auto archive = ZipBuilder{}.add_stored("ok.xml", "").add_stored(name, "x").build();
    EXPECT_EQ(error_text(read_zip_container(archive)),
              std::string("container error: unsafe zip entry path: ") + name);
  }
  // Directories are skipped before their names are looked at; "ab:c" has no drive prefix.
  auto fine = read_zip_container(
      ZipBuilder{}.add_stored("../up/", "").add_stored("ab:c", "").build());
  EXPECT_TRUE(fine.ok()) << error_text(fine);
}

TEST(ZipContainer, RefusesNamesThatCollideAfterNormalisation) {
  // These spellings all reduce to word/document.xml. The error quotes the later name as stored, so
  // the message tells which entry clashed.
  const char* later[] = {"word//document.xml", "word\\document.xml", "./word/document.xml",
                         "word/./document.xml"};
  for (const char* name : later) {
    auto archive =
        ZipBuilder{}.add_stored("word/document.xml", "").add_stored(name, "").build();
    EXPECT_EQ(error_text(read_zip_container(archive)),
              std::string("container error: duplicate normalized zip entry path: ") + name);
  }
}

TEST(ZipContainer, MediaBytesAreSharedNotCopied) {
  auto r = read_zip_container(ZipBuilder{}.add_stored("word/media/a.png", "png").build());
  ASSERT_TRUE(r.ok());
  // Comparing addresses, not contents, is what proves sharing: a deep copy would hold equal bytes
  // at another address.
  SharedBytes held = (*r)[0].bytes;
  std::vector<PackageEntry> copy = *r;
  EXPECT_EQ(copy[0].bytes.get(), held.get());
}

// An independent writer: archives from Python's zipfile, stored, deflated and forced zip64.
TEST(ZipContainer, ReadsArchivesWrittenByPythonZipfile) {
  // A nonzero exit status means python3 or its zipfile module cannot be run, and the test is then
  // skipped, not failed.
  if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  const std::string path = ::testing::TempDir() + "qmd_zipfile_fixture.zip";
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.writestr('[Content_Types].xml', '<Types/>')\n"
      "    z.writestr(zipfile.ZipInfo('word/'), '')\n"
      "    z.writestr('word/document.xml', '<w:document>' + 'x' * 3000 + '</w:document>',\n"
      "               compress_type=zipfile.ZIP_DEFLATED)\n"
      "    with z.open('word/media/image1.png', 'w', force_zip64=True) as f:\n"
      "        f.write(bytes(range(256)) * 4)\n"
      "    z.writestr('docProps/caf\\u00e9.xml', 'utf-8 name')\n";
  // The script travels in an environment variable, so the shell passes its quotes and newlines on
  // untouched as one argument. The variable has to be set before system() starts the child, which
  // inherits it.
  const std::string command = "python3 -c \"$QMD_SCRIPT\" '" + path + "'";
  ASSERT_EQ(setenv("QMD_SCRIPT", script.c_str(), 1), 0);
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Removed as soon as the bytes are in memory, so a failed check below leaves no file behind.
  std::remove(path.c_str());

  auto r = read_zip_container(buffer.str());
  ASSERT_TRUE(r.ok()) << error_text(r);
  std::string image;
  // Four runs of the values 0 to 255 give 1024 bytes, matching what the script writes.
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 256; ++b) image.push_back(static_cast<char>(b));
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", "<w:document>" + std::string(3000, 'x') + "</w:document>"},
      {"word/media/image1.png", image},
      {"docProps/caf\xC3\xA9.xml", "utf-8 name"},
  };
  EXPECT_EQ(names_and_bytes(*r), expected);
}

// The package kept compressed: the open's checks and failures are those of the plain read, and
// every entry inflates again to the bytes the open read, with the package's own bytes shared.
TEST(StoredPackage, InflatesEveryEntryAgainToWhatTheOpenRead) {
  for (bool zip64 : {false, true}) {
    ZipBuilder b;
    b.zip64 = zip64;
    b.add_stored("[Content_Types].xml", "<Types/>")
        .add_stored("word/", "")
        .add_deflated("word/document.xml", std::string(70000, 'x') + "<w:document/>")
        .add_stored("word/empty.bin", "")
        .add_deflated("word/empty-deflated.bin", "")
        .add_stored("word/media/a.png", "png");
    auto archive = std::make_shared<const std::string>(b.build());
    auto opened = open_zip_container(archive);
    ASSERT_TRUE(opened.ok()) << package_error_display(opened.error());
    const StoredPackage& stored_package = opened->stored;
    // Equal addresses show that the package refers to the caller's buffer.
    EXPECT_EQ(stored_package.source().data(), archive->data()) << "kept, not copied";
    auto plain = read_zip_container(*archive);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(names_and_bytes(opened->entries), names_and_bytes(*plain));
    ASSERT_EQ(stored_package.size(), plain->size());
    // Index i means the same entry in both lists because both leave directories out: index 1 is
    // word/document.xml, not word/.
    for (size_t i = 0; i < stored_package.size(); ++i) {
      EXPECT_EQ(stored_package[i].name, (*plain)[i].name);
      EXPECT_EQ(stored_package[i].bytes, nullptr) << "the contents are not held";
      auto again = stored_package.inflate(i);
      ASSERT_TRUE(again.ok()) << package_error_display(again.error());
      // The first star opens the result and the second follows the pointer to the inflated bytes.
      EXPECT_EQ(**again, (*plain)[i].data()) << (*plain)[i].name << " zip64=" << zip64;
    }
  }

  ZipEntrySpec bad_crc = stored("a.txt", "abcd");
  bad_crc.crc ^= 1;
  // One archive for each kind of failure: no end record, a wrong checksum, and 11 bytes against
  // the limit of 10 set below.
  const std::string refused[] = {
      "",
      ZipBuilder{}.add(bad_crc).build(),
      ZipBuilder{}.add_stored("a", std::string(11, 'a')).build(),
  };
  const ZipLimits limits{kMaxZipEntries, 10};
  for (const std::string& archive : refused) {
    auto opened = open_zip_container(std::make_shared<const std::string>(archive), limits);
    ASSERT_FALSE(opened.ok());
    // Compared with the message of the plain read, not with a literal, so the two ways of opening
    // cannot drift apart.
    EXPECT_EQ(package_error_display(opened.error()), error_text(read_zip_container(archive, limits)));
  }
}

}  // namespace
}  // namespace qmd::opc::zip_container_test
